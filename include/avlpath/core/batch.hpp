// Lookups of many keys in one call, answered in the keys' order.
//
// A lookup in a tree larger than the caches is a chain of dependent misses,
// one a level, and a loop of lookups overlaps little more than the end of
// one with the start of the next.  A batch keeps kBatchLanes descents in
// flight instead: it takes a group of that many keys and, in each round,
// every lane still going one level down, asking at once for the record it
// reaches, so that a round waits for the slowest of its lanes' misses
// rather than for each in turn.  In a tree that fits the caches there is
// nothing to hide and the rounds' bookkeeping would cost more than a plain
// loop of lookups, which the caller chooses instead (interleave false).
//
// A sorted batch, once interleaved, also starts each descent below the
// root.  The path of the previous group's last key stays on the stack (the
// finger); each lane's key climbs it, from where the lane before stopped,
// to the deepest entry whose record a lookup of that key from the root
// would reach, known by the nearest entries above it that turn each way:
// the key must turn there as the path does (each farther one of a side
// holds a key beyond the nearer one's).  For keys in order a lane climbs
// and descends about the log of the records between its key and the
// finger's, so k sorted lookups cost O(k (log(n/k + 1) + log kBatchLanes))
// comparisons, O(k log(n/k + 1)) for the constant width.  Keys out of
// order get the same answers, since a climb stops only where both of
// those turns hold; they just climb higher.
//
// Every answer is the one a lookup from the root gives: the same records
// compared in the same order below the start.  Only links and keys are
// read, and nothing is written but the stack.
#ifndef AVLPATH_CORE_BATCH_HPP
#define AVLPATH_CORE_BATCH_HPP

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>

#include "avlpath/core/prefetch.hpp"
#include "avlpath/core/search.hpp"

