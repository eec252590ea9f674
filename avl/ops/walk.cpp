// Traversal by stepping.  A walk's whole state is the path on the stack: the
// entries below a position say in which subtree of each ancestor the current
// place lies, so a walk may start from any position a positioning made, and
// each step costs at most a climb and a descent of the path.
//
// In-order steps read only the entries below the position.  The post-order
// steps and the backward pre-order step run one state machine over the
// entries, whose Direction then also says what is done at that record: -2
// just pushed, -1 / +1 its left / right subtree entered, 0 visited.  Walking
// pre-order backwards is post-order of the mirrored tree, and post-order
// backwards is pre-order mirrored, so the three differ only in the order of
// their three events at each record.
#include "diag/report.hpp"
#include "ops/position.hpp"

namespace avl {

namespace {

constexpr std::int32_t kFresh = -2;  // pushed by this step, subtree not entered yet

// The end of every walk: the base entry holding null.
Entry* walk_end(AVL_Handle* h) noexcept {
    h->Stack->Node = nullptr;
    return h->Stack;
}

// Stores n with Direction dir into the entry after e, if the stack has room.
Entry* push(AVL_Handle* h, Entry* e, Node n, std::int32_t dir) noexcept {
    if (e == stack_last(h)) return nullptr;
    e[1] = Entry{n, dir};
    return e + 1;
}

// From the root, down to the first record of post-order (toward Left) or
// the last of pre-order (toward Right): the child on side toward where there
// is one, else the other, until a record without children.
Entry* make_deepest(AVL_Handle* h, Side toward) noexcept {
    const Links L(h);
    Entry* e = h->Stack;
    e->Node = h->Root;
    if (e->Node == nullptr) {
        e->Direction = kPathEnd;
        return e;
    }
    for (;;) {
        Side go = toward;
        Node next = L.child(e->Node, go);
        if (next == nullptr) next = L.child(e->Node, go = opposite(toward));
        if (next == nullptr || e == stack_last(h)) break;
        e->Direction = sign(go);
        e[1].Node = next;
        ++e;
    }
    e->Direction = kPathEnd;
    return e;
}

}  // namespace

Entry* walk_inorder(AVL_Handle* h, Entry* p, Side toward) noexcept {
    if (p == nullptr) return make_extreme(h, opposite(toward));
    const Links L(h);
    if (p->Node != nullptr) {
        const Node next = L.child(p->Node, toward);
        if (next != nullptr && p != stack_last(h)) {
            p->Direction = sign(toward);
            p[1].Node = next;
            return record_extreme(L, opposite(toward), p + 1, stack_last(h));
        }
    }
    // The nearest ancestor whose subtree on the far side holds the place.
    for (Entry* e = p; e > h->Stack;) {
        --e;
        if (e->Direction == sign(opposite(toward))) {
            e->Direction = kPathEnd;
            return e;
        }
    }
    return walk_end(h);
}

Entry* walk_succ_preorder(AVL_Handle* h, Entry* p) noexcept {
    if (p == nullptr) return make_root(h);
    if (p->Node == nullptr) {
        report(h, FuncCode::WalkSucc, ErrCode::OutsidePath);
        return nullptr;
    }
    const Links L(h);
    for (Side s : {Side::Left, Side::Right}) {
        if (const Node c = L.child(p->Node, s); c != nullptr) {
            if (Entry* next = push(h, p, c, kPathEnd)) {
                p->Direction = sign(s);
                return next;
            }
        }
    }
    // The nearest ancestor whose left subtree holds the place and which has
    // a right subtree still to visit.
    for (Entry* e = p; e > h->Stack;) {
        --e;
        if (e->Direction != kGoLeft) continue;
        if (const Node right = L.child(e->Node, Side::Right); right != nullptr) {
            e->Direction = kGoRight;
            e[1] = Entry{right, kPathEnd};
            return e + 1;
        }
    }
    return walk_end(h);
}

// The three events at a record, in the order a walk makes them.
enum class Event { Visit, Left, Right };
struct Order {
    Event events[3];
    FuncCode code;
};

constexpr Order kSuccPostorder{{Event::Left, Event::Right, Event::Visit}, FuncCode::WalkSucc};
constexpr Order kPredPreorder{{Event::Right, Event::Left, Event::Visit}, FuncCode::WalkPredPreorder};
constexpr Order kPredPostorder{{Event::Visit, Event::Right, Event::Left}, FuncCode::WalkPredPostorder};

namespace {

// The Direction that records an event as done.
constexpr std::int32_t done(Event ev) noexcept {
    return ev == Event::Visit ? kPathEnd : ev == Event::Left ? kGoLeft : kGoRight;
}

// How many of the order's events an entry's Direction says are done.
int events_done(const Order& order, std::int32_t dir) noexcept {
    if (dir == kFresh) return 0;
    for (int i = 0; i < 3; ++i)
        if (done(order.events[i]) == dir) return i + 1;
    return 3;  // not a walk state: treat the record as finished
}

}  // namespace

Entry* walk_machine(AVL_Handle* h, Entry* p, const Order& order) noexcept {
    Entry* const base = h->Stack;
    if (p < base) {
        report(h, order.code, ErrCode::OutsidePath);
        return nullptr;
    }
    const Links L(h);
    Entry* e = p;
    // Invariant: the entries below e are ancestors whose Direction says which
    // of their events are done; e is the place the walk stands on.
    for (;;) {
        if (e->Node == nullptr) {
            if (e == base) {
                report(h, order.code, ErrCode::OutsidePath);
                return nullptr;
            }
            --e;
            continue;
        }
        const int n = events_done(order, e->Direction);
        if (n == 3) {
            if (e == base) return walk_end(h);
            --e;
            continue;
        }
        const Event ev = order.events[n];
        e->Direction = done(ev);
        if (ev == Event::Visit) return e;
        const Side s = ev == Event::Left ? Side::Left : Side::Right;
        if (Entry* pushed = push(h, e, L.child(e->Node, s), kFresh)) e = pushed;
    }
}

Entry* walk_child(AVL_Handle* h, Entry* p, Side s) noexcept {
    if (p->Node == nullptr) return nullptr;
    Entry* next = push(h, p, Links(h).child(p->Node, s), kPathEnd);
    if (next != nullptr) p->Direction = sign(s);
    return next;
}

Entry* walk_up(AVL_Handle* h, Entry* p) noexcept {
    if (p == h->Stack) return walk_end(h);
    p[-1].Direction = kPathEnd;
    return p - 1;
}

}  // namespace avl

using avl::Side;

extern "C" {

AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccInorder(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_inorder(tree, p, Side::Right); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredInorder(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_inorder(tree, p, Side::Left); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPreorder(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_succ_preorder(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPreorder(AVL_Handle* tree, AVL_StackEntry* p) {
    return p ? avl::walk_machine(tree, p, avl::kPredPreorder) : avl::make_deepest(tree, Side::Right);
}
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPostorder(AVL_Handle* tree, AVL_StackEntry* p) {
    return p ? avl::walk_machine(tree, p, avl::kSuccPostorder) : avl::make_deepest(tree, Side::Left);
}
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPostorder(AVL_Handle* tree, AVL_StackEntry* p) {
    return p ? avl::walk_machine(tree, p, avl::kPredPostorder) : avl::make_root(tree);
}
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkLeft(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_child(tree, p, Side::Left); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkRight(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_child(tree, p, Side::Right); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkUp(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_up(tree, p); }

}  // extern "C"
