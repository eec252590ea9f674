// Insertion: one descent by key that records its way, then a new record is
// linked at the empty place and the growth carried up the path as far as the
// deepest record that leaned.
// The policies differ only in what an equal key does to the descent.
#ifndef AVLPATH_CORE_INSERT_HPP
#define AVLPATH_CORE_INSERT_HPP

#include "avlpath/core/balance.hpp"
#include "avlpath/core/order.hpp"
#include "avlpath/core/tree.hpp"

namespace avlpath::core {

enum class OnEqual {
    Beside,   // a duplicate becomes the equal record's neighbour
    After,    // a duplicate goes after every equal record
    Refuse,   // nothing is inserted; null
    Found,    // nothing is inserted; the equal record
    Replace,  // settle(equal record) gives the record that stays in its place
    Take,     // the equal record leaves the tree
};

// From the equal record's entry, records the way to its in-order neighbour:
// its predecessor when its right side is the taller, else its successor.
// The empty place next to that neighbour is where the duplicate goes.
// Returns that place's entry, or null when the path would run past the
// stack.
// Notes in lean, as the descent does, the deepest record on that way that
// leans either way.
template <class LP>
Entry* way_to_neighbour(const LP L, Entry* e, Entry* last, Entry*& lean) noexcept {
    const Side first = L.balance(e->Node) > 0 ? Side::Left : Side::Right;
    const Side then = opposite(first);
    Side go = first;
    for (;;) {
        if (e == last) return nullptr;
        if (L.balance(e->Node) != 0) lean = e;
        e->Direction = sign(go);
        e[1].Node = L.child(e->Node, go);
        ++e;
        if (e->Node == nullptr) return e;
        go = then;
    }
}

// Inserts the record make() gives (null: nothing is inserted) at key's
// place.  On an equal key, settle(found) gives the record that takes found's
// place (Replace; it carries found's link block, or is found itself, or is
// null for nothing done).  Returns the new record, or what the policy says
// of the equal one; Take returns null after an insertion.
template <OnEqual policy, class T, class K, class Make, class Settle>
Node insert(const T& t, const K& key, Make&& make, Settle&& settle) noexcept {
    const auto L = t.links;
    Entry* const base = t.base;
    Entry* const last = t.last;
    Entry* const deep = base + kPrefetchDepth;
    const auto probe = t.order.bind(key);
    Entry* e = base;
    Node n = e->Node = *t.root;
    // The deepest entry whose record leans either way, where a growth stops;
    // the sentinel before base while there is none.
    Entry* lean = base - 1;

    // Invariant: n = e->Node is the root of the subtree the key belongs in,
    // and the entries before e hold its path with the sides taken.
    while (n != nullptr) {
        if (e == last) return nullptr;  // deeper than any tree: a damaged shape
        const Children below = L.children(n);
        if (e >= deep) below.prefetch(n);
        if (L.balance(n) != 0) lean = e;
        int side;
        Node next;
        if constexpr (policy == OnEqual::After) {
            side = goes_after(probe, n) ? kGoRight : kGoLeft;
            next = below.toward(side);
        } else if (const auto a = ask(probe, n); !a.equal()) {
            side = a.step();
            next = a.pick(below);
        } else if constexpr (policy == OnEqual::Beside) {
            e = way_to_neighbour(L, e, last, lean);
            if (e == nullptr) return nullptr;
            break;
        } else {
            e->Direction = kPathEnd;
            const Node found = n;
            if constexpr (policy == OnEqual::Replace) {
                const Node kept = settle(found);
                if (kept == found || kept == nullptr) return kept;
                e->Node = kept;
                if (e == base)
                    *t.root = kept;
                else
                    reattach(L, e[-1], kept);
                return kept;
            } else if constexpr (policy == OnEqual::Take) {
                LinkCopy links = L.save(found);
                unlink_path(L, base, e, last, links);
                *t.root = base->Node;
                return found;
            } else {
                return policy == OnEqual::Refuse ? nullptr : found;
            }
        }
        e->Direction = side;
        n = next;
        (++e)->Node = n;
    }

    const Node record = make();
    if (record == nullptr) return nullptr;
    e->Node = record;
    grow_below(L, base, lean, e);
    *t.root = base->Node;
    if constexpr (policy == OnEqual::Take) return nullptr;
    return record;
}

}  // namespace avlpath::core

#endif
