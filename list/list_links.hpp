// The list's link accessor and ends under the names the library's tests use
// in namespace avl; the algorithms live in the header-only core.
#pragma once

#include "avlpath/core/list.hpp"

namespace avl {

using avlpath::core::End;
using avlpath::core::ListLinks;

}  // namespace avl
