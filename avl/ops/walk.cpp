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

// A step in one of the six orders; null asks for the first position.  Each
// row is its own instantiation, so that the order's step compiles as it
// would called straight.
template <Walk W, FuncCode F>
AVL_StackEntry* step(AVL_Handle* h, AVL_StackEntry* p) noexcept {
    if (p != nullptr && !avl::own_position(h, p, F)) return nullptr;
    return walk(c_tree(h), p, W);
}

template <Side S, FuncCode F>
AVL_StackEntry* to_child(AVL_Handle* h, AVL_StackEntry* p) noexcept {
    if (!avl::own_position(h, p, F)) return nullptr;
    return avl::walk_child(c_tree(h), p, S);
}

}  // namespace

extern "C" {

AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccInorder(AVL_Handle* tree, AVL_StackEntry* p) { return step<Walk::SuccInorder, FuncCode::WalkSuccInorder>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredInorder(AVL_Handle* tree, AVL_StackEntry* p) { return step<Walk::PredInorder, FuncCode::WalkPredInorder>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPreorder(AVL_Handle* tree, AVL_StackEntry* p) { return step<Walk::SuccPreorder, FuncCode::WalkSucc>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPreorder(AVL_Handle* tree, AVL_StackEntry* p) { return step<Walk::PredPreorder, FuncCode::WalkPredPreorder>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPostorder(AVL_Handle* tree, AVL_StackEntry* p) { return step<Walk::SuccPostorder, FuncCode::WalkSucc>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPostorder(AVL_Handle* tree, AVL_StackEntry* p) { return step<Walk::PredPostorder, FuncCode::WalkPredPostorder>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkLeft(AVL_Handle* tree, AVL_StackEntry* p) { return to_child<Side::Left, FuncCode::WalkLeft>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkRight(AVL_Handle* tree, AVL_StackEntry* p) { return to_child<Side::Right, FuncCode::WalkRight>(tree, p); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkUp(AVL_Handle* tree, AVL_StackEntry* p) {
    if (!avl::own_position(tree, p, FuncCode::WalkUp)) return nullptr;
    return avl::walk_up(c_tree(tree), p);
}

}  // extern "C"
