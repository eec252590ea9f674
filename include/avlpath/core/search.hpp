// Read-only searches: one descent from the root, at most one comparison per
// level, writing nothing (so a position held on the path stack survives
// them).  Each descent is bounded by the deepest path a handle's stack can
// hold, so a damaged shape (a cycle) cannot keep it going.
#ifndef AVLPATH_CORE_SEARCH_HPP
#define AVLPATH_CORE_SEARCH_HPP

#include "avlpath/core/descend.hpp"
#include "avlpath/core/prefetch.hpp"
#include "avlpath/core/tree.hpp"

namespace avlpath::core {

template <class T, class K>
Node search_key(const T& t, const K& key) noexcept {
    const auto probe = t.order.bind(key);
    Node n = *t.root;
    for (int level = 0; n != nullptr && level < kHandleDepth; ++level) {
        const Children below = t.links.children(n);
        if constexpr (fetches_ahead<decltype(probe)>)
            if (level >= kPrefetchDepth) prefetch_children(below, n);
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
    const Equals equals = inclusive ? Equals::Toward : Equals::Away;
    return descend_toward(t, key, toward, equals, Unrecorded{*t.root}).found;
}

// The in-order neighbour on side toward of the first equal record met, or
// without one (unless need_equal), the nearest record on that side of key.
template <class T, class K>
Node search_neighbour(const T& t, const K& key, Side toward, bool need_equal) noexcept {
    const auto r = descend_toward(t, key, toward, Equals::Neighbour, Unrecorded{*t.root});
    return need_equal && !r.equal ? nullptr : r.found;
}

}  // namespace avlpath::core

#endif
