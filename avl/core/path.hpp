// The path stack view of the core, in the library's namespace.
#pragma once

#include "avlpath/core/path.hpp"
#include "core/links.hpp"
