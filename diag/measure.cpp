// The C measures: height, shallowest place, record count and the balance
// check.  The last three use the handle's path stack as their work stack, so
// they end any position held on it.
#include "avlpath/core/measure.hpp"
#include "core/c_tree.hpp"

extern "C" {

AVL_API std::int32_t AVL_CALL AVL_MaxDeepth(AVL_Handle* tree) { return avl::max_depth(avl::handle_links(tree), tree->Root); }

AVL_API std::int16_t AVL_CALL AVL_MinDeepth(AVL_Handle* tree) { return avl::min_depth(avl::c_tree(tree), tree->Root); }
AVL_API std::uint32_t AVL_CALL AVL_CountNode(AVL_Handle* tree) { return avl::count_nodes(avl::c_tree(tree), tree->Root); }
AVL_API std::int32_t AVL_CALL AVL_CheckBalance(AVL_Handle* tree) { return avl::check_balance(avl::c_tree(tree), tree->Root); }

}  // extern "C"
