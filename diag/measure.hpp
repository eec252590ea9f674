// The height measure that the joins share with AVL_MaxDeepth.
#pragma once

#include "core/path.hpp"

namespace avl {

// The height of the tree at n (0 for an empty one), read off the balances
// in one descent that takes the lower subtree at every record and counts
// the taller side's extra level.  A balance outside -1..+1 ends the descent
// there (the answer is then a lower bound), and so does a depth no tree of
// 32-bit record count reaches.
std::int32_t max_depth(Links L, Node n) noexcept;

}  // namespace avl
