// The range machinery's internal operations by their interface names; the
// algorithms are in include/avlpath/core/range.hpp.
#pragma once

#include "avlpath/core/range.hpp"
#include "core/path.hpp"

// The internal operations by their interface names, over the cores above.
// Deficits are signed 16-bit values.
AVL_StackEntry* AVL_MakeSubLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key);
AVL_StackEntry* AVL_MakeSubEqualLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key);
// Returns the left tree; the right tree goes into base->Node (unless the
// subtree was empty).
void* AVL_SplitPfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* end, std::int16_t* left_deficit,
                    std::int16_t* right_deficit);
std::int16_t AVL_JoinPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* pieces, std::int16_t left_deficit,
                          std::int16_t right_deficit);
void* AVL_DelLessPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit, void* data);
void* AVL_DelGreaterPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit,
                         void* data);
void AVL_DelSubTree(AVL_Handle* tree, AVL_StackEntry* work, void* root, void* data);
