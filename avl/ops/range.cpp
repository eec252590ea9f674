// The C functions extracting between and outside keys: the records inside the
// range, or those outside it, leave as a separate balanced tree.
#include "core/c_tree.hpp"
#include "ops/range.hpp"

namespace {

using avl::Bounds;
using Range = avl::Range<void*>;

void* extract_range(AVL_Handle* h, const Range& range, bool take_inside) noexcept {
    return avl::cut_range(avl::c_tree(h), range, take_inside);
}

}  // namespace

extern "C" {

AVL_API void* AVL_CALL AVL_GetBetweenKey(AVL_Handle* tree, void* key) { return extract_range(tree, avl::key_range(key), true); }
AVL_API void* AVL_CALL AVL_GetBetweenEqualEqual(AVL_Handle* tree, void* low, void* high) {
    return extract_range(tree, {{low, high}, Bounds::Closed}, true);
}
AVL_API void* AVL_CALL AVL_GetBetweenGreaterLess(AVL_Handle* tree, void* low, void* high) {
    return extract_range(tree, {{low, high}, Bounds::Open}, true);
}
AVL_API void* AVL_CALL AVL_GetOutsideKey(AVL_Handle* tree, void* key) { return extract_range(tree, avl::key_range(key), false); }
// The records up to low and from high on: outside the open range.
AVL_API void* AVL_CALL AVL_GetOutsideEqualEqual(AVL_Handle* tree, void* low, void* high) {
    return extract_range(tree, {{low, high}, Bounds::Open}, false);
}
// The records before low and after high: outside the closed range.
AVL_API void* AVL_CALL AVL_GetOutsideLessGreater(AVL_Handle* tree, void* low, void* high) {
    return extract_range(tree, {{low, high}, Bounds::Closed}, false);
}

}  // extern "C"
