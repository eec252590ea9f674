// The C functions taking single records out: Get hands the record back; Del asks
// the Free callback, whose answer removes the record, keeps it, or puts a
// substitute carrying its link block in its place.
#include "avlpath/core/remove.hpp"
#include "core/c_tree.hpp"
#include "core/own_position.hpp"

using avl::Side;

namespace {

void delete_extreme(AVL_Handle* tree, Side toward, void* data) noexcept {
    const auto free = tree->Virtuals->Free;
    avl::free_extreme(avl::c_tree(tree), toward, [&](avl::Node n) { return free(n, nullptr, data); });
}

}  // namespace

extern "C" {

AVL_API void* AVL_CALL AVL_GetPfad(AVL_Handle* tree, AVL_StackEntry* position) {
    if (!avl::own_position(tree, position, avl::FuncCode::GetPath)) return nullptr;
    return avl::take_at(avl::c_tree(tree), position);
}
AVL_API void AVL_CALL AVL_DelPfad(AVL_Handle* tree, AVL_StackEntry* position, void* key, void* data) {
    if (!avl::own_position(tree, position, avl::FuncCode::DelPath)) return;
    const auto free = tree->Virtuals->Free;
    avl::free_at(avl::c_tree(tree), position, [&](avl::Node n) { return free(n, key, data); });
}
AVL_API void* AVL_CALL AVL_GetMin(AVL_Handle* tree) { return avl::take_extreme(avl::c_tree(tree), Side::Left); }
AVL_API void* AVL_CALL AVL_GetMax(AVL_Handle* tree) { return avl::take_extreme(avl::c_tree(tree), Side::Right); }
AVL_API void AVL_CALL AVL_DelMin(AVL_Handle* tree, void* data) { delete_extreme(tree, Side::Left, data); }
AVL_API void AVL_CALL AVL_DelMax(AVL_Handle* tree, void* data) { delete_extreme(tree, Side::Right, data); }

}  // extern "C"