namespace avlpath::core {

// What a lookup looks for: a record equal to the key (the first met on the
// way down), or the first record not before it.
enum class Lookup { Find, LowerBound };

// The way a lookup of the bound key goes at record n: kGoLeft, kGoRight,
// or kPathEnd where it stops (on an equal record, for Find).
template <Lookup kind, class Probe>
std::int32_t way_at(const Probe& probe, Node n) noexcept {
    if constexpr (kind == Lookup::Find) {
        const auto a = ask(probe, n);
        return a.equal() ? kPathEnd : a.step();
    } else {
        return goes_beyond(probe, n) ? kGoRight : kGoLeft;
    }
}

// One level of a lookup at record n, whose children are below: the record
// it goes on to (null: done), with way the side it takes (kPathEnd: it
// stops) and found n where n is the answer so far.  A lower bound turns
// either way as often, so its child and its answer are selected on the
// comparison together, with no branch to mispredict; Find's one branch,
// on an equal record, is seldom taken.
template <Lookup kind, class Probe>
Node lookup_step(const Probe& probe, Node n, const Children& below, Node& found, std::int32_t& way) noexcept {
    if constexpr (kind == Lookup::Find) {
        const auto a = ask(probe, n);
        if (a.equal()) {
            found = n;
            way = kPathEnd;
            return nullptr;
        }
        way = a.step();
        return a.pick(below);
    } else {
        const bool left = !goes_beyond(probe, n);
        way = left ? kGoLeft : kGoRight;
        return below.toward_if(Side::Left, left, found, n);
    }
}

// One lookup from the root, the way a loop of them runs.
template <Lookup kind, class T, class K>
Node lookup_one(const T& t, const K& key) noexcept {
    if constexpr (kind == Lookup::Find) {
        return search_key(t, key);
    } else {
        const auto probe = t.order.bind(key);
        Node found = nullptr;
        std::int32_t way;
        Node n = *t.root;
        for (int level = 0; n != nullptr && level < kHandleDepth; ++level)
            n = lookup_step<kind>(probe, n, t.links.children(n), found, way);
        return found;
    }
}

// From entry e of a recorded path, the deepest entry at or above it whose
// record a lookup of the bound key from the root reaches: the nearest
// entries above it that turn left and right each send the key their way.
// below_left gets the nearest record above it that the lookup passes on its
// left, a lower bound's answer until the descent finds a later one.
template <Lookup kind, class Probe>
Entry* rise(const Probe& probe, const Entry* base, Entry* e, Node& below_left) noexcept {
    bool held[2] = {false, false};  // the nearest turn of each side above e sends the key its way
    below_left = nullptr;
    for (Entry* p = e; p != base && !(held[0] && held[1]);) {
        --p;
        const Side turn = side_of(p->Direction);
        if (held[ix(turn)]) continue;  // a farther turn of a side the key already passed
        if (way_at<kind>(probe, p->Node) == p->Direction) {
            held[ix(turn)] = true;
            if (turn == Side::Left) below_left = p->Node;
        } else {
            e = p;  // the key parts from the path at p, or stops there
            held[0] = held[1] = false;
            below_left = nullptr;
        }
    }
    return e;
}

// The lanes of a group: each one's key, the record it stands on (null once
// it is done) and its answer so far.
template <class Key, std::size_t Lanes>
struct Group {
    const Key* key[Lanes];
    Node at[Lanes];
    Node found[Lanes];
    std::size_t size = 0;
};

// Takes every lane of g down to its answer, one level of each a round.
// With a recorder, the last lane keeps its way on the stack from the entry
// at top (which holds its start), never past last, and top ends at the
// entry where it stopped.
template <Lookup kind, class T, class Key, std::size_t Lanes>
void descend_group(const T& t, Group<Key, Lanes>& g, Entry** top) noexcept {
    const std::size_t recorder = top != nullptr ? g.size - 1 : Lanes;
    for (int level = 0; level < kHandleDepth; ++level) {
        bool live = false;
        for (std::size_t j = 0; j < g.size; ++j) {
            const Node n = g.at[j];
            if (n == nullptr) continue;
            std::int32_t way;
            Node next = lookup_step<kind>(t.order.bind(g.key[j]), n, t.links.children(n), g.found[j], way);
            if (j == recorder) {
                Entry*& e = *top;
                e->Direction = way;
                if (e == t.last)
                    next = nullptr;  // deeper than any tree: a damaged shape
                else if (next != nullptr)
                    (++e)->Node = next;
            }
            // The next round's miss starts now; null is never asked for
            // (a page walk at every leaf).
            prefetch(next != nullptr ? next : n);
            g.at[j] = next;
            live |= next != nullptr;
        }
        if (!live) return;
    }
}

// Writes as(answer) to out for each key of [first, last), a forward range,
// in order, and returns out past the last: each key's lookup from the
// root, kBatchLanes at a time when interleave says the tree is beyond the
// caches.
template <Lookup kind, class T, class It, class Out, class As>
Out lookup_many(const T& t, It first, It last, bool interleave, Out out, As as) {
    if (!interleave || *t.root == nullptr) {
        // The root read once: for all the compiler knows, a write through
        // out could change it, and each lookup would load it again first.
        Node root = *t.root;
        T from_root = t;
        from_root.root = &root;
        for (; first != last; ++first) *out++ = as(lookup_one<kind>(from_root, std::addressof(*first)));
        return out;
    }
    Group<std::remove_reference_t<decltype(*first)>, kBatchLanes> g;
    while (first != last) {
        for (g.size = 0; g.size < kBatchLanes && first != last; ++g.size, ++first) {
            g.key[g.size] = std::addressof(*first);
            g.at[g.size] = *t.root;
            g.found[g.size] = nullptr;
        }
        descend_group<kind>(t, g, nullptr);
        for (std::size_t j = 0; j < g.size; ++j) *out++ = as(g.found[j]);
    }
    return out;
}

// As lookup_many, for keys best given in ascending order: each group's
// lanes start where they part from the path of the group before's last
// key, on t's stack.  Without interleave the keys are looked up from the
// root as lookup_many does: in cached records a descent is cheaper than a
// climb, whose every step is a branch on a comparison.
template <Lookup kind, class T, class It, class Out, class As>
Out lookup_sorted_many(const T& t, It first, It last, bool interleave, Out out, As as) {
    if (!interleave || *t.root == nullptr) return lookup_many<kind>(t, first, last, false, out, as);
    using Key = std::remove_reference_t<decltype(*first)>;
    Group<Key, kBatchLanes> g;
    Entry* top = t.base;  // the finger's last entry
    top->Node = *t.root;
    while (first != last) {
        Entry* from = top;
        for (g.size = 0; g.size < kBatchLanes && first != last; ++g.size, ++first) {
            const Key* key = std::addressof(*first);
            Node below_left;
            from = rise<kind>(t.order.bind(key), t.base, from, below_left);
            g.key[g.size] = key;
            g.at[g.size] = from->Node;
            g.found[g.size] = kind == Lookup::Find ? nullptr : below_left;
        }
        // The last lane starts highest: its path replaces the finger from
        // there down, once every lane has left the old one.
        top = from;
        descend_group<kind>(t, g, &top);
        for (std::size_t j = 0; j < g.size; ++j) *out++ = as(g.found[j]);
    }
    return out;
}

}  // namespace avlpath::core

#endif
