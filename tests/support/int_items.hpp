// The plainest record of the C++ tree's tests: an int key and one hook,
// ordered by the key.
#pragma once

#include "avlpath/tree.hpp"

namespace fixture {

struct IntItem {
    int key = 0;
    avlpath::links hook;
};
struct IntKeyOf {
    int operator()(const IntItem& r) const noexcept { return r.key; }
};

}  // namespace fixture
