// The library's version record and the saved-link pair of the handle layer.
#pragma once

#include <cstdint>

#include "avlpath/tree.h"

namespace avl {

constexpr std::int32_t kInterfaceVersion = 259;
// Shown by the default error handler: the library has no locks of its own.
constexpr const char* kWorkingMode = "Multi-Tree without Lockmanager";

}  // namespace avl

// Copies node's link block into copy.
void AVL_SaveLinks(AVL_Handle* tree, AVL_LinkRecord* copy, void* node);
// Writes copy into node's link block; returns node.
void* AVL_RestoreLinks(AVL_Handle* tree, void* node, AVL_LinkRecord* copy);
