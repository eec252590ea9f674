// The library's own code (the C functions, the list's, the tests) works in
// namespace avl and names the header-only core's algorithms and types
// (include/avlpath/core) as its own: this is the one place that brings them
// in, with the link policy of a handle.  Include the core headers a file
// uses beside it.
#pragma once

#include "avlpath/core/links.hpp"
#include "avlpath/tree.h"

namespace avl {

using namespace avlpath::core;

// The link policy of a handle's records: the offsets it holds.
inline Links handle_links(const AVL_Handle* h) noexcept { return {h->LeftOffset, h->RightOffset, h->BalanceOffset}; }

}  // namespace avl
