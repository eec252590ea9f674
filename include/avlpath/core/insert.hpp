// Insertion: one descent by key that records its way, then a new record is
// linked at the empty place and the growth carried up the path as far as the
// deepest record that leaned.
// The policies differ only in what an equal key does to the descent.
#ifndef AVLPATH_CORE_INSERT_HPP
#define AVLPATH_CORE_INSERT_HPP

#include <cstdint>

#include "avlpath/core/balance.hpp"
#include "avlpath/core/order.hpp"
#include "avlpath/core/prefetch.hpp"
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

// The empty place an insertion found, and the deepest entry on its way
// whose record leans either way.
struct Place {
    Entry* at;
    Entry* lean;
};

// From the equal record's entry, records the way to its in-order neighbour:
// its predecessor when its right side is the taller, else its successor.
// The empty place next to that neighbour is where the duplicate goes.
// Returns that place's entry (null when the path would run past the stack)
// and, from lean on, the deepest entry on the way whose record leans either
// way, as the descent notes it.  Both come back by value: at -O2 GCC keeps
// a variable whose address is taken in memory, and the descent's lean would
// be written on a branch at every level.
template <class LP>
Place way_to_neighbour(const LP L, Entry* e, Entry* last, Entry* lean) noexcept {
    const Side first = L.balance(e->Node) > 0 ? Side::Left : Side::Right;
    const Side then = opposite(first);
    Side go = first;
    for (;;) {
        if (e == last) return {nullptr, lean};
        if (L.balance(e->Node) != 0) lean = e;
        e->Direction = sign(go);
        e[1].Node = L.child(e->Node, go);
        ++e;
        if (e->Node == nullptr) return {e, lean};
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
        if constexpr (fetches_ahead<decltype(probe)>)
            if (e >= deep) prefetch_children(below, n);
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
            const Place place = way_to_neighbour(L, e, last, lean);
            if (place.at == nullptr) return nullptr;
            e = place.at;
            lean = place.lean;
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
                refresh_path(L, base, e);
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
    grow(L, base, lean, e);
    *t.root = base->Node;
    if constexpr (policy == OnEqual::Take) return nullptr;
    return record;
}

// What the words of an unrecorded insertion say of a tree's ends.  The
// record went to the end on side s when every side it took was s.  The
// records whose links or balances the insertion changed are the leaning
// record (or the root, when none leaned) and those below it on the path;
// the spine of end s holds none of them when the path left that spine
// above the leaning record.
struct LinkedAt {
    std::uint64_t sides, lean_sides;
    // Every bit below the leading 1 of word w is the bit of side s.
    // For the left, w is a power of two: tested as (w - 1) ^ w >= w, since
    // clang makes w & (w - 1) == 0 a population count, fifteen instructions
    // without the instruction for it.
    static bool all_toward(std::uint64_t w, Side s) noexcept {
        return s == Side::Left ? ((w - 1) ^ w) >= w : (w & (w + 1)) == 0;
    }
    bool at_end(Side s) const noexcept { return all_toward(sides, s); }
    bool touches_spine(Side s) const noexcept { return lean_sides == 0 || all_toward(lean_sides, s); }
};

// The way the sides lead along depth records from root (one bit per level
// from the root's, the last one lowest), as a path of entries from way on,
// with the new record at its end.
template <class LP>
Entry* way_of_sides(const LP L, Entry* way, Node root, Node record, std::uint64_t sides, int depth) noexcept {
    Node p = root;
    for (int shift = depth - 1; shift >= 0; --shift, ++way) {
        const auto bit = static_cast<std::int32_t>((sides >> shift) & 1);
        *way = Entry{p, 2 * bit - 1};
        p = L.child(p, static_cast<Side>(bit));
    }
    way->Node = record;
    return way;
}

// An insertion that records no path, for a tree whose stack nobody reads
// afterwards (the C++ interface).  The descent keeps the sides it took as
// one bit per level in a register word, and the record above the deepest
// one that leans either way, with the word as it stood there.  Once the new
// record is linked, the sides lead from that record down again: every balanced
// record below it takes the side of the path, and the growth ends at the
// leaning record (end_growth, as in grow).  Nothing after the descent compares a key
// or branches on a side, so the branches that wait on the descent's last
// load are few (the walk's length, the rotation), and the next insertion
// starts soon after that load arrives.  Without the path's stores and
// the stack's end test in its loop, the compiler picks each next record by a
// conditional move, which keeps a random key's descent free of mispredicted
// branches.  Policies After and Found; a shape deeper than any tree inserts
// nothing.  Summaries are recomputed before the rotation (one climb, over
// the way found again from the root by the sides kept, into entries of its
// own; an invertible one gains the record as the descent passes), which
// then only moves records within a subtree of the same records.
// Once a record is linked, linked(record, sides, lean_sides) is told the
// two words (LinkedAt reads them), for a caller that keeps its ends; the
// default does nothing.
struct NotTold {
    void operator()(Node, std::uint64_t, std::uint64_t) const noexcept {}
};
template <OnEqual policy, class T, class K, class Make, class Linked = NotTold>
AVLPATH_CORE_INLINE Node insert_unrecorded(const T& t, const K& key, Make&& make, Linked&& linked = {}) noexcept {
    static_assert(policy == OnEqual::After || policy == OnEqual::Found);
    static_assert(kHandleDepth < 64, "one bit per level of the sides word, and the mark above them");
    const auto L = t.links;
    const auto probe = t.order.bind(key);
    Node parent = nullptr;
    // The sides taken from the root down, one bit per level, the last one
    // lowest, below a leading 1 whose place is the depth: the word counts
    // the levels too, so the loop keeps no counter.  At the deepest record
    // that leans either way the word as it stood there (that record's own
    // side not yet in it; 0: none leaned) and the record above it (null: the
    // root) are noted; the record itself is found again after the descent.
    std::uint64_t sides = 1, lean_sides = 0;
    Node above_lean = nullptr;
    // With an invertible summary an insertion after equal keys is sure to
    // happen, so each record on the way gains the new one as the descent
    // passes it, while its line is at hand.
    constexpr bool gain_on_way = decltype(L)::invertible && policy == OnEqual::After;
    [[maybe_unused]] Node early = nullptr;
    if constexpr (gain_on_way) {
        early = make();
        if (early == nullptr) return nullptr;
    }
    for (Node n = *t.root; n != nullptr;) {
        if ((sides >> kHandleDepth) & 1) {  // deeper than any tree: a damaged shape
            if constexpr (gain_on_way) {
                Entry way[kHandleDepth + 1];
                lose_along(L, way, way_of_sides(L, way, *t.root, early, sides, kHandleDepth), early);
            }
            return nullptr;
        }
        const Children below = L.children(n);
        if constexpr (fetches_ahead<decltype(probe)>)
            if (sides >= std::uint64_t{1} << kPrefetchDepth) prefetch_children(below, n);
        Node next;
        int side;
        if constexpr (policy == OnEqual::After && answers_where<decltype(probe)>::value) {
            const auto a = probe.where(n);
            side = a.left() ? kGoLeft : kGoRight;  // an equal key goes right
            next = a.pick(below);
        } else if constexpr (policy == OnEqual::After) {
            side = goes_after(probe, n) ? kGoRight : kGoLeft;
            next = below.toward(side);
        } else {
            const auto a = ask(probe, n);
            if (a.equal()) return n;
            side = a.step();
            next = a.pick(below);
        }
        if constexpr (gain_on_way) L.gain(n, side, early);
        if (L.balance(n) != 0) {
            lean_sides = sides;
            above_lean = parent;
        }
        sides = 2 * sides + static_cast<std::uint64_t>(side > 0);
        parent = n;
        n = next;
    }

    Node record;
    if constexpr (gain_on_way)
        record = early;
    else
        record = make();
    if (record == nullptr) return nullptr;
    if (parent == nullptr) {
        if constexpr (decltype(L)::summarised) L.refresh(record);
        *t.root = record;
        linked(record, sides, lean_sides);
        return record;
    }
    linked(record, sides, lean_sides);
    const int depth = top_bit(sides);
    L.set_child(parent, static_cast<Side>(sides & 1), record);
    // Below the leaning record, or from the root when nothing leaned, every
    // record was balanced and takes the side of the path: its balance is
    // computed from the bit, so that the loop does not branch on it.
    // below counts the records under the leaning one on the path.
    const Node lean = lean_sides == 0 ? nullptr
                      : above_lean == nullptr ? *t.root
                                              : L.child(above_lean, static_cast<Side>(lean_sides & 1));
    const int below = lean == nullptr ? depth : depth - top_bit(lean_sides) - 1;
    Node p = lean == nullptr ? *t.root : L.child(lean, static_cast<Side>((sides >> below) & 1));
    for (int shift = below - 1; shift >= 0; --shift) {
        const int bit = static_cast<int>((sides >> shift) & 1);
        L.set_balance(p, 2 * bit - 1);
        p = L.child(p, static_cast<Side>(bit));
    }
    if constexpr (decltype(L)::invertible) {
        if constexpr (!gain_on_way) {
            Entry way[kHandleDepth + 1];
            gain_along(L, way, way_of_sides(L, way, *t.root, record, sides, depth), record);
        }
        L.refresh(record);
    } else if constexpr (decltype(L)::summarised) {
        Entry way[kHandleDepth + 1];
        refresh_path(L, way, way_of_sides(L, way, *t.root, record, sides, depth));
    }
    if (lean == nullptr) return record;
    Node top = lean;
    // Every summary is right by now; an invertible one was kept by deltas.
    const int step = 2 * static_cast<int>((sides >> below) & 1) - 1;
    if constexpr (decltype(L)::invertible)
        end_growth(Deltas(L), step, top);
    else
        end_growth(L, step, top);
    if (top == lean) return record;
    if (above_lean == nullptr)
        *t.root = top;
    else
        L.set_child(above_lean, static_cast<Side>(lean_sides & 1), top);
    return record;
}

}  // namespace avlpath::core

#endif
