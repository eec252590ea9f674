// A tree's ends kept between operations: the spine of an end recorded once
// and then carried along by links and unlinks at that end, so that a run of
// them costs their rebalancing alone, with no descent.  Links go through
// link_at_end (bulk.hpp); this file reopens a spine from the root and takes
// the extreme record off it.
//
// A kept spine is an EndSpine over a stack of its own.  Only its records
// are read: neither link_at_end nor these read an entry's Direction.
#ifndef AVLPATH_CORE_ENDS_HPP
#define AVLPATH_CORE_ENDS_HPP

#include <cstdint>

#include "avlpath/core/bulk.hpp"
#include "avlpath/core/machine.hpp"

namespace avlpath::core {

// The spine toward an end, recorded from the root down to the extreme record
// (the base holding null for an empty tree), with its leaning bits.  One
// descent along the links, as make_extreme's.
template <class T>
EndSpine reopen_end(const T& t, Side toward) noexcept {
    const auto L = t.links;
    Entry* e = t.base;
    std::uint64_t leaning = 0, bit = 1;
    e->Node = *t.root;
    if (e->Node != nullptr) {
        for (;;) {
            if (L.balance(e->Node) != 0) leaning |= bit;
            const Node next = L.child(e->Node, toward);
            if (next == nullptr || e == t.last) break;
            (++e)->Node = next;
            bit <<= 1;
        }
    }
    return {e, leaning, bit};
}

// Takes the extreme record on side toward off its kept spine and returns it
// (null for an empty tree).  Its inner child, a leaf, takes its entry, or
// the entry goes; the level lost is carried up the spine as far as it
// changes a height, each level's balance moving away from the end.  A
// record that then leans two levels away is rotated away from the end
// (rotate): the record that rises takes its entry and it goes one entry
// down, above the entries below, which all move down by one.  So the spine
// stays the path to the extreme.  A spine that would outgrow its stack (a
// damaged tree) is given up: top becomes null, and the caller reopens it.
// Inlined at every call, as link_at_end, so that the side is a constant.
/*
        ...                        ...
         A   <- entry k             B  <- entry k
        / \                        / \
       x   B           ->         A   z
      ...  / \                   / \
          y   z                 x   y   <- A at entry k + 1, x's spine below
 */
template <class T>
AVLPATH_CORE_INLINE Node unlink_at_end(const T& t, EndSpine& spine, Side toward) noexcept {
    const auto L = t.links;
    Entry* const base = t.base;
    // Worked on in registers and stored once: the records' link stores
    // might otherwise alias the spine's fields.
    EndSpine k = spine;
    const Node extreme = k.top->Node;
    if (extreme == nullptr) return nullptr;
    const Side away = opposite(toward);
    const int s = sign(toward);
    const Node inner = L.child(extreme, away);
    k.leaning &= ~k.extreme_bit;  // a leaf in its place leans neither way
    if (k.top == base) {
        k.top->Node = inner;
        *t.root = inner;
        spine = k;
        return extreme;
    }
    Entry* up = k.top - 1;
    L.set_child(up->Node, toward, inner);
    if (inner != nullptr) {
        k.top->Node = inner;
    } else {
        k.top = up;
        k.extreme_bit >>= 1;
    }
    // Invariant: the subtree of up's record on side toward is one level
    // lower than its balance says, and is linked; up_bit is up's bit.
    std::uint64_t up_bit = std::uint64_t{1} << (up - base);
    for (;;) {
        const Node n = up->Node;
        const int was = L.balance(n);
        if (was == s) {  // it leaned toward the end: balanced, and a level lower
            L.set_balance(n, 0);
            k.leaning &= ~up_bit;
            refresh_path(L, up, up);  // this level alone: the climb goes on with the shrink
        } else if (was == 0) {  // it keeps its height, leaning away
            L.set_balance(n, -s);
            k.leaning |= up_bit;
            refresh_path(L, base, up);
            break;
        } else {
            L.set_balance(n, -2 * s);
            Node risen = n;
            const int change = rotate(L, away, risen);
            if (up == base)
                *t.root = risen;
            else
                L.set_child(up[-1].Node, toward, risen);
            if (risen == n || k.top == t.last) {  // a shape no rotation repairs, or a damaged depth
                k.top = nullptr;
                break;
            }
            for (Entry* e = k.top; e != up; --e) e[1].Node = e->Node;
            up[1].Node = n;
            up->Node = risen;
            ++k.top;
            k.extreme_bit <<= 1;
            // The bits below up's move down one with the entries; up's and
            // the new one's are the two records' leans, set without a
            // branch on them.
            const std::uint64_t above = up_bit - 1;
            k.leaning = (k.leaning & above) | ((k.leaning & ~above & ~up_bit) << 1);
            k.leaning |= up_bit & (0 - static_cast<std::uint64_t>(L.balance(risen) != 0));
            k.leaning |= (up_bit << 1) & (0 - static_cast<std::uint64_t>(L.balance(n) != 0));
            if (change == 0) {
                if (up != base) refresh_path(L, base, up - 1);
                break;
            }
        }
        if (up == base) break;
        --up;
        up_bit >>= 1;
    }
    spine = k;
    return extreme;
}

}  // namespace avlpath::core

#endif
