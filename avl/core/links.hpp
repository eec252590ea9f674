// The library's own code (the C functions, the list's, the tests) works in
// namespace avl and names the header-only core's algorithms and types
// (include/avlpath/core) as its own: this is the one place that brings them
// in.  Include the core headers a file uses beside it.
#pragma once

#include "avlpath/core/links.hpp"

namespace avl {

using namespace avlpath::core;

}  // namespace avl
