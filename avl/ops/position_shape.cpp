// The C functions positioning by structure: paths to the root, to the first or
// last record, and to the in-order neighbour of a key's place.
#include "avlpath/core/position.hpp"
#include "core/c_tree.hpp"

namespace {

using avl::Side;

AVL_StackEntry* position_neighbour(AVL_Handle* h, void* key, Side toward, bool need_equal) noexcept {
    return avl::with_order(h, [&](const auto& t) { return avl::make_neighbour(t, key, toward, need_equal); });
}

}  // namespace

extern "C" {

AVL_API AVL_StackEntry* AVL_CALL AVL_MakeRoot(AVL_Handle* tree) { return avl::make_root(avl::c_tree(tree)); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeMin(AVL_Handle* tree) { return avl::make_extreme(avl::c_tree(tree), Side::Left); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeMax(AVL_Handle* tree) { return avl::make_extreme(avl::c_tree(tree), Side::Right); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakePred(AVL_Handle* tree, void* key) { return position_neighbour(tree, key, Side::Left, false); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeSucc(AVL_Handle* tree, void* key) { return position_neighbour(tree, key, Side::Right, false); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakePredKey(AVL_Handle* tree, void* key) { return position_neighbour(tree, key, Side::Left, true); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeSuccKey(AVL_Handle* tree, void* key) { return position_neighbour(tree, key, Side::Right, true); }

}  // extern "C"
