// The C++ tree's ten key ranges by number, for the tests and the fuzz target
// that drive every range form alike: each one's name, the keys it selects,
// and a call with its descriptor.
#pragma once

#include "avlpath/tree.hpp"

namespace fixture {

constexpr unsigned kRanges = 10;
inline const char* const kRangeNames[kRanges] = {"less",    "less_equal", "greater",      "greater_equal", "equal",
                                                 "unequal", "between",    "between_open", "outside",       "outside_open"};

inline bool selects(unsigned kind, int lo, int hi, int k) {
    switch (kind) {
        case 0: return k < lo;
        case 1: return k <= lo;
        case 2: return k > lo;
        case 3: return k >= lo;
        case 4: return k == lo;
        case 5: return k != lo;
        case 6: return lo <= k && k <= hi;
        case 7: return lo < k && k < hi;
        // A range that holds nothing between its bounds leaves every record outside.
        case 8: return hi < lo || k < lo || k > hi;
        default: return !(lo < hi) || k <= lo || k >= hi;
    }
}

template <class F>
auto with_range(unsigned kind, const int& lo, const int& hi, F&& f) {
    switch (kind) {
        case 0: return f(avlpath::less(lo));
        case 1: return f(avlpath::less_equal(lo));
        case 2: return f(avlpath::greater(lo));
        case 3: return f(avlpath::greater_equal(lo));
        case 4: return f(avlpath::equal(lo));
        case 5: return f(avlpath::unequal(lo));
        case 6: return f(avlpath::between(lo, hi));
        case 7: return f(avlpath::between_open(lo, hi));
        case 8: return f(avlpath::outside(lo, hi));
        default: return f(avlpath::outside_open(lo, hi));
    }
}

}  // namespace fixture
