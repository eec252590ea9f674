// The positioning cores that other operation families start from.
#pragma once

#include "balance/balance.hpp"

namespace avl {

// From the record in e, records the way down the links on side toward to
// the last record there, never past last; Direction 0 at that record, whose
// entry is returned.
inline Entry* record_extreme(Links L, Side toward, Entry* e, Entry* last) noexcept {
    for (Node next; e != last && (next = L.child(e->Node, toward)) != nullptr; ++e) {
        e->Direction = sign(toward);
        e[1].Node = next;
    }
    e->Direction = kPathEnd;
    return e;
}

// The base entry holding the root, Direction 0.
Entry* make_root(AVL_Handle* h) noexcept;
// The path down the links on side toward to the last record there (Left:
// the minimum), Direction 0 at that record; the base entry for an empty tree.
Entry* make_extreme(AVL_Handle* h, Side toward) noexcept;
// The in-order neighbour on side toward of the first record equal to key,
// or without one (unless need_equal) the nearest record on that side of the
// key; the base entry holding null when there is none.
Entry* make_neighbour(AVL_Handle* h, void* key, Side toward, bool need_equal) noexcept;

// The record equal to key nearest the root (run_end 0), or the first (-1)
// or last (+1) of the run of equal records; without one, the empty place
// where key would be inserted.
Entry* make_equal(AVL_Handle* h, void* key, int run_end) noexcept;
// From start on, the descent through the subtree at root that ends at the
// gap before the records equal to key (ties Right: they lie after the gap)
// or after them (ties Left).  root goes into start; returns the entry of the
// last record, whose Direction names the empty child at the gap (start,
// holding null, for an empty subtree).  Every entry of the path holds -1 or
// +1.
Entry* make_gap(AVL_Handle* h, Entry* start, Node root, void* key, Side ties) noexcept;
// The split node of [low, high] (inclusive) or (low, high): the record
// nearest the root inside the range, or the empty place where the search
// for one ends.
Entry* make_between(AVL_Handle* h, void* low, void* high, bool inclusive) noexcept;

}  // namespace avl
