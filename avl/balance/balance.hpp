// The balancing core's internal operations by their interface names; the
// algorithms are in include/avlpath/core/balance.hpp.
#pragma once

#include "avlpath/core/balance.hpp"
#include "core/path.hpp"

// The internal operations by their interface names, over the cores above.
std::int16_t AVL_RotateLeft(AVL_Handle* tree, void** root, void** node);
std::int16_t AVL_RotateRight(AVL_Handle* tree, void** root, void** node);
std::int16_t AVL_Rebalance(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, void** node);
void AVL_RetracePfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* top, std::int16_t change);
std::int16_t AVL_UnlinkPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* links);
void* AVL_UnlinkSubMin(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change);
void* AVL_UnlinkSubMax(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change);
