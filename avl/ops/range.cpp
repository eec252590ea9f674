// Extraction between and outside keys.  Everything inside the range lies in
// the subtree of the anchor, the first record on the search path inside it,
// so only that subtree is cut: its left subtree at the lower bound, its
// right subtree at the upper one.  The inside pieces become the anchor's
// children; the outside pieces are joined around a middle record and take
// the anchor's place, and the retrace repairs the path above it.
#include "ops/range.hpp"

namespace avl {

namespace {

/*          anchor                 inside:     anchor       outside:   middle
           /      \                            /    \                 /      \
     [lo | in]  [in | hi]     ->           in(L)   in(R)           lo        hi

   Returns the inside tree (take_inside) or the outside one; the other stays
   in the handle. */
Node cut_range(AVL_Handle* h, const Range& range, bool take_inside) noexcept {
    const Links L(h);
    Entry* const base = h->Stack;
    Entry* const last = stack_last(h);
    Entry* const e = range.anchor(h);
    const Node anchor = e->Node;
    if (anchor == nullptr) {  // nothing inside: the whole tree is outside
        if (take_inside) return nullptr;
        h->Root = nullptr;
        return base->Node;
    }

    LinkCopy outside = L.save(anchor);
    int outside_deficit[2] = {0, 0};
    int balance = outside.Balance;
    for (const Side s : {Side::Left, Side::Right}) {
        const Side in = opposite(s);  // the records after the lower bound, before the upper one
        const Cut cut = split_path(h, e, range.cut(h, e, L.child(anchor, s), s));
        L.set_child(anchor, s, cut.piece[ix(in)]);
        balance += sign(s) * cut.deficit[ix(in)];
        child_of(outside, s) = cut.piece[ix(s)];
        outside_deficit[ix(s)] = cut.deficit[ix(s)];
    }
    L.set_balance(anchor, balance);
    Node inside = anchor;
    rebalance(L, e, last, inside);
    if (!take_inside) h->Root = inside;

    const int change = join_path(h, e, outside, outside_deficit[0], outside_deficit[1]);
    retrace(L, base, e, last, change);
    if (!take_inside) return base->Node;
    h->Root = base->Node;
    return inside;
}

}  // namespace

}  // namespace avl

using avl::Bounds;

extern "C" {

AVL_API void* AVL_CALL AVL_GetBetweenKey(AVL_Handle* tree, void* key) { return avl::cut_range(tree, avl::key_range(key), true); }
AVL_API void* AVL_CALL AVL_GetBetweenEqualEqual(AVL_Handle* tree, void* low, void* high) {
    return avl::cut_range(tree, {{low, high}, Bounds::Closed}, true);
}
AVL_API void* AVL_CALL AVL_GetBetweenGreaterLess(AVL_Handle* tree, void* low, void* high) {
    return avl::cut_range(tree, {{low, high}, Bounds::Open}, true);
}
AVL_API void* AVL_CALL AVL_GetOutsideKey(AVL_Handle* tree, void* key) { return avl::cut_range(tree, avl::key_range(key), false); }
// The records up to low and from high on: outside the open range.
AVL_API void* AVL_CALL AVL_GetOutsideEqualEqual(AVL_Handle* tree, void* low, void* high) {
    return avl::cut_range(tree, {{low, high}, Bounds::Open}, false);
}
// The records before low and after high: outside the closed range.
AVL_API void* AVL_CALL AVL_GetOutsideLessGreater(AVL_Handle* tree, void* low, void* high) {
    return avl::cut_range(tree, {{low, high}, Bounds::Closed}, false);
}

}  // extern "C"
