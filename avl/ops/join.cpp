// The C functions joining two trees whose records do not interleave: the handle's
// last (or first) record stands between them.  No key is compared; the
// caller vouches for the order.
#include "core/c_tree.hpp"
#include "ops/range.hpp"

extern "C" {

AVL_API void AVL_CALL AVL_ConcatLess(AVL_Handle* tree, void* other) { avl::concat(avl::c_tree(tree), other, avl::Side::Right); }
AVL_API void AVL_CALL AVL_ConcatGreater(AVL_Handle* tree, void* other) { avl::concat(avl::c_tree(tree), other, avl::Side::Left); }

}  // extern "C"
