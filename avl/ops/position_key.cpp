// Positioning by key.  What each path guarantees is what removal and the
// range operations rely on:
// - a node position: the record, Direction 0, with its path below it;
// - an empty place: a null entry above the last record of the descent,
//   whose Direction names the empty child where the key would go;
// - a gap (MakeLess, MakeEqualLess): the last record of the descent, whose
//   Direction names the empty child that separates the records before the
//   key (or up to it) from the rest; every entry below holds -1 or +1.
// - a split node (MakeBetween...): the record nearest the root inside the
//   range, whose subtree holds every record of the range.
#include "ops/position.hpp"

namespace avl {

namespace {

// Records the side taken at e, stores that child into the next entry and
// returns it.
Entry* step(Entry* e, const Children& below, int side) noexcept {
    e->Direction = side;
    e[1].Node = below.toward(side);
    return e + 1;
}

}  // namespace

Entry* make_equal(AVL_Handle* h, void* key, int run_end) noexcept {
    const Links L(h);
    const KeyOrder order(h);
    Entry* const last = stack_last(h);
    Entry* e = h->Stack;
    Entry* found = nullptr;
    e->Node = h->Root;
    while (e->Node != nullptr && e != last) {
        const Children below = L.children(e->Node);
        below.prefetch();
        int side = order(e->Node, key);
        if (side == 0) {
            found = e;
            if (run_end == 0) break;
            side = run_end;  // go on towards the run's end
        }
        e = step(e, below, side);
    }
    if (found == nullptr) return e;
    found->Direction = kPathEnd;
    return found;
}

Entry* make_gap(AVL_Handle* h, Entry* start, Node root, void* key, Side ties) noexcept {
    const Links L(h);
    const KeyOrder order(h);
    Entry* const last = stack_last(h);
    Entry* e = start;
    e->Node = root;
    if (root == nullptr) return e;
    // Invariant: e holds a record of the descent; the entries from start to
    // e hold the records above it with the sides taken.
    for (;;) {
        const Children below = L.children(e->Node);
        int side = order(e->Node, key);
        if (side == 0) side = -sign(ties);
        e->Direction = side;
        if (e == last) return e;  // deeper than any tree: a damaged shape
        const Node next = e[1].Node = below.toward(side);
        if (next == nullptr) return e;  // the null above marks the gap
        ++e;
    }
}

Entry* make_between(AVL_Handle* h, void* low, void* high, bool inclusive) noexcept {
    const Links L(h);
    const KeyOrder order(h);
    Entry* const last = stack_last(h);
    Entry* e = h->Stack;
    e->Node = h->Root;
    while (e->Node != nullptr && e != last) {
        const Children below = L.children(e->Node);
        const int from_low = order(e->Node, low);
        if (from_low == kGoRight || (!inclusive && from_low == 0)) {
            e = step(e, below, kGoRight);
            continue;
        }
        const int from_high = order(e->Node, high);
        if (from_high == kGoLeft || (!inclusive && from_high == 0)) {
            e = step(e, below, kGoLeft);
            continue;
        }
        break;
    }
    return e;
}

}  // namespace avl

using avl::Side;

extern "C" {

AVL_API AVL_StackEntry* AVL_CALL AVL_MakeKey(AVL_Handle* tree, void* key) { return avl::make_equal(tree, key, 0); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeFirstKey(AVL_Handle* tree, void* key) { return avl::make_equal(tree, key, avl::kGoLeft); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeLastKey(AVL_Handle* tree, void* key) { return avl::make_equal(tree, key, avl::kGoRight); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeLess(AVL_Handle* tree, void* key) { return avl::make_gap(tree, tree->Stack, tree->Root, key, Side::Right); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeEqualLess(AVL_Handle* tree, void* key) { return avl::make_gap(tree, tree->Stack, tree->Root, key, Side::Left); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeBetweenEqualEqual(AVL_Handle* tree, void* low, void* high) {
    return avl::make_between(tree, low, high, true);
}
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeBetweenGreaterLess(AVL_Handle* tree, void* low, void* high) {
    return avl::make_between(tree, low, high, false);
}

}  // extern "C"
