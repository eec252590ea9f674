// The C functions positioning by key: a record or the empty place for it, the
// first or last of a run, the gaps before and after a key, and the split
// node of a range.
#include "avlpath/core/position.hpp"
#include "core/c_tree.hpp"
#include "core/own_position.hpp"

namespace {

using avl::Side;

// run_end picks the record within an equal run: 0 for the one nearest the root, kGoLeft for the
// first, kGoRight for the last. The lambda takes t as auto, so the descent is compiled for the
// tree type that with_order passes in.
AVL_StackEntry* position_equal(AVL_Handle* h, void* key, int run_end) noexcept {
    return avl::with_order(h, [&](const auto& t) { return avl::make_equal(t, key, run_end); });
}

// start and root are parameters so that one descent serves both a subtree hung below a recorded
// path and the whole tree.
AVL_StackEntry* position_gap(AVL_Handle* h, AVL_StackEntry* start, void* root, void* key, Side ties) noexcept {
    return avl::with_order(h, [&](const auto& t) { return avl::make_gap(t, start, root, key, ties); });
}

AVL_StackEntry* position_between(AVL_Handle* h, void* low, void* high, bool inclusive) noexcept {
    return avl::with_order(h, [&](const auto& t) { return avl::make_between(t, low, high, inclusive); });
}

}  // namespace

AVL_StackEntry* AVL_MakeSubLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key) {
    // Null means that start was refused; an empty subtree instead yields start itself, holding
    // null.
    if (!avl::own_position(tree, start, avl::FuncCode::MakeSubLess)) return nullptr;
    return position_gap(tree, start, root, key, Side::Right);
}

AVL_StackEntry* AVL_MakeSubEqualLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key) {
    if (!avl::own_position(tree, start, avl::FuncCode::MakeSubEqualLess)) return nullptr;
    return position_gap(tree, start, root, key, Side::Left);
}

extern "C" {

AVL_API AVL_StackEntry* AVL_CALL AVL_MakeKey(AVL_Handle* tree, void* key) { return position_equal(tree, key, 0); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeFirstKey(AVL_Handle* tree, void* key) { return position_equal(tree, key, avl::kGoLeft); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeLastKey(AVL_Handle* tree, void* key) { return position_equal(tree, key, avl::kGoRight); }
// Starts at the base of the handle's stack, so a path recorded there earlier is overwritten. With
// records 1, 3, 3, 5 and key 3 the gap lies between 1 and the first 3; AVL_MakeEqualLess finds the
// one between the last 3 and 5.
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeLess(AVL_Handle* tree, void* key) { return position_gap(tree, tree->Stack, tree->Root, key, Side::Right); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeEqualLess(AVL_Handle* tree, void* key) {
    return position_gap(tree, tree->Stack, tree->Root, key, Side::Left);
}
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeBetweenEqualEqual(AVL_Handle* tree, void* low, void* high) { return position_between(tree, low, high, true); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeBetweenGreaterLess(AVL_Handle* tree, void* low, void* high) {
    // Bounds are excluded: with only records 2 and 4, low 2 and high 4, the search ends at an
    // empty place, where the inclusive form stops at a record.
    return position_between(tree, low, high, false);
}

}  // extern "C"
