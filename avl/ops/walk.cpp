// The C stepping functions: in-order both ways, pre-order and post-order both
// ways, and the single steps to a child or the parent.
#include "avlpath/core/walk.hpp"
#include "core/c_tree.hpp"

using avl::c_tree;
using avl::Side;
using avl::Walk;

extern "C" {

// A null p starts the walk, and the returned entry is passed back in for the next step. The walk
// is over when the result is null or its Node is.
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccInorder(AVL_Handle* tree, AVL_StackEntry* p) { return walk(c_tree(tree), p, Walk::SuccInorder); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredInorder(AVL_Handle* tree, AVL_StackEntry* p) { return walk(c_tree(tree), p, Walk::PredInorder); }
// With root 5 over 3 and 8 the order is 5, 3, 8, and the Pred form runs it backwards.
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPreorder(AVL_Handle* tree, AVL_StackEntry* p) { return walk(c_tree(tree), p, Walk::SuccPreorder); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPreorder(AVL_Handle* tree, AVL_StackEntry* p) { return walk(c_tree(tree), p, Walk::PredPreorder); }
// Children come before their parent: 3, 8, 5 for that tree.
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkSuccPostorder(AVL_Handle* tree, AVL_StackEntry* p) { return walk(c_tree(tree), p, Walk::SuccPostorder); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkPredPostorder(AVL_Handle* tree, AVL_StackEntry* p) { return walk(c_tree(tree), p, Walk::PredPostorder); }
// A step along one link, not to the in-order neighbour: if 3 has a right child 4, going left from
// 5 reaches 3, not 4.
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkLeft(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_child(c_tree(tree), p, Side::Left); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkRight(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_child(c_tree(tree), p, Side::Right); }
AVL_API AVL_StackEntry* AVL_CALL AVL_WalkUp(AVL_Handle* tree, AVL_StackEntry* p) { return avl::walk_up(c_tree(tree), p); }

}  // extern "C"
