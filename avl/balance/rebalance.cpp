// Repair of a record whose subtrees differ in height by any amount, as joins
// and range cuts leave them.  Rotating at the record moves its light side one
// level down; repeating that until the record is balanced pushes it down the
// heavy side.  Each rotation leaves a subtree whose height is known relative
// to what its parent's balance assumed, so a climb over the recorded roots
// fixes the balances (rotating once more where a level ends up two short).
#include "balance.hpp"

namespace avl {

int rebalance(Links L, Entry* scratch, Entry* last, Node& root) noexcept {
    const int k = L.balance(root);
    const Side heavy = k > 0 ? Side::Right : Side::Left;
    if (k >= -1 && k <= 1) return 0;
    if (k == 2 || k == -2 || scratch > last) return rotate(L, heavy, root);
    const Side light = opposite(heavy);
    const int s = sign(heavy);
    const Node x = root;

    // Descent: each rotation hangs x one level lower, below the new root it
    // records in the next scratch entry with its height change.  A rotation
    // that cannot be made (a damaged tree whose balances lie) ends it.
    Entry* w = scratch;
    do {
        Node top = x;
        const int change = rotate(L, heavy, top);
        if (top == x) break;
        w->Direction = change;
        w->Node = top;
        ++w;
    } while (w <= last && s * L.balance(x) > 1);
    if (w == scratch) return 0;

    // Climb: c is how much lower the subtree below the current root is than
    // its balance assumed; it is 0 or -1 whenever a level is entered.
    --w;
    int c = w->Direction;
    Node child = w->Node;
    while (w != scratch) {
        --w;
        Node parent = w->Node;
        L.set_child(parent, light, child);
        if (c == -1) {
            L.set_balance(parent, L.balance(parent) + s);
            const int lean = s * L.balance(parent);
            if (lean == 0)
                c = w->Direction - 1;
            else if (lean == 1)
                c = w->Direction;
            else
                c = rotate(L, heavy, parent) + w->Direction;
        } else {
            c = w->Direction;
        }
        child = parent;
    }
    root = child;
    return c;
}

}  // namespace avl

std::int16_t AVL_Rebalance(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, void** node) {
    avl::Node a = *node;
    const int change = avl::rebalance(avl::Links(tree), scratch, avl::stack_last(tree), a);
    *root = *node = a;
    return static_cast<std::int16_t>(change);
}
