// The library's own code works in namespace avl on the header-only core's
// names (include/avlpath/core), which this brings in.
#pragma once

#include "avlpath/core/links.hpp"

namespace avl {

using namespace avlpath::core;
// Overloaded in avl as well (the list's ends), so declared here by name.
using avlpath::core::ix;
using avlpath::core::opposite;

}  // namespace avl
