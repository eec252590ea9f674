// Single and double rotations, written once for a heavy side.  The balance
// updates are relative (k - 2, k - 3, ...), so they stay right for any
// height difference k, which the repair of large differences relies on.
#include "balance.hpp"

namespace avl {

/* Drawn for heavy == Right; s = sign(heavy) folds the mirror case into the
   same lines.

        A                  B              A                     C
       / \                / \            / \                  /   \
      x   B      ->      A   z          x   B      ->        A     B
         / \            / \                / \              / \   / \
        y   z          x   y              C   z            x  c1 c2  z
                                         / \
     single: B not heavy towards A      c1  c2     double: B heavy towards A
 */
int rotate(Links L, Side heavy, Node& root) noexcept {
    const Side light = opposite(heavy);
    const int s = sign(heavy);
    const Node a = root;
    const Node b = L.child(a, heavy);
    if (b == nullptr) return 0;  // a balance that lies about an empty side
    const int k = s * L.balance(a);  // 2 or more
    const int kb = s * L.balance(b);

    if (kb == 0 || kb == 1) {
        L.set_child(a, heavy, L.child(b, light));
        L.set_child(b, light, a);
        L.set_balance(a, s * (k - 1 - kb));
        L.set_balance(b, s * (kb - 1));
        root = b;
        return kb == 1 ? -1 : 0;
    }
    if (kb != -1) return 0;

    const Node c = L.child(b, light);
    if (c == nullptr) return 0;
    const int kc = s * L.balance(c);
    L.set_child(a, heavy, L.child(c, light));
    L.set_child(b, light, L.child(c, heavy));
    L.set_child(c, heavy, b);
    L.set_child(c, light, a);
    const int ka = kc == 1 ? k - 3 : k - 2;
    L.set_balance(a, s * ka);
    L.set_balance(b, kc == -1 ? s : 0);
    // C keeps its balance where A is still at least as high on C's old side.
    if (kc == -1 || (kc == 1 && ka < 0)) L.set_balance(c, 0);
    root = c;
    return -1;
}

}  // namespace avl

namespace {

std::int16_t rotate_named(AVL_Handle* tree, avl::Side heavy, void** root, void** node) {
    avl::Node a = *node;
    const int change = avl::rotate(avl::Links(tree), heavy, a);
    *root = *node = a;
    return static_cast<std::int16_t>(change);
}

}  // namespace

std::int16_t AVL_RotateLeft(AVL_Handle* tree, void** root, void** node) {
    return rotate_named(tree, avl::Side::Right, root, node);
}

std::int16_t AVL_RotateRight(AVL_Handle* tree, void** root, void** node) {
    return rotate_named(tree, avl::Side::Left, root, node);
}
