// Joining two trees whose records do not interleave: the handle's last (or
// first) record stands between them, with the two trees as its subtrees,
// and the repair of any height difference balances the result.  No key is
// compared; the caller vouches for the order.
#include "diag/measure.hpp"
#include "ops/position.hpp"

namespace avl {

namespace {

// Joins the tree at other onto side toward of the handle's tree (Right: its
// records follow the handle's).
void concat(AVL_Handle* h, Node other, Side toward) noexcept {
    if (other == nullptr) return;
    if (h->Root == nullptr) {  // no middle record to take: other becomes the tree
        h->Root = other;
        return;
    }
    const Links L(h);
    Entry* const last = stack_last(h);
    const int other_height = max_depth(L, other);
    int change = 0;
    const Node middle = unlink_extreme(L, toward, h->Stack, last, h->Root, change);
    const int rest_height = max_depth(L, h->Root);
    L.set_child(middle, toward, other);
    L.set_child(middle, opposite(toward), h->Root);
    L.set_balance(middle, sign(toward) * (other_height - rest_height));
    Node root = middle;
    rebalance(L, h->Stack, last, root);
    h->Root = root;
}

}  // namespace

}  // namespace avl

using avl::Side;

extern "C" {

AVL_API void AVL_CALL AVL_ConcatLess(AVL_Handle* tree, void* other) { avl::concat(tree, other, Side::Right); }
AVL_API void AVL_CALL AVL_ConcatGreater(AVL_Handle* tree, void* other) { avl::concat(tree, other, Side::Left); }

}  // extern "C"
