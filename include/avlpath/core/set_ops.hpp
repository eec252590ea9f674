// Union, intersection and difference of two trees of one order, by split
// and join.  One tree is the pivot: its records are taken root first, and
// the other tree is cut at each one's key, so the two pieces meet the
// pivot's subtrees and the results are joined around it.  The comparisons
// are those of the cuts, O(m log(n/m + 1)) for trees of m <= n records; the
// recursion follows the pivot tree, so it is no deeper than that tree is
// high (and stops at the stack's depth on a damaged one).  The records of
// the pivot need no decision; those of the cut tree are decided by the
// pivot keys they meet, their whole run of equal keys at once.  Trees whose
// keys do not interleave take one join.  No record is allocated or copied:
// every one ends in exactly one of the trees returned.
//
// key_at(n) gives record n's key, for the order's bind.
#ifndef AVLPATH_CORE_SET_OPS_HPP
#define AVLPATH_CORE_SET_OPS_HPP

#include "avlpath/core/bulk.hpp"
#include "avlpath/core/descend.hpp"
#include "avlpath/core/fork.hpp"
#include "avlpath/core/prefetch.hpp"

namespace avlpath::core {

// The subtrees of part's root, with their heights.
template <class LP>
void subtrees(const LP L, const Part& part, Part (&out)[2]) noexcept {
    const int b = L.balance(part.root);
    const Children c = L.children(part.root);
    prefetch_level(L, part.root, kPivotsAhead);
    out[0] = c.left ? Part{c.left, part.height - 1 - (b == 1 ? 1 : 0)} : Part{};
    out[1] = c.right ? Part{c.right, part.height - 1 - (b == -1 ? 1 : 0)} : Part{};
}

// Whether every key of b follows every key of a (Right) or precedes it
// (Left); ties_follow lets b's first key equal a's last one.  Two
// comparisons; both trees are non-empty.
template <class T, class KeyAt>
bool keys_apart(const T& t, const KeyAt& key_at, Node a, Node b, Side where, bool ties_follow) noexcept {
    const auto L = t.links;
    const auto& k = key_at(extreme_below(L, b, opposite(where)));
    const int side = t.order.bind(&k)(extreme_below(L, a, where));  // k's side of a's extreme record
    return where == Side::Right ? side > 0 || (ties_follow && side == 0) : side < 0;
}

// The parts of whole before, equal to, and after key.  The first record
// after the gap before key is the deepest one the descent passed on its
// left.  When that one equals key it leaves the tree at its own entry, so
// the cut needs no descent below it; only when the record after it equals
// key too is the rest cut again.
template <class T, class K>
void split_three(const T& t, const Part& whole, const K& key, Part (&out)[3]) noexcept {
    const auto L = t.links;
    Entry* const gap = make_gap_fetching(t, whole, key, Side::Right);
    Entry* at = nullptr;
    for (Entry* e = gap; whole.root != nullptr; --e) {
        if (e->Direction == kGoLeft) {
            at = e;
            break;
        }
        if (e == t.base) break;
    }
    if (at == nullptr || t.order.bind(&key)(at->Node) != 0) {
        Part two[2];
        split_at(t, whole, gap, two);
        out[0] = two[0];
        out[1] = {};
        out[2] = two[1];
        return;
    }
    // The record after the equal one: the first of its right subtree, or
    // else the nearest record above it that the descent passed on its left.
    const Node equal = at->Node;
    Node next = L.child(equal, Side::Right);
    if (next != nullptr)
        next = extreme_below(L, next, Side::Left);
    else
        for (Entry* e = at; e != t.base && next == nullptr;)
            if ((--e)->Direction == kGoLeft) next = e->Node;
    const bool alone = next == nullptr || t.order.bind(&key)(next) != 0;
    Part piece[2];
    measure_pieces(split_around(t, t.base, at), whole, piece);
    out[0] = piece[0];
    if (alone) {
        out[1] = linked_around(L, Part{}, equal, Part{});
        out[2] = piece[1];
        return;
    }
    Part rest[2];
    split_part(t, piece[1], key, Side::Left, rest);
    out[1] = join_around(L, t.base, t.last, Part{}, equal, rest[0]);
    out[2] = rest[1];
}

// left, run and right joined in that order.  A run of one record (the cut
// tree's only record of the pivot's key, as with distinct keys) is the
// join's middle, so no record is unlinked from an extreme to be one.
template <class LP>
Part join_three(const LP L, Entry* scratch, Entry* last, const Part& left, const Part& run, const Part& right) noexcept {
    if (run.root != nullptr) {
        const Children c = L.children(run.root);
        if (c.left == nullptr && c.right == nullptr) return join_around(L, scratch, last, left, run.root, right);
    }
    return join_parts(L, scratch, last, join_parts(L, scratch, last, left, run), right);
}

// ---- small parts -----------------------------------------------------------
// Parts at most kSmallHeight high (so at most kSmallMost records) are done
// by a walk: both parts' records listed in order, one pass over the two
// lists, and the results built again, balanced.  The recursion would cut
// and join at every record of such parts; the walk reads each record once,
// makes one comparison for each, and joins nothing.
constexpr int kSmallHeight = 5;
constexpr int kSmallMost = (1 << kSmallHeight) - 1;

// Records in order, at most a small part's.
struct Run {
    Node at[2 * kSmallMost];
    int count = 0;
    void add(Node n) noexcept { at[count++] = n; }
};

// Adds the records of the subtree at n to run in order; false (run then
// partly filled) when the subtree is more than levels high, as a damaged
// tree's may be whatever its heights say.
template <class LP>
bool list_records(const LP L, Node n, int levels, Run& run) noexcept {
    if (n == nullptr) return true;
    if (levels == 0) return false;
    const Children c = L.children(n);
    if (!list_records(L, c.left, levels - 1, run)) return false;
    run.add(n);
    return list_records(L, c.right, levels - 1, run);
}

template <class LP>
bool both_listed(const LP L, const Part& a, const Part& b, Run (&runs)[2]) noexcept {
    return a.height <= kSmallHeight && b.height <= kSmallHeight && list_records(L, a.root, kSmallHeight, runs[0]) &&
           list_records(L, b.root, kSmallHeight, runs[1]);
}

// The records of run as a balanced tree.
template <class LP>
Part built(const LP L, const Run& run) noexcept {
    auto next = [p = run.at]() mutable noexcept { return *p++; };
    return build_balanced(L, static_cast<std::size_t>(run.count), next);
}

// Whether the record of key k comes after record n in a merge: k is not
// before n's key.
template <class T, class K>
bool not_before(const T& t, const K& k, Node n) noexcept {
    return t.order.bind(&k)(n) >= 0;
}

// ---- union ----------------------------------------------------------------
// merge_parts and merge_unique_parts: the records of a and b, b's after a's
// of an equal key; a is the pivot.  Unique sends the records of b whose key
// a holds to dups instead.  Halves of at least kForkHeight levels on both
// sides are worth a task each.
constexpr int kForkHeight = 12;

inline bool worth_a_task(const Part& a, const Part& b) noexcept {
    return a.height >= kForkHeight && b.height >= kForkHeight;
}

template <bool Unique, class T, class KeyAt>
Part union_small(const T& t, const KeyAt& key_at, const Run (&runs)[2], Part& dups) noexcept {
    const Run &a = runs[0], &b = runs[1];
    Run out, dup;
    int i = 0;
    for (int j = 0; j < b.count; ++j) {
        const auto& k = key_at(b.at[j]);
        while (i < a.count && not_before(t, k, a.at[i])) out.add(a.at[i++]);
        if (Unique && i > 0 && t.order.bind(&k)(a.at[i - 1]) == 0)
            dup.add(b.at[j]);
        else
            out.add(b.at[j]);
    }
    while (i < a.count) out.add(a.at[i++]);
    if constexpr (Unique) dups = built(t.links, dup);
    return built(t.links, out);
}

template <bool Unique, class T, class KeyAt, class Fork>
Part union_parts(const T& t, const KeyAt& key_at, const Part& a, const Part& b, Part& dups, int depth,
                 const Fork& fork) noexcept {
    const auto L = t.links;
    dups = {};
    if (a.root == nullptr) return b;
    if (b.root == nullptr || depth > kHandleDepth) return join_parts(L, t.base, t.last, a, b);
    Run runs[2];
    if (both_listed(L, a, b, runs)) return union_small<Unique>(t, key_at, runs, dups);
    Part mine[2], theirs[3], results[2], dup[2];
    subtrees(L, a, mine);
    if constexpr (Unique) {
        split_three(t, b, key_at(a.root), theirs);
    } else {
        Part two[2];
        split_part(t, b, key_at(a.root), Side::Right, two);
        theirs[0] = two[0];
        theirs[2] = two[1];
    }
    run_halves(
        fork, worth_a_task(a, b), t,
        [&](const T& on) noexcept {
            results[0] = union_parts<Unique>(on, key_at, mine[0], theirs[0], dup[0], depth + 1, fork);
        },
        [&](const T& on) noexcept {
            results[1] = union_parts<Unique>(on, key_at, mine[1], theirs[2], dup[1], depth + 1, fork);
        });
    if constexpr (Unique)
        dups = join_three(L, t.base, t.last, dup[0], theirs[1], dup[1]);
    return join_around(L, t.base, t.last, results[0], a.root, results[1]);
}

// The records of the tree at other join the tree's (Unique: those whose
// key the tree lacks; the others are returned as a tree).
template <bool Unique, class T, class KeyAt, class Fork = Sequential>
Node unite(const T& t, const KeyAt& key_at, Node other, const Fork& fork = {}) noexcept {
    const auto L = t.links;
    const Part a = measured(L, *t.root), b = measured(L, other);
    Part out, dups;
    if (a.root == nullptr || b.root == nullptr || keys_apart(t, key_at, a.root, b.root, Side::Right, !Unique))
        out = join_parts(L, t.base, t.last, a, b);
    else if (keys_apart(t, key_at, a.root, b.root, Side::Left, false))
        out = join_parts(L, t.base, t.last, b, a);
    else
        out = union_parts<Unique>(t, key_at, a, b, dups, 0, fork);
    *t.root = out.root;
    return dups.root;
}

template <class T, class KeyAt, class Fork = Sequential>
void merge(const T& t, const KeyAt& key_at, Node other, const Fork& fork = {}) noexcept {
    unite<false>(t, key_at, other, fork);
}
template <class T, class KeyAt, class Fork = Sequential>
Node merge_unique(const T& t, const KeyAt& key_at, Node other, const Fork& fork = {}) noexcept {
    return unite<true>(t, key_at, other, fork);
}

// ---- intersection and difference -----------------------------------------
// The records of a whose key the subtree b holds (keep_found) or lacks stay;
// the others go to gone.  b is the pivot and is only read.

template <class T, class KeyAt>
Part filter_small(const T& t, const KeyAt& key_at, const Run (&runs)[2], bool keep_found, Part& gone) noexcept {
    const Run &a = runs[0], &b = runs[1];
    Run out[2];  // gone, kept
    int j = 0;
    for (int i = 0; i < a.count; ++i) {
        const auto& k = key_at(a.at[i]);
        while (j < b.count && t.order.bind(&k)(b.at[j]) > 0) ++j;
        const bool found = j < b.count && t.order.bind(&k)(b.at[j]) == 0;
        out[found == keep_found].add(a.at[i]);
    }
    gone = built(t.links, out[0]);
    return built(t.links, out[1]);
}

template <class T, class KeyAt, class Fork>
Part filter_parts(const T& t, const KeyAt& key_at, const Part& a, const Part& b, bool keep_found, Part& gone,
                  int depth, const Fork& fork) noexcept {
    gone = {};
    if (a.root == nullptr) return a;
    if (b.root == nullptr || depth > kHandleDepth) {
        if (!keep_found) return a;
        gone = a;
        return {};
    }
    const auto L = t.links;
    Run runs[2];
    if (both_listed(L, a, b, runs)) return filter_small(t, key_at, runs, keep_found, gone);
    Part theirs[2], mine[3], results[2], part_gone[2];
    subtrees(L, b, theirs);
    split_three(t, a, key_at(b.root), mine);
    run_halves(
        fork, worth_a_task(a, b), t,
        [&](const T& on) noexcept {
            results[0] = filter_parts(on, key_at, mine[0], theirs[0], keep_found, part_gone[0], depth + 1, fork);
        },
        [&](const T& on) noexcept {
            results[1] = filter_parts(on, key_at, mine[2], theirs[1], keep_found, part_gone[1], depth + 1, fork);
        });
    // mine[1], the records whose key b's root has, go between the halves
    // of the result they belong to.
    const Part(&with_run)[2] = keep_found ? results : part_gone;
    const Part(&without)[2] = keep_found ? part_gone : results;
    const Part joined = join_three(L, t.base, t.last, with_run[0], mine[1], with_run[1]);
    const Part other = join_parts(L, t.base, t.last, without[0], without[1]);
    gone = keep_found ? other : joined;
    return keep_found ? joined : other;
}

// Keeps the records whose key the tree at other holds (keep_found) or lacks;
// the others are returned as a tree.  other is only read.
template <class T, class KeyAt, class Fork = Sequential>
Node filter(const T& t, const KeyAt& key_at, Node other, bool keep_found, const Fork& fork = {}) noexcept {
    const auto L = t.links;
    const Node a = *t.root;
    if (a == nullptr) return nullptr;
    if (other == nullptr || keys_apart(t, key_at, a, other, Side::Right, false) ||
        keys_apart(t, key_at, a, other, Side::Left, false)) {
        if (!keep_found) return nullptr;
        *t.root = nullptr;
        return a;
    }
    Part gone;
    *t.root = filter_parts(t, key_at, measured(L, a), measured(L, other), keep_found, gone, 0, fork).root;
    return gone.root;
}

}  // namespace avlpath::core

#endif
