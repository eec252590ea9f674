// The read-only searches of the C interface.
#include "avlpath/core/search.hpp"
#include "core/c_tree.hpp"

namespace avl {

namespace {

// toward picks the side of key to look on, and inclusive decides whether a record equal to key
// counts as an answer.
void* find_bound(AVL_Handle* h, void* key, Side toward, bool inclusive) noexcept {
    return with_order(h, [&](const auto& t) { return search_bound(t, key, toward, inclusive); });
}

// need_equal makes the answer depend on key being present; without it an absent key still has
// neighbours.
void* find_neighbour(AVL_Handle* h, void* key, Side toward, bool need_equal) noexcept {
    return with_order(h, [&](const auto& t) { return search_neighbour(t, key, toward, need_equal); });
}

}  // namespace

}  // namespace avl

using avl::Side;

extern "C" {

AVL_API void* AVL_CALL AVL_SearchKey(AVL_Handle* tree, void* key) {
    return avl::with_order(tree, [&](const auto& t) { return avl::search_key(t, key); });
}
// The extremes follow from the links alone, so no ordering has to be selected and a plain c_tree
// is enough.
AVL_API void* AVL_CALL AVL_SearchMin(AVL_Handle* tree) { return avl::search_extreme(avl::c_tree(tree), Side::Left); }
AVL_API void* AVL_CALL AVL_SearchMax(AVL_Handle* tree) { return avl::search_extreme(avl::c_tree(tree), Side::Right); }
// With 3, 5, 8 and key 5 this finds 8 and the inclusive form below finds 5; for key 4 both find 5.
AVL_API void* AVL_CALL AVL_SearchGreater(AVL_Handle* tree, void* key) { return avl::find_bound(tree, key, Side::Right, false); }
AVL_API void* AVL_CALL AVL_SearchGreaterEqual(AVL_Handle* tree, void* key) { return avl::find_bound(tree, key, Side::Right, true); }
// The mirror image: for key 5 the strict form finds 3, the inclusive one 5.
AVL_API void* AVL_CALL AVL_SearchLess(AVL_Handle* tree, void* key) { return avl::find_bound(tree, key, Side::Left, false); }
AVL_API void* AVL_CALL AVL_SearchLessEqual(AVL_Handle* tree, void* key) { return avl::find_bound(tree, key, Side::Left, true); }
AVL_API void* AVL_CALL AVL_SearchPred(AVL_Handle* tree, void* key) { return avl::find_neighbour(tree, key, Side::Left, false); }
AVL_API void* AVL_CALL AVL_SearchPredKey(AVL_Handle* tree, void* key) { return avl::find_neighbour(tree, key, Side::Left, true); }
// With 3, 5, 8 and the absent key 6 this finds 8, whereas AVL_SearchSuccKey finds nothing.
AVL_API void* AVL_CALL AVL_SearchSucc(AVL_Handle* tree, void* key) { return avl::find_neighbour(tree, key, Side::Right, false); }
AVL_API void* AVL_CALL AVL_SearchSuccKey(AVL_Handle* tree, void* key) { return avl::find_neighbour(tree, key, Side::Right, true); }

}  // extern "C"
