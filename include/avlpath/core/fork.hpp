// How a recursion runs its two halves, which touch disjoint subtrees: a fork
// policy's fork(f, g) runs f and g, one after the other (Sequential, the
// default of every algorithm) or as two tasks (parallel.hpp's, over oneTBB).
// The halves share nothing but what they only read: each runs on a path
// stack of its own, and each refreshes only the summaries of its own
// records.
#ifndef AVLPATH_CORE_FORK_HPP
#define AVLPATH_CORE_FORK_HPP

#include <algorithm>
#include <cstddef>
#include <utility>

#include "avlpath/core/tree.hpp"

namespace avlpath::core {

struct Sequential {
    static constexpr bool parallel = false;
    template <class F, class G>
    void operator()(const F& f, const G& g) const noexcept {
        f();
        g();
    }
};

// Runs first(t) and second(t), or, when the fork runs tasks and the halves
// are worth a task each, first on t and second on the same tree with a stack
// of its own, as two tasks.
template <class Fork, class T, class First, class Second>
void run_halves(const Fork& fork, bool worth_a_task, const T& t, const First& first, const Second& second) noexcept {
    if constexpr (Fork::parallel) {
        if (worth_a_task) {
            fork([&]() noexcept { first(t); },
                 [&]() noexcept {
                     Stack own;
                     T on = t;
                     on.base = own.base();
                     on.last = own.last();
                     second(on);
                 });
            return;
        }
    }
    first(t);
    second(t);
}

// Sorts [first, last) by less, which must order every two elements one way
// (no two equal), as std::sort does; a fork that runs tasks sorts the two
// sides of each partition of more than kSortGrain elements as two tasks,
// and std::sort what is left, and what still needs cutting after
// kSortDepth partitions (a bad run of pivots).
constexpr std::ptrdiff_t kSortGrain = std::ptrdiff_t{1} << 14;
constexpr int kSortDepth = 48;

template <class It, class Less, class Fork>
void sort_halves(It first, It last, const Less& less, const Fork& fork, int depth = 0) noexcept {
    if constexpr (Fork::parallel) {
        if (last - first > kSortGrain && depth < kSortDepth) {
            // The median of the first, middle and last element.
            auto low = *first, pivot = *(first + (last - first) / 2), high = *(last - 1);
            if (less(pivot, low)) std::swap(low, pivot);
            if (less(high, pivot)) pivot = less(high, low) ? low : high;
            const It low_end = std::partition(first, last, [&](const auto& x) noexcept { return less(x, pivot); });
            const It high_begin = std::partition(low_end, last, [&](const auto& x) noexcept { return !less(pivot, x); });
            fork([&]() noexcept { sort_halves(first, low_end, less, fork, depth + 1); },
                 [&]() noexcept { sort_halves(high_begin, last, less, fork, depth + 1); });
            return;
        }
    }
    std::sort(first, last, less);
}

}  // namespace avlpath::core

#endif
