// Traversal by stepping.  A walk's whole state is the path on the stack: the
// entries below a position say in which subtree of each ancestor the current
// place lies, so a walk may start from any position a positioning made, and
// each step costs at most a climb and a descent of the path.
//
// In-order steps read only the entries below the position.  The post-order
// steps and the backward pre-order step run one state machine over the
// entries, whose Direction then also says what is done at that record:
// kFresh just pushed, -1 / +1 its left / right subtree entered, 0 visited
// (the last three are the path's own values, so the machine can go on from
// any position).  Walking
// pre-order backwards is post-order of the mirrored tree, and post-order
// backwards is pre-order mirrored, so the three differ only in the order of
// their three events at each record.
#ifndef AVLPATH_CORE_WALK_HPP
#define AVLPATH_CORE_WALK_HPP

#include "avlpath/core/position.hpp"

namespace avlpath::core {

// Pushed by this step, nothing done at its record yet: a state of its own,
// neither a side nor the sentinel.  No returned position holds it.
constexpr std::int32_t kFresh = 2;

// The end of every walk: the base entry holding null.
template <class T>
Entry* walk_end(const T& t) noexcept {
    t.base->Node = nullptr;
    return t.base;
}

// Stores n with Direction dir into the entry after e, if the stack has room.
template <class T>
Entry* push(const T& t, Entry* e, Node n, std::int32_t dir) noexcept {
    if (e == t.last) return nullptr;
    e[1] = Entry{n, dir};
    return e + 1;
}

// From the root, down to the first record of post-order (toward Left) or
// the last of pre-order (toward Right): the child on side toward where there
// is one, else the other, until a record without children.
template <class T>
Entry* make_deepest(const T& t, Side toward) noexcept {
    const auto L = t.links;
    Entry* e = t.base;
    e->Node = *t.root;
    if (e->Node == nullptr) {
        e->Direction = kPathEnd;
        return e;
    }
    for (;;) {
        Side go = toward;
        Node next = L.child(e->Node, go);
        if (next == nullptr) next = L.child(e->Node, go = opposite(toward));
        if (next == nullptr || e == t.last) break;
        e->Direction = sign(go);
        e[1].Node = next;
        ++e;
    }
    e->Direction = kPathEnd;
    return e;
}

template <class T>
Entry* walk_inorder(const T& t, Entry* p, Side toward) noexcept {
    if (p == nullptr) return make_extreme(t, opposite(toward));
    const auto L = t.links;
    if (p->Node != nullptr) {
        const Node next = L.child(p->Node, toward);
        if (next != nullptr && p != t.last) {
            p->Direction = sign(toward);
            p[1].Node = next;
            return record_extreme(L, opposite(toward), p + 1, t.last);
        }
    }
    // The nearest ancestor whose subtree on the far side holds the place.
    for (Entry* e = p; e > t.base;) {
        --e;
        if (e->Direction == sign(opposite(toward))) {
            e->Direction = kPathEnd;
            return e;
        }
    }
    return walk_end(t);
}

template <class T>
Entry* walk_succ_preorder(const T& t, Entry* p) noexcept {
    if (p == nullptr) return make_root(t);
    if (p->Node == nullptr) {
        t.report(FuncCode::WalkSucc, ErrCode::OutsidePath);
        return nullptr;
    }
    const auto L = t.links;
    for (Side s : {Side::Left, Side::Right}) {
        if (const Node c = L.child(p->Node, s); c != nullptr) {
            if (Entry* next = push(t, p, c, kPathEnd)) {
                p->Direction = sign(s);
                return next;
            }
        }
    }
    // The nearest ancestor whose left subtree holds the place and which has
    // a right subtree still to visit.
    for (Entry* e = p; e > t.base;) {
        --e;
        if (e->Direction != kGoLeft) continue;
        if (const Node right = L.child(e->Node, Side::Right); right != nullptr) {
            e->Direction = kGoRight;
            e[1] = Entry{right, kPathEnd};
            return e + 1;
        }
    }
    return walk_end(t);
}

// The three events at a record, in the order a walk makes them.
enum class Event { Visit, Left, Right };
struct WalkOrder {
    Event events[3];
    FuncCode code;
};

constexpr WalkOrder kSuccPostorder{{Event::Left, Event::Right, Event::Visit}, FuncCode::WalkSucc};
constexpr WalkOrder kPredPreorder{{Event::Right, Event::Left, Event::Visit}, FuncCode::WalkPredPreorder};
constexpr WalkOrder kPredPostorder{{Event::Visit, Event::Right, Event::Left}, FuncCode::WalkPredPostorder};

// The Direction that records an event as done.
constexpr std::int32_t done(Event ev) noexcept {
    return ev == Event::Visit ? kPathEnd : ev == Event::Left ? kGoLeft : kGoRight;
}

// How many of the order's events an entry's Direction says are done.
inline int events_done(const WalkOrder& order, std::int32_t dir) noexcept {
    if (dir == kFresh) return 0;
    for (int i = 0; i < 3; ++i)
        if (done(order.events[i]) == dir) return i + 1;
    return 3;  // not a walk state: treat the record as finished
}

template <class T>
Entry* walk_machine(const T& t, Entry* p, const WalkOrder& order) noexcept {
    Entry* const base = t.base;
    if (p < base) {
        t.report(order.code, ErrCode::OutsidePath);
        return nullptr;
    }
    const auto L = t.links;
    Entry* e = p;
    // Invariant: the entries below e are ancestors whose Direction says which
    // of their events are done; e is the place the walk stands on.
    for (;;) {
        if (e->Node == nullptr) {
            if (e == base) {
                t.report(order.code, ErrCode::OutsidePath);
                return nullptr;
            }
            --e;
            continue;
        }
        const int n = events_done(order, e->Direction);
        if (n == 3) {
            if (e == base) return walk_end(t);
            --e;
            continue;
        }
        const Event ev = order.events[n];
        e->Direction = done(ev);
        if (ev == Event::Visit) return e;
        const Side s = ev == Event::Left ? Side::Left : Side::Right;
        if (Entry* pushed = push(t, e, L.child(e->Node, s), kFresh)) e = pushed;
    }
}

template <class T>
Entry* walk_child(const T& t, Entry* p, Side s) noexcept {
    if (p->Node == nullptr) return nullptr;
    Entry* next = push(t, p, t.links.child(p->Node, s), kPathEnd);
    if (next != nullptr) p->Direction = sign(s);
    return next;
}

template <class T>
Entry* walk_up(const T& t, Entry* p) noexcept {
    if (p == t.base) return walk_end(t);
    p[-1].Direction = kPathEnd;
    return p - 1;
}

// The six stepping orders, each from a position to the next record in that
// order, or from null to the first.
enum class Walk { SuccInorder, PredInorder, SuccPreorder, PredPreorder, SuccPostorder, PredPostorder };

template <class T>
Entry* walk(const T& t, Entry* p, Walk w) noexcept {
    switch (w) {
        case Walk::SuccInorder: return walk_inorder(t, p, Side::Right);
        case Walk::PredInorder: return walk_inorder(t, p, Side::Left);
        case Walk::SuccPreorder: return walk_succ_preorder(t, p);
        case Walk::PredPreorder: return p ? walk_machine(t, p, kPredPreorder) : make_deepest(t, Side::Right);
        case Walk::SuccPostorder: return p ? walk_machine(t, p, kSuccPostorder) : make_deepest(t, Side::Left);
        case Walk::PredPostorder: return p ? walk_machine(t, p, kPredPostorder) : make_root(t);
    }
    return nullptr;
}

// Every record's summary from its children's, children first: for a tree
// whose summaries are not known, such as one built by other code.
template <class T>
inline void refresh_all(const T& t) noexcept {
    constexpr Walk post = Walk::SuccPostorder;
    for (Entry* e = walk(t, nullptr, post); e->Node != nullptr; e = walk(t, e, post)) t.links.refresh(e->Node);
}

}  // namespace avlpath::core

#endif
