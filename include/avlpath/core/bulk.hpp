// Work that needs no comparison: linking a record at a place already known
// (an end of the tree, or beside a record whose path is recorded), building
// a balanced tree from records given in order, and joining trees whose
// heights are known.  The set operations (set_ops.hpp) are built on the
// joins.
#ifndef AVLPATH_CORE_BULK_HPP
#define AVLPATH_CORE_BULK_HPP

#include <cstddef>
#include <cstdint>

#include "avlpath/core/balance.hpp"
#include "avlpath/core/fork.hpp"
#include "avlpath/core/insert.hpp"
#include "avlpath/core/machine.hpp"
#include "avlpath/core/measure.hpp"
#include "avlpath/core/position.hpp"
#include "avlpath/core/prefetch.hpp"
#include "avlpath/core/range.hpp"

namespace avlpath::core {

// ---- linking at a known place ------------------------------------------
// A place is the entry of the record that takes the new record as its child
// on the side its Direction names (that child is empty), with the path to it
// below; the base holding null for an empty tree.

// The place after the last record (toward Right) or before the first.
template <class T>
Entry* make_end_place(const T& t, Side toward) noexcept {
    Entry* const e = make_extreme(t, toward);
    if (e->Node != nullptr) e->Direction = sign(toward);
    return e;
}

// The place right beside the record at position at, on side toward; at the
// position of the end (at holding null), the place at the far end on the
// other side, so that "before the end" is after the last record.
template <class T>
Entry* make_place_beside(const T& t, Entry* at, Side toward) noexcept {
    if (at->Node == nullptr) return make_end_place(t, opposite(toward));
    const Node inner = t.links.child(at->Node, toward);
    at->Direction = sign(toward);
    if (inner == nullptr || at == t.last) return at;
    at[1].Node = inner;
    Entry* const e = descend_extreme(t.links, opposite(toward), at + 1, t.last);
    e->Direction = sign(opposite(toward));
    return e;
}

// The record next to a place on side toward, null at that end.
template <class T>
Node neighbour_of_place(const T& t, const Entry* e, Side toward) noexcept {
    if (e->Node == nullptr) return nullptr;
    if (e->Direction == -sign(toward)) return e->Node;
    for (const Entry* p = e; p != t.base;) {
        --p;
        if (p->Direction == -sign(toward)) return p->Node;
    }
    return nullptr;
}

// Links record, its link block cleared, at place e and carries the growth
// back to the base, so the rebalancing stops where the growth dies out
// (amortised O(1) levels over a run of insertions at one end).  A path at
// the stack's end (a damaged tree) is left as it is.  An invertible
// summary is kept by deltas: each record on the path gains the new one,
// instead of being recomputed from both its children up to the root.
template <class T>
void link_at(const T& t, Entry* e, Node record) noexcept {
    t.links.refresh(record);
    if (e->Node == nullptr) {
        *t.root = record;
        return;
    }
    if (e == t.last) return;
    e[1].Node = record;
    if constexpr (decltype(t.links)::invertible) {
        gain_along(t.links, t.base, e + 1, record);
        grow(Deltas(t.links), t.base, e + 1);
    } else {
        grow(t.links, t.base, e + 1);
    }
    *t.root = t.base->Node;
}

// A run of links at one end keeps the spine toward that end recorded
// between them, so each link costs its rebalancing alone, amortised O(1),
// with no descent and no test on the levels the growth passes.  top, the
// last entry, holds the extreme record (the base holding null for an empty
// tree); every entry's Direction is the end's side, set once.  Bit k of
// leaning says whether the record at base + k leans, so the growth's end,
// the deepest spine record that leans, is one bit scan, not a walk up
// through the balanced ones.  One leaning toward the end is rotated, which
// lifts the spine record below it into its place, so the entries under
// that one move up by one; an ascending run rotates on nearly every link.
// Drawn for the right end, bits from the base (bit 0) up, 1: leans:
//
//   entries:  base ... lean  lean+1 ... top  |  new
//   leaning:  ? ...    1     0      ... 0    |
//   lean leaned away (-1):  lean 0, lean+1 .. top +1, new in an entry of
//     its own:       leaning  ? ... 0 1 ... 1 1 (new: 0, its bit unset)
//   lean leaned toward (+1): rotated, lean+1 lifted into lean's entry, the
//     rest up one, new at top: leaning ? ... 0 1 ... 1 0 (top is new)
struct EndSpine {
    Entry* top;
    std::uint64_t leaning;
    std::uint64_t extreme_bit;  // the extreme record's: every leaning bit is at or below it
};
static_assert(kHandleDepth < 63, "a spine's leaning bits, and one past the last entry, fit a word");

template <class T>
EndSpine open_end(const T& t, Side toward) noexcept {
    Entry* const top = make_extreme(t, toward);
    std::uint64_t leaning = 0;
    for (Entry* e = t.base; e <= top && e->Node != nullptr; ++e)
        if (t.links.balance(e->Node) != 0) leaning |= std::uint64_t{1} << (e - t.base);
    for (Entry* e = t.base; e <= t.last; ++e) e->Direction = sign(toward);
    return {top, leaning, std::uint64_t{1} << (top - t.base)};
}

// Inlined at every call: out of line (clang leaves it there), each push
// stored the Tree to the stack, and the side, a run-time argument, was
// tested at every level instead of folded away.
template <class T>
AVLPATH_CORE_INLINE void link_at_end(const T& t, EndSpine& spine, Side toward, Node record) noexcept {
    const auto L = t.links;
    Entry* const base = t.base;
    Entry* const top = spine.top;
    const int step = sign(toward);
    if (top->Node == nullptr) {  // the tree was empty
        L.refresh(record);
        *t.root = top->Node = record;
        return;
    }
    Entry* lean = base - 1;
    std::uint64_t lean_bit = 0;
    if (spine.leaning != 0) {
        const int at = top_bit(spine.leaning);
        lean = base + at;
        lean_bit = std::uint64_t{1} << at;
    }
    // lean, below the extreme, leaning toward the end: the growth rotates
    // there and the spine keeps its length; otherwise the new record takes
    // an entry of its own.
    const bool rotates = lean >= base && lean != top && L.balance(lean->Node) == step;
    if (!rotates && top == t.last) return;  // a damaged tree, as link_at leaves it
    L.set_child(top->Node, toward, record);
    if (rotates) {
        // lean's child on the spine was balanced and leans toward the end
        // now too: one single rotation, after which both are balanced and
        // lean's subtree has its old height.  The records below them, each
        // now leaning toward the end, move up one entry.
        const Node a = lean->Node, b = lean[1].Node;
        L.refresh(record);
        refresh_path(L, base, top);
        for (Entry* e = lean + 1; e != top; ++e) {
            e->Node = e[1].Node;
            L.set_balance(e->Node, step);
        }
        top->Node = record;
        lean->Node = lift_single(L, toward, a, b, 2, 1);
        if (lean == base)
            *t.root = lean->Node;
        else
            L.set_child(lean[-1].Node, toward, lean->Node);
        // lean's bit goes, those between it and the extreme's are set:
        // the bits are disjoint, so the sum is their union.
        spine.leaning += spine.extreme_bit - 3 * lean_bit;
        return;
    }
    if (lean >= base) L.set_balance(lean->Node, 0);
    for (Entry* e = lean + 1; e != top + 1; ++e) L.set_balance(e->Node, step);
    top[1].Node = record;
    refresh_path(L, base, top + 1);
    spine.top = top + 1;
    spine.leaning += 2 * spine.extreme_bit - 3 * lean_bit - (lean_bit == 0 ? 1 : 0);
    spine.extreme_bit *= 2;
}

// ---- balanced build -----------------------------------------------------
// A tree and its height, known without measuring it.
struct Part {
    Node root = nullptr;
    int height = 0;
};

// The heights of a record's subtrees, read off its balance.
inline int lower_child_height(int height, int balance, Side s) noexcept {
    return height - 1 - (balance == -sign(s) ? 1 : 0);
}

// Builds a perfectly balanced tree of the next n records next() hands out,
// in order: each record's left subtree holds half of the records before it
// in its range, rounded down, so every balance is 0 or +1.  Every link block
// is overwritten and no record is compared; the recursion is as deep as the
// tree is high.  A fork that runs tasks builds the two halves of a range of
// at least kForkRecords records as two, the second from next.skipped(k),
// a copy of next k records on; next then stands past the whole range.
constexpr std::size_t kForkRecords = std::size_t{1} << 14;

template <class LP>
Part linked_around(const LP L, const Part& left, Node middle, const Part& right) noexcept {
    L.set_child(middle, Side::Left, left.root);
    L.set_child(middle, Side::Right, right.root);
    L.set_balance(middle, right.height - left.height);
    L.refresh(middle);
    return {middle, right.height + 1};
}

template <class LP, class Next, class Fork = Sequential>
Part build_balanced(const LP L, std::size_t n, Next& next, const Fork& fork = {}) noexcept {
    if (n == 0) return {};
    const std::size_t before = (n - 1) / 2;
    Part left, right;
    Node middle;
    if constexpr (Fork::parallel) {
        if (n >= kForkRecords) {
            Next after = next.skipped(before + 1);
            fork(
                [&]() noexcept {
                    left = build_balanced(L, before, next, fork);
                    middle = next();
                },
                [&]() noexcept { right = build_balanced(L, n - 1 - before, after, fork); });
            next = after;
            return linked_around(L, left, middle, right);
        }
    }
    left = build_balanced(L, before, next);
    middle = next();
    right = build_balanced(L, n - 1 - before, next);
    return linked_around(L, left, middle, right);
}

// ---- joins of measured trees --------------------------------------------
// Joins left, middle and right (in that order) into one balanced tree, in
// O(|height difference|) rotations.  Entries from scratch to last serve the
// rebalance.
template <class LP>
Part join_around(const LP L, Entry* scratch, Entry* last, const Part& left, Node middle, const Part& right) noexcept {
    L.set_child(middle, Side::Left, left.root);
    L.set_child(middle, Side::Right, right.root);
    L.set_balance(middle, right.height - left.height);
    Node root = middle;
    const int taller = left.height > right.height ? left.height : right.height;
    const int change = rebalance(L, scratch, last, root);
    return {root, taller + 1 + change};
}

// Joins left and right (every record of left before every one of right)
// around the nearest record of the taller one.
template <class LP>
Part join_parts(const LP L, Entry* scratch, Entry* last, Part left, Part right) noexcept {
    if (left.root == nullptr) return right;
    if (right.root == nullptr) return left;
    Part side[2] = {left, right};
    const Side from = left.height < right.height ? Side::Right : Side::Left;
    Part& donor = side[ix(from)];
    int change = 0;
    const Node middle = unlink_extreme(L, opposite(from), scratch, last, donor.root, change);
    donor.height += change;
    return join_around(L, scratch, last, side[0], middle, side[1]);
}

// The descent to the gap at key in the subtree at whole, from the base,
// fetching ahead what it passes by.
template <class T, class K>
Entry* make_gap_fetching(const T& t, const Part& whole, const K& key, Side ties) noexcept {
    return make_gap(t, t.base, whole.root, &key, ties, FetchPassedBy<decltype(t.links)>{t.links, whole.height});
}

// The pieces of a cut of whole, with their heights.
inline void measure_pieces(const Cut& cut, const Part& whole, Part (&out)[2]) noexcept {
    for (const Side s : {Side::Left, Side::Right})
        out[ix(s)] = cut.piece[ix(s)] ? Part{cut.piece[ix(s)], whole.height + cut.deficit[ix(s)]} : Part{};
}
// The two parts of whole on either side of the gap at key; ties says on
// which side records equal to key go.
template <class T>
void split_at(const T& t, const Part& whole, Entry* gap, Part (&out)[2]) noexcept {
    measure_pieces(split_path(t, t.base, gap), whole, out);
}
template <class T, class K>
void split_part(const T& t, const Part& whole, const K& key, Side ties, Part (&out)[2]) noexcept {
    split_at(t, whole, make_gap_fetching(t, whole, key, ties), out);
}

// The tree at root with its height.
template <class LP>
Part measured(const LP L, Node root) noexcept {
    return {root, static_cast<int>(max_depth(L, root))};
}

}  // namespace avlpath::core

#endif
