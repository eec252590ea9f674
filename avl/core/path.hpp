// The path stack view of the core, in the library's namespace.
#pragma once

#include "avlpath/core/path.hpp"
#include "core/links.hpp"

namespace avl {

// The last entry of a handle's stack; no path is recorded past it.
inline Entry* stack_last(const AVL_Handle* h) noexcept { return h->Stack + kHandleDepth; }

}  // namespace avl
