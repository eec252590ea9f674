// The descents the families share, each written once: down one side to a
// subtree's extreme, kept on the path stack or not, and by key to the
// nearest record on one side of it (a bound or a neighbour), with its way
// recorded or not.  Every descent stays within the deepest path a handle's
// stack can hold, so a damaged shape (a cycle) cannot keep it going.
#ifndef AVLPATH_CORE_DESCEND_HPP
#define AVLPATH_CORE_DESCEND_HPP

#include "avlpath/core/order.hpp"
#include "avlpath/core/path.hpp"

namespace avlpath::core {

// The last record on side toward (Left: the minimum) of the subtree at n,
// a record.
template <class LP>
Node extreme_below(const LP L, Node n, Side toward) noexcept {
    for (int level = 0; level < kHandleDepth; ++level) {
        const Node next = L.child(n, toward);
        if (next == nullptr) break;
        n = next;
    }
    return n;
}

// From the record in e, records the way down the links on side toward to
// the last record there, never past last, and returns that record's entry.
// As a position (record_extreme) that entry gets Direction 0; else its
// Direction is left to the caller.
template <bool AsPosition = false, class LP>
Entry* descend_extreme(const LP L, Side toward, Entry* e, Entry* last) noexcept {
    for (Node next; e != last && (next = L.child(e->Node, toward)) != nullptr; ++e) {
        e->Direction = sign(toward);
        e[1].Node = next;
    }
    if constexpr (AsPosition) e->Direction = kPathEnd;
    return e;
}

template <class LP>
Entry* record_extreme(const LP L, Side toward, Entry* e, Entry* last) noexcept {
    return descend_extreme<true>(L, toward, e, last);
}

// Where a descent towards the nearest record on side toward of a key counts
// the records equal to it: on side toward (a bound that includes them), on
// the other side (one that excludes them), or, for the first one met, on
// the other side with every record below it on side toward, so that the
// descent ends at that record's in-order neighbour.
enum class Equals { Toward, Away, Neighbour };

// How a descent keeps its way.  Unrecorded keeps only the record it stands
// on; Recorded keeps the path on the stack from the entry holding the root
// on (the side taken in each entry, the child in the next), never past last.
struct Unrecorded {
    using Mark = Node;
    Node n;
    int level = 0;
    bool more() const noexcept { return n != nullptr && level < kHandleDepth; }
    Node node() const noexcept { return n; }
    Mark mark() const noexcept { return n; }
    void go(std::int32_t, Node next) noexcept {
        n = next;
        ++level;
    }
};

struct Recorded {
    using Mark = Entry*;
    Entry* e;
    Entry* last;
    bool more() const noexcept { return e->Node != nullptr && e != last; }
    Node node() const noexcept { return e->Node; }
    Mark mark() const noexcept { return e; }
    void go(std::int32_t side, Node next) noexcept {
        e->Direction = side;
        e[1].Node = next;
        ++e;
    }
};

// What a descent towards a side found: the last place it passed whose
// record lies on side toward of the key (nothing: a null mark), and
// whether it met an equal record.
template <class Mark>
struct Nearest {
    Mark found;
    bool equal;
};

// The descent by key towards the nearest record on side toward of it; the
// nearest such record on the way is the last one the descent passes.
template <class T, class K, class Way>
Nearest<typename Way::Mark> descend_toward(const T& t, const K& key, Side toward, Equals equals, Way way) noexcept {
    const auto probe = t.order.bind(key);
    // The step at a record on side toward of the key, which makes it the
    // nearest one so far.
    const std::int32_t past = -sign(toward);
    Nearest<typename Way::Mark> r{typename Way::Mark{}, false};
    while (way.more()) {
        const Node n = way.node();
        const Children below = t.links.children(n);
        std::int32_t side = r.equal && equals == Equals::Neighbour ? past : probe(n);
        if (side == 0) {
            side = equals == Equals::Toward ? past : -past;
            r.equal = true;
        }
        if (side == past) r.found = way.mark();
        way.go(side, below.toward(side));
    }
    return r;
}

}  // namespace avlpath::core

#endif
