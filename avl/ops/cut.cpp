// The C functions of the cut: split and join along a recorded path, and the
// one-sided extractions, where the records before or after a key leave as a
// separate balanced tree in one descent and one climb.
#include "core/c_tree.hpp"
#include "core/own_position.hpp"
#include "ops/range.hpp"

namespace {

using avl::Side;

void* cut_at(AVL_Handle* h, void* key, Side ties, Side take) noexcept {
    return avl::cut_at_key(avl::c_tree(h), key, ties, take);
}

}  // namespace

void* AVL_SplitPfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* end, std::int16_t* left_deficit,
                    std::int16_t* right_deficit) {
    *left_deficit = *right_deficit = 0;
    if (!avl::own_path(tree, base, end, avl::FuncCode::SplitPath)) return nullptr;
    const avl::Cut cut = avl::split_path(avl::c_tree(tree), base, end);
    *left_deficit = static_cast<std::int16_t>(cut.deficit[0]);
    *right_deficit = static_cast<std::int16_t>(cut.deficit[1]);
    if (end->Node != nullptr) base->Node = cut.piece[1];
    return cut.piece[0];
}

std::int16_t AVL_JoinPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* pieces, std::int16_t left_deficit,
                          std::int16_t right_deficit) {
    if (!avl::own_position(tree, entry, avl::FuncCode::JoinPath)) return 0;
    return static_cast<std::int16_t>(avl::join_path(avl::c_tree(tree), entry, *pieces, left_deficit, right_deficit));
}

extern "C" {

AVL_API void* AVL_CALL AVL_GetLess(AVL_Handle* tree, void* key) { return cut_at(tree, key, Side::Right, Side::Left); }
AVL_API void* AVL_CALL AVL_GetEqualLess(AVL_Handle* tree, void* key) { return cut_at(tree, key, Side::Left, Side::Left); }
AVL_API void* AVL_CALL AVL_GetGreater(AVL_Handle* tree, void* key) { return cut_at(tree, key, Side::Left, Side::Right); }
AVL_API void* AVL_CALL AVL_GetEqualGreater(AVL_Handle* tree, void* key) { return cut_at(tree, key, Side::Right, Side::Right); }

}  // extern "C"
