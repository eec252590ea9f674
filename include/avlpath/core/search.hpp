// Read-only searches: one descent from the root, one comparison per level,
// writing nothing (so a position held on the path stack survives them).
// Each descent is bounded by the deepest path a handle's stack can hold, so
// a damaged shape (a cycle) cannot keep it going.
#ifndef AVLPATH_CORE_SEARCH_HPP
#define AVLPATH_CORE_SEARCH_HPP

#include "avlpath/core/order.hpp"
#include "avlpath/core/tree.hpp"

namespace avlpath::core {

// The last record on side toward (Left: the minimum) of the subtree at n.
template <class LP>
Node extreme_below(const LP L, Node n, Side toward) noexcept {
    for (int level = 0; level < kHandleDepth; ++level) {
        const Node next = L.child(n, toward);
        if (next == nullptr) break;
        n = next;
    }
    return n;
}

template <class T, class K>
Node search_key(const T& t, const K& key) noexcept {
    const auto probe = t.order.bind(key);
    Node n = *t.root;
    for (int level = 0; n != nullptr && level < kHandleDepth; ++level) {
        const Children below = t.links.children(n);
        if (level >= kPrefetchDepth) below.prefetch(n);
        const auto a = ask(probe, n);
        if (a.equal()) return n;
        n = a.pick(below);
    }
    return nullptr;
}

template <class T>
Node search_extreme(const T& t, Side toward) noexcept {
    return *t.root ? extreme_below(t.links, *t.root, toward) : nullptr;
}

// The nearest record on side toward of the key (Right: greater), or with
// inclusive of the run of equal records, its first member on that side.
template <class T, class K>
Node search_bound(const T& t, const K& key, Side toward, bool inclusive) noexcept {
    // An equal record steps towards the run's end on side toward, or, when it
    // counts, away from it to find the run's first member on that side.
    const int on_equal = inclusive ? -sign(toward) : sign(toward);
    const auto probe = t.order.bind(key);
    Node candidate = nullptr;
    Node n = *t.root;
    for (int level = 0; n != nullptr && level < kHandleDepth; ++level) {
        const Children below = t.links.children(n);
        int side = probe(n);
        if (side == 0) {
            if (inclusive) candidate = n;
            side = on_equal;
        } else if (side == -sign(toward)) {
            candidate = n;  // n lies on side toward of the key
        }
        n = below.toward(side);
    }
    return candidate;
}

// The in-order neighbour on side toward of the first equal record met, or
// without one (unless need_equal), the nearest record on that side of key.
template <class T, class K>
Node search_neighbour(const T& t, const K& key, Side toward, bool need_equal) noexcept {
    const auto probe = t.order.bind(key);
    Node candidate = nullptr;
    Node n = *t.root;
    for (int level = 0; n != nullptr && level < kHandleDepth; ++level) {
        const Children below = t.links.children(n);
        const int side = probe(n);
        if (side == 0) {
            const Node inner = below.toward(sign(toward));
            return inner ? extreme_below(t.links, inner, opposite(toward)) : candidate;
        }
        if (side == -sign(toward)) candidate = n;
        n = below.toward(side);
    }
    return need_equal ? nullptr : candidate;
}

}  // namespace avlpath::core

#endif
