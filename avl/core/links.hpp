// The library's own code works in namespace avl on the header-only core's
// names (include/avlpath/core), which this brings in.
#pragma once

#include "avlpath/core/links.hpp"

namespace avl {

using namespace avlpath::core;

}  // namespace avl
