// How a recursion runs its two halves, which touch disjoint subtrees: a fork
// policy's fork(f, g) runs f and g, one after the other (Sequential, the
// default of every algorithm) or as two tasks (parallel.hpp's, over oneTBB).
// The halves share nothing but what they only read: each runs on a path
// stack of its own, and each refreshes only the summaries of its own
// records.
#ifndef AVLPATH_CORE_FORK_HPP
#define AVLPATH_CORE_FORK_HPP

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

}  // namespace avlpath::core

#endif
