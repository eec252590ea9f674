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

namespace avlpath::core {

// The pivot tree is taken in pre-order, and each pivot asks for the records
// kPivotsAhead levels below it: the levels above were asked for by the
// pivots before it, so the next pivots' misses overlap the cuts made at
// this one and the ones before.
constexpr int kPivotsAhead = 3;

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
// left: only when that one equals key is the rest cut again.
template <class T, class K>
void split_three(const T& t, const Part& whole, const K& key, Part (&out)[3]) noexcept {
    Entry* const gap = make_gap_fetching(t, whole.root, key, Side::Right);
    Node after = nullptr;
    for (Entry* e = gap; whole.root != nullptr; --e) {
        if (e->Direction == kGoLeft) {
            after = e->Node;
            break;
        }
        if (e == t.base) break;
    }
    const bool equal = after != nullptr && t.order.bind(&key)(after) == 0;
    Part first[2], rest[2] = {};
    split_at(t, whole, gap, first);
    if (equal)
        split_part(t, first[1], key, Side::Left, rest);
    else
        rest[1] = first[1];
    out[0] = first[0];
    out[1] = rest[0];
    out[2] = rest[1];
}

// ---- union ----------------------------------------------------------------
// a with the one record r linked after a's records of r's key: a descent
// and a retrace, where taking a's records as pivots one level at a time
// would cut and join at each.  Falls back to a join (keeping the record, not
// the order) on a path as deep as the stack, a damaged tree.
template <class T>
Part link_one(const T& t, const Part& a, Entry* gap, Node r) noexcept {
    const auto L = t.links;
    if (gap == t.last) return join_parts(L, t.base, t.last, a, Part{r, 1});
    gap[1].Node = r;
    const int change = retrace_one<+1>(L, t.base, gap + 1);
    return {t.base->Node, a.height + change};
}
template <class T, class KeyAt>
Part insert_one(const T& t, const KeyAt& key_at, const Part& a, Node r) noexcept {
    const auto& key = key_at(r);
    return link_one(t, a, make_gap(t, t.base, a.root, &key, Side::Left), r);
}

// Both inserts of one record each into two non-empty trees, their descents
// made side by side on two stacks, so the misses of one overlap the other's.
// Each descent goes as insert_one's does (after the records of an equal
// key), one level of both per round.
template <class T, class KeyAt>
void insert_two(const T& t, const KeyAt& key_at, Part (&into)[2], const Part (&one)[2]) noexcept {
    const auto L = t.links;
    Stack second;
    T on[2] = {t, t};
    on[1].base = second.base();
    on[1].last = second.last();
    const auto& k0 = key_at(one[0].root);
    const auto& k1 = key_at(one[1].root);
    decltype(t.order.bind(&k0)) probes[2] = {t.order.bind(&k0), t.order.bind(&k1)};
    Entry* at[2] = {on[0].base, on[1].base};
    bool going[2] = {true, true};
    for (int i = 0; i < 2; ++i) at[i]->Node = into[i].root;
    while (going[0] || going[1])
        for (int i = 0; i < 2; ++i) {
            if (!going[i]) continue;
            Entry*& e = at[i];
            const Children below = L.children(e->Node);
            e->Direction = probes[i](e->Node) < 0 ? kGoLeft : kGoRight;
            going[i] = e != on[i].last && (e[1].Node = below.toward(e->Direction)) != nullptr;
            if (going[i]) ++e;
        }
    for (int i = 0; i < 2; ++i) into[i] = link_one(on[i], into[i], at[i], one[i].root);
}

// A part of b at most this high (31 records) that meets a part of a more
// than twice as high is few records sent far down: merge_parts first walks
// a's paths for all of them side by side.  (Between trees of like heights
// the walks would only add comparisons.)
constexpr int kWarmHeight = 5;

// Reads, one level of each per round, the paths the records of the small
// part b (of height at most kWarmHeight) take down a, linking nothing: the
// records sent down alone then descend a's subtrees one path at a time, and
// without this each would wait on its misses level by level, one path after
// the other.  Here the misses of all the paths are in flight together.
template <class T, class KeyAt>
void warm_paths(const T& t, const KeyAt& key_at, Node a, Node b) noexcept {
    const auto L = t.links;
    constexpr int kMost = (1 << kWarmHeight) - 1;
    Node record[kMost] = {b}, at[kMost];
    int count = 1;
    for (int i = 0; i < count; ++i) {  // b's records, level by level
        const Children c = L.children(record[i]);
        for (const Node n : {c.left, c.right})
            if (n != nullptr && count < kMost) record[count++] = n;
    }
    for (int i = 0; i < count; ++i) at[i] = a;
    for (int level = 0, going = count; going > 0 && level < kHandleDepth; ++level) {
        going = 0;
        for (int i = 0; i < count; ++i) {
            if (at[i] == nullptr) continue;
            const Children below = L.children(at[i]);
            below.prefetch(at[i]);  // both, while the comparison waits on at[i]'s key
            const auto& key = key_at(record[i]);
            at[i] = below.toward(t.order.bind(&key)(at[i]));
            going += at[i] != nullptr;
        }
    }
    // Where the walks ended goes to the scratch stack, which the cuts after
    // overwrite: a walk whose result went nowhere would be dropped whole.
    for (int i = 0; i < count && t.base + i <= t.last; ++i) t.base[i].Node = at[i];
}

// Every record of a and b; b's records follow a's of an equal key.  a is the
// pivot; warmed tells that a's paths for b's records were read already.
template <class T, class KeyAt>
Part merge_parts(const T& t, const KeyAt& key_at, const Part& a, const Part& b, int depth,
                 bool warmed = false) noexcept {
    if (a.root == nullptr) return b;
    if (b.root == nullptr || depth > kHandleDepth) return join_parts(t.links, t.base, t.last, a, b);
    if (b.height == 1) return insert_one(t, key_at, a, b.root);
    if (!warmed && b.height <= kWarmHeight && a.height > 2 * b.height) {
        warm_paths(t, key_at, a.root, b.root);
        warmed = true;
    }
    Part mine[2], theirs[2];
    subtrees(t.links, a, mine);
    split_part(t, b, key_at(a.root), Side::Right, theirs);
    if (theirs[0].height == 1 && theirs[1].height == 1 && mine[0].root != nullptr && mine[1].root != nullptr) {
        insert_two(t, key_at, mine, theirs);
        return join_around(t.links, t.base, t.last, mine[0], a.root, mine[1]);
    }
    const Part left = merge_parts(t, key_at, mine[0], theirs[0], depth + 1, warmed);
    const Part right = merge_parts(t, key_at, mine[1], theirs[1], depth + 1, warmed);
    return join_around(t.links, t.base, t.last, left, a.root, right);
}

// The records of the tree at other join the tree's.
template <class T, class KeyAt>
void merge(const T& t, const KeyAt& key_at, Node other) noexcept {
    const auto L = t.links;
    const Part a = measured(L, *t.root), b = measured(L, other);
    Part out;
    if (a.root == nullptr || b.root == nullptr || keys_apart(t, key_at, a.root, b.root, Side::Right, true))
        out = join_parts(L, t.base, t.last, a, b);
    else if (keys_apart(t, key_at, a.root, b.root, Side::Left, false))
        out = join_parts(L, t.base, t.last, b, a);
    else
        out = merge_parts(t, key_at, a, b, 0);
    *t.root = out.root;
}

// As merge_parts, but the records of b whose key a holds go to dups.
template <class T, class KeyAt>
Part merge_unique_parts(const T& t, const KeyAt& key_at, const Part& a, const Part& b, Part& dups,
                        int depth) noexcept {
    dups = {};
    if (a.root == nullptr) return b;
    if (b.root == nullptr || depth > kHandleDepth) return join_parts(t.links, t.base, t.last, a, b);
    Part mine[2], theirs[3], dup[2];
    subtrees(t.links, a, mine);
    split_three(t, b, key_at(a.root), theirs);
    const Part left = merge_unique_parts(t, key_at, mine[0], theirs[0], dup[0], depth + 1);
    const Part right = merge_unique_parts(t, key_at, mine[1], theirs[2], dup[1], depth + 1);
    const auto L = t.links;
    dups = join_parts(L, t.base, t.last, join_parts(L, t.base, t.last, dup[0], theirs[1]), dup[1]);
    return join_around(L, t.base, t.last, left, a.root, right);
}

// The records of the tree at other whose key the tree lacks join it; the
// others are returned as a tree.
template <class T, class KeyAt>
Node merge_unique(const T& t, const KeyAt& key_at, Node other) noexcept {
    const auto L = t.links;
    const Part a = measured(L, *t.root), b = measured(L, other);
    Part out, dups;
    if (a.root == nullptr || b.root == nullptr || keys_apart(t, key_at, a.root, b.root, Side::Right, false))
        out = join_parts(L, t.base, t.last, a, b);
    else if (keys_apart(t, key_at, a.root, b.root, Side::Left, false))
        out = join_parts(L, t.base, t.last, b, a);
    else
        out = merge_unique_parts(t, key_at, a, b, dups, 0);
    *t.root = out.root;
    return dups.root;
}

// ---- intersection and difference -----------------------------------------
// The records of a whose key the tree at b holds (keep_found) or lacks
// stay; the others go to gone.  b is the pivot and is only read.
template <class T, class KeyAt>
Part filter_parts(const T& t, const KeyAt& key_at, const Part& a, Node b, bool keep_found, Part& gone,
                  int depth) noexcept {
    gone = {};
    if (a.root == nullptr) return a;
    if (b == nullptr || depth > kHandleDepth) {
        if (!keep_found) return a;
        gone = a;
        return {};
    }
    const auto L = t.links;
    const Children below = L.children(b);
    prefetch_level(L, b, kPivotsAhead);  // as in subtrees
    Part mine[3], left_gone, right_gone;
    split_three(t, a, key_at(b), mine);
    const Part left = filter_parts(t, key_at, mine[0], below.left, keep_found, left_gone, depth + 1);
    const Part right = filter_parts(t, key_at, mine[2], below.right, keep_found, right_gone, depth + 1);
    Part kept = left;
    Part& equal_to = keep_found ? kept : left_gone;  // the records whose key b's root has
    equal_to = join_parts(L, t.base, t.last, equal_to, mine[1]);
    gone = join_parts(L, t.base, t.last, left_gone, right_gone);
    return join_parts(L, t.base, t.last, kept, right);
}

// Keeps the records whose key the tree at other holds (keep_found) or lacks;
// the others are returned as a tree.  other is only read.
template <class T, class KeyAt>
Node filter(const T& t, const KeyAt& key_at, Node other, bool keep_found) noexcept {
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
    *t.root = filter_parts(t, key_at, measured(L, a), other, keep_found, gone, 0).root;
    return gone.root;
}

}  // namespace avlpath::core

#endif
