// The balancing core's internal C functions: rotations, the repair of any height
// difference, the retrace and unlinking, on the handle's links and stack.
#include "balance/balance.hpp"
#include "core/own_position.hpp"

namespace {

using avl::FuncCode;
using avl::Side;

// Rotates on a local copy, then stores the resulting subtree root through both pointers. The
// result is -1 when the subtree became one level lower, else 0; a rotation that cannot be made
// also gives 0 and leaves the old root in both.
std::int16_t rotate_named(AVL_Handle* tree, Side heavy, void** root, void** node) {
    avl::Node a = *node;
    const int change = avl::rotate(avl::handle_links(tree), heavy, a);
    *root = *node = a;
    return static_cast<std::int16_t>(change);
}

void* unlink_named(AVL_Handle* tree, Side toward, AVL_StackEntry* scratch, void** root, std::int16_t* change) {
    *change = 0;
    // Checked before the descent, which writes its path from scratch upwards. The side only
    // selects the function code to report; a refusal leaves *root alone and *change at 0.
    if (!avl::own_position(tree, scratch, toward == Side::Left ? FuncCode::UnlinkSubMin : FuncCode::UnlinkSubMax))
        return nullptr;
    int c = 0;
    // *root goes in by reference, so the subtree's new root lands directly in the caller's
    // variable.
    avl::Node extreme = avl::unlink_extreme(avl::handle_links(tree), toward, scratch, avl::stack_last(tree), *root, c);
    *change = static_cast<std::int16_t>(c);
    return extreme;
}

}  // namespace

// The side passed is the heavy one, opposite to the turn: with A at +2 and its right child B at
// +1, B becomes the root, both balances end at 0 and the result is -1.
std::int16_t AVL_RotateLeft(AVL_Handle* tree, void** root, void** node) { return rotate_named(tree, Side::Right, root, node); }
std::int16_t AVL_RotateRight(AVL_Handle* tree, void** root, void** node) { return rotate_named(tree, Side::Left, root, node); }

std::int16_t AVL_Rebalance(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, void** node) {
    // A refusal returns 0, like a repair that kept the height, but writes neither *root nor *node.
    if (!avl::own_position(tree, scratch, FuncCode::Rebalance)) return 0;
    avl::Node a = *node;
    const int change = avl::rebalance(avl::handle_links(tree), scratch, avl::stack_last(tree), a);
    *root = *node = a;
    return static_cast<std::int16_t>(change);
}

void AVL_RetracePfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* top, std::int16_t change) {
    // Both ends are checked, and their order too: the walk steps down from top until it equals
    // base, so a base above top would never be met.
    if (!avl::own_path(tree, base, top, FuncCode::RetracePath)) return;
    avl::retrace(avl::handle_links(tree), base, top, avl::stack_last(tree), change);
}

// Returns the height change of the subtree at entry, whose Node then holds the replacement, or
// null after a leaf. The links are passed by reference and may be altered on the way.
std::int16_t AVL_UnlinkPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* links) {
    if (!avl::own_position(tree, entry, FuncCode::UnlinkPath)) return 0;
    return static_cast<std::int16_t>(avl::unlink_path(avl::handle_links(tree), entry, entry, avl::stack_last(tree), *links));
}

void* AVL_UnlinkSubMin(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change) {
    return unlink_named(tree, Side::Left, scratch, root, change);
}

void* AVL_UnlinkSubMax(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change) {
    return unlink_named(tree, Side::Right, scratch, root, change);
}
