// Unlinking the record at a path entry: its in-order neighbour from the
// taller side (the successor when both are equal) takes its place, so no
// rotation is ever needed at the removed record's own position.  Only the
// saved link block is read, since the record may already be released.
#include "balance.hpp"

namespace avl {

Entry* descend_extreme(Links L, Side toward, Entry* scratch, Entry* last, Node root) noexcept {
    Entry* e = scratch;
    e->Node = root;
    for (Node next; e != last && (next = L.child(e->Node, toward)) != nullptr;) (++e)->Node = next;
    return e;
}

int climb_from_extreme(Links L, Side toward, Entry* scratch, Entry* e, int change) noexcept {
    const Side away = opposite(toward);
    // Invariant: the subtree held in e lost -change levels and hangs, still
    // unattached, below the record of the entry before it.
    for (; e != scratch; --e) {
        Entry& up = e[-1];
        L.set_child(up.Node, toward, e->Node);
        const int b = L.balance(up.Node) + sign(toward) * change;
        L.set_balance(up.Node, b);
        if (b == 1 || b == -1) return 0;
        if (b == 0) {
            if (change == 0) return 0;
        } else if (b == -2 * sign(toward)) {
            change = rotate(L, away, up.Node);
        }
    }
    return change;
}

Node unlink_extreme(Links L, Side toward, Entry* scratch, Entry* last, Node& root, int& change) noexcept {
    change = 0;
    if (root == nullptr) return nullptr;
    Entry* e = descend_extreme(L, toward, scratch, last, root);
    const Node extreme = e->Node;
    e->Node = L.child(extreme, opposite(toward));
    change = climb_from_extreme(L, toward, scratch, e, -1);
    root = scratch->Node;
    return extreme;
}

int unlink_path(Links L, Entry* entry, Entry* last, LinkCopy& links) noexcept {
    const int lean = links.Balance;
    if (lean < -1 || lean > 1) return 0;  // a damaged tree: leave it as it is
    // The side the replacement comes from: the taller one, right on a tie.
    const Side from = lean < 0 ? Side::Left : Side::Right;
    Node& near = child_of(links, from);
    Node& other = child_of(links, opposite(from));

    if (near == nullptr) {  // a leaf: nothing takes its place
        entry->Node = nullptr;
        return -1;
    }
    if (other == nullptr && lean != 0) {  // the only child is a leaf: lift it
        entry->Node = near;
        return -1;
    }
    // The way down to the replacement is recorded below entry; a damaged
    // shape that reaches the stack's end leaves no room, so it stays as it is.
    if (entry >= last) return 0;
    int change = 0;
    const Node replacement = unlink_extreme(L, opposite(from), entry + 1, last, near, change);
    links.Balance = static_cast<std::int16_t>(lean == 0 ? change : lean + sign(from) * change);
    L.restore(replacement, links);
    entry->Node = replacement;
    return lean == 0 ? 0 : change;
}

}  // namespace avl

std::int16_t AVL_UnlinkPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* links) {
    return static_cast<std::int16_t>(avl::unlink_path(avl::Links(tree), entry, avl::stack_last(tree), *links));
}

namespace {

void* unlink_named(AVL_Handle* tree, avl::Side toward, AVL_StackEntry* scratch, void** root, std::int16_t* change) {
    int c = 0;
    avl::Node extreme = avl::unlink_extreme(avl::Links(tree), toward, scratch, avl::stack_last(tree), *root, c);
    *change = static_cast<std::int16_t>(c);
    return extreme;
}

}  // namespace

void* AVL_UnlinkSubMin(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change) {
    return unlink_named(tree, avl::Side::Left, scratch, root, change);
}

void* AVL_UnlinkSubMax(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change) {
    return unlink_named(tree, avl::Side::Right, scratch, root, change);
}
