// The retrace: after the subtree at the top of a recorded path changed
// height, walk the path back to the base, re-attaching each level's subtree
// (whose root a rotation below may have replaced) and adjusting balances
// until the change dies out.
#include "balance.hpp"

namespace avl {

namespace {

// Re-attaches child below the parent on its recorded side and moves the
// parent's balance by c levels of change on that side; returns the balance.
// An entry without a side is neither re-attached nor adjusted.
int carry(Links L, const Entry& parent, Node child, int c) noexcept {
    int b = L.balance(parent.Node);
    if (is_step(parent.Direction)) {
        L.set_child(parent.Node, side_of(parent.Direction), child);
        b += parent.Direction * c;  // the direction is the side's sign
        L.set_balance(parent.Node, b);
    }
    return b;
}

// A parent leaning two levels to one side is rotated in place, so the new
// subtree root lands in its entry for the next level to re-attach.
int rotate_at(Links L, Entry& parent, int b) noexcept {
    return rotate(L, b > 0 ? Side::Right : Side::Left, parent.Node);
}

// Growth by one level: invariant, the subtree at cur grew by c (1, or 0 after
// a rotation whose new root still needs re-attaching).
void grow(Links L, Entry* base, Entry* cur) noexcept {
    int c = 1;
    for (; cur != base; --cur) {
        Entry& parent = cur[-1];
        const int b = carry(L, parent, cur->Node, c);
        if (b == 0) return;
        if (b == 1 || b == -1) {
            if (c == 0) return;
        } else if (b == 2 || b == -2) {
            c += rotate_at(L, parent, b);
        }
    }
}

// Shrink by one level: invariant, the subtree at cur lost c levels (1, or 0
// after a rotation that kept the height).
void shrink(Links L, Entry* base, Entry* cur) noexcept {
    int c = -1;
    for (; cur != base; --cur) {
        Entry& parent = cur[-1];
        const int b = carry(L, parent, cur->Node, c);
        if (b == 1 || b == -1) return;
        if (b == 0) {
            if (c == 0) return;
        } else if (b == 2 || b == -2) {
            c = rotate_at(L, parent, b);
        }
    }
}

// Shrink by several levels: each parent may end up any number of levels out
// of balance, so each is repaired by the full rebalance, using its own entry
// and those above as scratch (the walk only reads entries below).
void shrink_levels(Links L, Entry* base, Entry* cur, Entry* last, int c) noexcept {
    for (; cur != base; --cur) {
        Entry& parent = cur[-1];
        reattach(L, parent, cur->Node);
        if (c == 0) return;
        if (!is_step(parent.Direction)) continue;
        const int path = sign(side_of(parent.Direction));
        const int old = L.balance(parent.Node);
        L.set_balance(parent.Node, old + path * c);
        // The parent itself is one level lower when the shrinking side was
        // its taller one.
        c = rebalance(L, &parent, last, parent.Node) - (old * path > 0 ? 1 : 0);
    }
}

}  // namespace

void retrace(Links L, Entry* base, Entry* top, Entry* last, int change) noexcept {
    if (change > 0)
        grow(L, base, top);
    else if (change == 0) {
        if (top != base) reattach(L, top[-1], top->Node);
    } else if (change == -1)
        shrink(L, base, top);
    else
        shrink_levels(L, base, top, last, change);
}

}  // namespace avl

void AVL_RetracePfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* top, std::int16_t change) {
    avl::retrace(avl::Links(tree), base, top, avl::stack_last(tree), change);
}
