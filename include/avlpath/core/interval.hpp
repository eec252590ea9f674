// Interval queries over a summary of the largest interval end below each
// record (interval_max's): record n holds the interval [key, part(n)], and
// S::of(n) is the highest end in its subtree.  first_meeting records the
// path to the first record (by low end) whose interval meets a query's
// [low, high]; next_meeting steps from one such record to the next,
// skipping every subtree whose highest end falls short of low.  low is
// compared with the ends, high is a key as the order binds it.
// Declared inline, as the face's members they came from were: at -O2 GCC
// inlines a function so declared where it leaves a plain template a call.
#ifndef AVLPATH_CORE_INTERVAL_HPP
#define AVLPATH_CORE_INTERVAL_HPP

#include "avlpath/core/fold.hpp"
#include "avlpath/core/path.hpp"

namespace avlpath::core {

template <class V, class Low>
inline bool reaches(const V& high, const Low& low) noexcept {
    return !(high < low);
}

// From e, holding a subtree whose highest end reaches low, records the way
// to its first record that does.
template <class S, class LP, class Low>
inline Entry* first_reaching(const LP L, Entry* e, Entry* last, const Low& low) noexcept {
    for (;;) {
        const Node n = e->Node;
        Node next = L.child(n, Side::Left);
        if (next != nullptr && reaches(S::of(next), low)) {
            e->Direction = kGoLeft;
        } else if (reaches(part<S>(n), low)) {
            e->Direction = kPathEnd;
            return e;
        } else {
            next = L.child(n, Side::Right);
            e->Direction = kGoRight;
        }
        if (next == nullptr || e == last) return nullptr;  // a summary that lies
        (++e)->Node = next;
    }
}

// The record at e when it starts at or before the query's high end.
template <class Probe>
inline Entry* meeting(Entry* e, const Probe& high) noexcept {
    return e != nullptr && goes_after(high, e->Node) ? e : nullptr;
}

template <class S, class T, class Low, class K>
inline Entry* first_meeting(const T& t, const Low& low, const K& high) noexcept {
    const Node root = *t.root;
    if (root == nullptr || !reaches(S::of(root), low)) return nullptr;
    t.base->Node = root;
    return meeting(first_reaching<S>(t.links, t.base, t.last, low), t.order.bind(high));
}

// The next record after the one at top whose interval meets [low, high]:
// in its right subtree, else at or right of the nearest ancestor it lies
// left of; the search ends at the first record past high.
template <class S, class T, class Low, class K>
inline Entry* next_meeting(const T& t, Entry* top, const Low& low, const K& high) noexcept {
    const auto within_high = t.order.bind(high);
    for (Entry* e = top;;) {
        const Node r = t.links.child(e->Node, Side::Right);
        if (r != nullptr && reaches(S::of(r), low) && e != t.last) {
            e->Direction = kGoRight;
            e[1].Node = r;
            return meeting(first_reaching<S>(t.links, e + 1, t.last, low), within_high);
        }
        do {
            if (e == t.base) return nullptr;
            --e;
        } while (e->Direction != kGoLeft);
        if (!goes_after(within_high, e->Node)) return nullptr;
        if (reaches(part<S>(e->Node), low)) {
            e->Direction = kPathEnd;
            return e;
        }
    }
}

}  // namespace avlpath::core

#endif
