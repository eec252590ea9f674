// Positioning: a position is the top entry of a path recorded from the base
// entry; every entry below it names the side its path takes.  What each path
// guarantees is what removal, walks and the range operations rely on:
// - a node position: the record, Direction 0, with its path below it;
// - an empty place: a null entry above the last record of the descent,
//   whose Direction names the empty child where the key would go;
// - a gap (make_gap): the last record of the descent, whose Direction names
//   the empty child that separates the records before the key (or up to it)
//   from the rest; every entry below holds -1 or +1;
// - a split node (make_between): the record nearest the root inside the
//   range, whose subtree holds every record of the range.
#ifndef AVLPATH_CORE_POSITION_HPP
#define AVLPATH_CORE_POSITION_HPP

#include "avlpath/core/descend.hpp"
#include "avlpath/core/prefetch.hpp"
#include "avlpath/core/tree.hpp"

namespace avlpath::core {

// Records the side taken at e, stores that child into the next entry and
// returns it.
inline Entry* step(Entry* e, const Children& below, int side) noexcept {
    e->Direction = side;
    e[1].Node = below.toward(side);
    return e + 1;
}

// The in-order neighbour on side toward of record n within n's own subtree:
// the extreme on the other side of its child on side toward; null without
// that child.
template <class LP>
Node inner_neighbour(const LP L, Node n, Side toward) noexcept {
    const Node inner = L.child(n, toward);
    return inner ? extreme_below(L, inner, opposite(toward)) : nullptr;
}

// The in-order neighbour on side toward of the record at position e (null
// at the end), read off the path without changing it: the extreme of its
// subtree on that side, else the nearest record below e on the path whose
// subtree on that side holds e.  An empty place (a record's path not found,
// under a comparator that is no order) has only the path's neighbour.
template <class T>
Node neighbour_at(const T& t, const Entry* e, Side toward) noexcept {
    if (e->Node != nullptr)
        if (const Node inner = inner_neighbour(t.links, e->Node, toward)) return inner;
    for (const Entry* p = e; p != t.base;) {
        --p;
        if (p->Direction == -sign(toward)) return p->Node;
    }
    return nullptr;
}

// The base entry holding the root, Direction 0.
template <class T>
Entry* make_root(const T& t) noexcept {
    *t.base = Entry{*t.root, kPathEnd};
    return t.base;
}

// The path down the links on side toward to the last record there (Left:
// the minimum), Direction 0 at that record; the base entry for an empty tree.
template <class T>
Entry* make_extreme(const T& t, Side toward) noexcept {
    t.base->Node = *t.root;
    if (*t.root == nullptr) {
        t.base->Direction = kPathEnd;
        return t.base;
    }
    return record_extreme(t.links, toward, t.base, t.last);
}

// The in-order neighbour on side toward of the first record equal to key,
// or without one (unless need_equal) the nearest record on that side of the
// key; the base entry holding null when there is none.
template <class T, class K>
Entry* make_neighbour(const T& t, const K& key, Side toward, bool need_equal) noexcept {
    Entry* const base = t.base;
    base->Node = *t.root;
    if (base->Node == nullptr) {
        base->Direction = kPathEnd;
        return base;
    }
    const auto r = descend_toward(t, key, toward, Equals::Neighbour, Recorded{base, t.last});
    if (r.found != nullptr && (r.equal || !need_equal)) {
        r.found->Direction = kPathEnd;
        return r.found;
    }
    base->Node = nullptr;
    return base;
}

// passed(record, children, side) sees each record a descent leaves by a
// side, as it leaves it; by default nobody.
struct PassedUnseen {
    void operator()(Node, const Children&, int) const noexcept {}
};

// The record equal to key nearest the root (run_end 0), or the first (-1)
// or last (+1) of the run of equal records; without one, the empty place
// where key would be inserted.  passed sees every record on the way there.
template <class T, class K, class Passed = PassedUnseen>
Entry* make_equal(const T& t, const K& key, int run_end, Passed passed = {}) noexcept {
    const auto probe = t.order.bind(key);
    Entry* const deep = t.base + kPrefetchDepth;
    Entry* e = t.base;
    Entry* found = nullptr;
    Node n = e->Node = *t.root;
    while (n != nullptr && e != t.last) {
        const Node here = n;
        const Children below = t.links.children(n);
        if (e >= deep) prefetch_children(below, n);
        const auto a = ask(probe, n);
        int side;
        if (!a.equal()) {
            side = a.step();
            n = a.pick(below);
        } else {
            found = e;
            if (run_end == 0) break;
            side = run_end;  // go on towards the run's end
            n = below.toward(side);
        }
        passed(here, below, side);
        e->Direction = side;
        (++e)->Node = n;
    }
    if (found == nullptr) return e;
    found->Direction = kPathEnd;
    return found;
}

// From start on, the descent through the subtree at root that ends at the
// gap before the records equal to key (ties Right: they lie after the gap)
// or after them (ties Left).  root goes into start; returns the entry of the
// last record, whose Direction names the empty child at the gap (start,
// holding null, for an empty subtree).  Every entry of the path holds -1 or
// +1.  passed sees each record as the descent leaves it (the set
// operations fetch ahead from there).
template <class T, class K, class Passed = PassedUnseen>
Entry* make_gap(const T& t, Entry* start, Node root, const K& key, Side ties, Passed&& passed = {}) noexcept {
    const auto probe = t.order.bind(key);
    Entry* e = start;
    e->Node = root;
    if (root == nullptr) return e;
    // Invariant: e holds a record of the descent; the entries from start to
    // e hold the records above it with the sides taken.
    for (;;) {
        const Children below = t.links.children(e->Node);
        int side = probe(e->Node);
        if (side == 0) side = -sign(ties);
        passed(e->Node, below, side);
        e->Direction = side;
        if (e == t.last) return e;  // deeper than any tree: a damaged shape
        const Node next = e[1].Node = below.toward(side);
        if (next == nullptr) return e;  // the null above marks the gap
        ++e;
    }
}

// The split node of [low, high] (inclusive) or (low, high): the record
// nearest the root inside the range, or the empty place where the search
// for one ends.
template <class T, class K>
Entry* make_between(const T& t, const K& low, const K& high, bool inclusive) noexcept {
    const auto above_low = t.order.bind(low);
    const auto below_high = t.order.bind(high);
    Entry* e = t.base;
    e->Node = *t.root;
    while (e->Node != nullptr && e != t.last) {
        const Children below = t.links.children(e->Node);
        const int from_low = above_low(e->Node);
        if (from_low == kGoRight || (!inclusive && from_low == 0)) {
            e = step(e, below, kGoRight);
            continue;
        }
        const int from_high = below_high(e->Node);
        if (from_high == kGoLeft || (!inclusive && from_high == 0)) {
            e = step(e, below, kGoLeft);
            continue;
        }
        break;
    }
    return e;
}

}  // namespace avlpath::core

#endif
