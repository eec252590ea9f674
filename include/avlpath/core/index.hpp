// Positions by index, over a summary that keeps in each record the counts
// of its two subtrees (S::below(n, side), subtree_size's): the record at an
// index (record_at), a record's index from its path (rank_at) or by a
// descent on its key (rank_by_key), and the cut and the removal at an index
// (cut_at_index, take_at_index).
// Declared inline, as the face's members they came from were: at -O2 GCC
// inlines a function so declared where it leaves a plain template a call.
#ifndef AVLPATH_CORE_INDEX_HPP
#define AVLPATH_CORE_INDEX_HPP

#include <cstddef>
#include <optional>

#include "avlpath/core/balance.hpp"
#include "avlpath/core/order.hpp"
#include "avlpath/core/range.hpp"
#include "avlpath/core/remove.hpp"

namespace avlpath::core {

// The record at index i of the subtree at root; null past its last.
template <class S, class LP>
inline Node record_at(const LP L, Node root, std::size_t i) noexcept {
    // The next record and the index are selected on the comparison by
    // conditional moves (Children::right_if_above), so that nothing
    // branches on the random side, which a predictor misses about every
    // other level: left keeps i, right takes i - before - 1.  Nothing is
    // prefetched: in back-to-back queries the fewer instructions a level
    // has, the further the next query's descent gets while this one waits
    // on memory.
    if (root == nullptr || i >= S::of(root)) return nullptr;
    for (Node n = root; n != nullptr;) {
        const Children below = L.children(n);
        const std::size_t before = S::below(n, Side::Left);
        if (i == before) return n;
        n = below.right_if_above(i, before, before + 1);
    }
    return nullptr;
}

// The index of the record at position top of the path from base: the
// records left of it in its subtree and left of each record its path
// passes on the right.
template <class S>
inline std::size_t rank_at(const Entry* base, const Entry* top) noexcept {
    std::size_t i = S::below(top->Node, Side::Left);
    // Masked rather than branched on: the sides of a random record's path
    // are random, and the counts' loads then all start at once.
    for (const Entry* e = base; e != top; ++e) {
        const std::size_t right = static_cast<std::size_t>(e->Direction == kGoRight);
        i += (S::below(e->Node, Side::Left) + 1) & (0 - right);
    }
    return i;
}

// The index of record r, whose key is key, by a descent on that key; nothing
// when the descent misses r (a record of the same key sent it left of r).
// Any walk from the root that reaches r is r's path, so the records it
// passed on the left are r's index however its steps were chosen; the stop
// is one pointer comparison and each step one key comparison.
template <class S, class T, class K>
inline std::optional<std::size_t> rank_by_key(const T& t, const K& key, Node r) noexcept {
    const auto probe = t.order.bind(key);
    std::size_t passed = 0;
    for (Node n = *t.root; n != nullptr;) {
        if (n == r) return passed + S::below(n, Side::Left);
        const std::size_t with = passed + S::below(n, Side::Left) + 1;
        n = t.links.children(n).toward_if(Side::Right, goes_beyond(probe, n), passed, with);
    }
    return std::nullopt;
}

// The tree cut before index i: the records before it in piece Left, the
// others in piece Right.
template <class S, class T>
inline Cut cut_at_index(const T& t, std::size_t i) noexcept {
    Entry* e = t.base;
    e->Node = *t.root;
    if (e->Node != nullptr) {
        for (;;) {
            const std::size_t before = S::below(e->Node, Side::Left);
            int side = kGoLeft;
            if (i > before) {
                i -= before + 1;
                side = kGoRight;
            }
            e->Direction = side;
            if (e == t.last) break;
            const Node next = e[1].Node = t.links.child(e->Node, side_of(side));
            if (next == nullptr) break;
            ++e;
        }
    }
    return split_path(t, t.base, e);
}

// Takes the record at index i out and returns it; null past the last.
// leaving(e) sees the record's position just before it leaves.
template <class S, class T, class Leaving>
inline Node take_at_index(const T& t, std::size_t i, Leaving&& leaving) noexcept {
    const Node root = *t.root;
    if (root == nullptr || i >= S::of(root)) return nullptr;
    // The descent takes the record from each count it passes: with i below
    // the count it finds one.
    Entry* e = t.base;
    for (Node n = root; n != nullptr && e <= t.last; ++e) {
        e->Node = n;
        const std::size_t before = S::below(n, Side::Left);
        if (i == before) {
            e->Direction = kPathEnd;
            leaving(static_cast<const Entry*>(e));
            return take_found(t, e);
        }
        if (i < before) {
            e->Direction = kGoLeft;
            n = t.links.child(n, Side::Left);
        } else {
            i -= before + 1;
            e->Direction = kGoRight;
            n = t.links.child(n, Side::Right);
        }
        t.links.lose(e->Node, e->Direction, nullptr);
    }
    gain_along(t.links, t.base, e, nullptr);  // counts that do not match the links
    return nullptr;
}

}  // namespace avlpath::core

#endif
