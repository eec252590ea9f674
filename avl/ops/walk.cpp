// The C stepping functions: in-order both ways, pre-order and post-order both
// ways, and the single steps to a child or the parent.
#include "avlpath/core/walk.hpp"
#include "core/c_tree.hpp"
#include "core/own_position.hpp"

namespace {

using avl::c_tree;
using avl::FuncCode;
using avl::Side;
using avl::Walk;

// A step in one of the six orders; null asks for the first position.
AVL_StackEntry* step(AVL_Handle* h, AVL_StackEntry* p, Walk w, FuncCode f) noexcept {
    if (p != nullptr && !avl::own_position(h, p, f)) return nullptr;
    return walk(c_tree(h), p, w);
}

AVL_StackEntry* to_child(AVL_Handle* h, AVL_StackEntry* p, Side s, FuncCode f) noexcept {
    if (!avl::own_position(h, p, f)) return nullptr;
    return avl::walk_child(c_tree(h), p, s);
}

}  // namespace

extern "C" {

AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccInorder(AVL_Handle* tree, AVL_StackEntry* p) { return step(tree, p, Walk::SuccInorder, FuncCode::WalkSuccInorder); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredInorder(AVL_Handle* tree, AVL_StackEntry* p) { return step(tree, p, Walk::PredInorder, FuncCode::WalkPredInorder); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPreorder(AVL_Handle* tree, AVL_StackEntry* p) { return step(tree, p, Walk::SuccPreorder, FuncCode::WalkSucc); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPreorder(AVL_Handle* tree, AVL_StackEntry* p) { return step(tree, p, Walk::PredPreorder, FuncCode::WalkPredPreorder); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPostorder(AVL_Handle* tree, AVL_StackEntry* p) { return step(tree, p, Walk::SuccPostorder, FuncCode::WalkSucc); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPostorder(AVL_Handle* tree, AVL_StackEntry* p) { return step(tree, p, Walk::PredPostorder, FuncCode::WalkPredPostorder); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkLeft(AVL_Handle* tree, AVL_StackEntry* p) { return to_child(tree, p, Side::Left, FuncCode::WalkLeft); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkRight(AVL_Handle* tree, AVL_StackEntry* p) { return to_child(tree, p, Side::Right, FuncCode::WalkRight); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkUp(AVL_Handle* tree, AVL_StackEntry* p) {
    if (!avl::own_position(tree, p, FuncCode::WalkUp)) return nullptr;
    return avl::walk_up(c_tree(tree), p);
}

}  // extern "C"
