// The set operations, the builds and the deletions of avlpath::tree on
// several cores, through oneTBB.  The only avlpath header that needs a
// thread library: link avlpath::parallel (CMake), which brings TBB::tbb.
#ifndef AVLPATH_PARALLEL_HPP
#define AVLPATH_PARALLEL_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <tbb/parallel_invoke.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_arena.h>

// Under ThreadSanitizer the halves run on threads (tbb_fork below).
#if defined(__SANITIZE_THREAD__)
#define AVLPATH_FORK_THREADS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define AVLPATH_FORK_THREADS 1
#endif
#endif
#ifdef AVLPATH_FORK_THREADS
#include <thread>
#endif

#include <algorithm>
#include <execution>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

#include "avlpath/tree.hpp"

/// @file
/// Overloads of the set operations, the builds and the deletions of
/// avlpath::tree taking a standard execution policy first, as the standard
/// algorithms do.  With std::execution::par or par_unseq the recursion's two
/// halves run as two oneTBB tasks wherever both are large enough to
/// outweigh a task, in the caller's task arena (so a tbb::task_arena of k
/// threads runs them on k); with any other policy, and in an arena of one
/// thread, each is the member's sequential code.  The results are the
/// members' own: the same records in each tree, in the same order, equal
/// keys included.  The halves touch
/// disjoint subtrees and each keeps its own path stack on its own thread's
/// stack: nothing is locked and nothing allocated but the task runtime's
/// own tasks (a failure to allocate one ends the program, as every call
/// here is noexcept).  Summaries stay right: each task refreshes only the
/// records it relinks.  A tree passed as only read (the second of intersect
/// and subtract) is read by several tasks at once and must not change
/// meanwhile.

namespace avlpath {
namespace detail {

// oneTBB's library is not built for ThreadSanitizer, which therefore sees
// neither its hand-over of a task to another thread nor its reuse of task
// memory, and reports races that are not there.  Under ThreadSanitizer the
// second half runs on a thread of its own instead, joined after the first:
// the same halves on other threads, with every hand-over visible, so that
// what is checked is what avlpath's halves share.

// Runs two halves as two tasks of oneTBB.
struct tbb_fork {
    static constexpr bool parallel = true;
    template <class F, class G>
    void operator()(const F& f, const G& g) const noexcept {
#ifdef AVLPATH_FORK_THREADS
        std::thread second(g);
        f();
        second.join();
#else
        tbb::parallel_invoke(f, g);
#endif
    }
};

// Sorts [first, last) by less on the arena's threads; under
// ThreadSanitizer, which cannot see oneTBB's hand-overs (above), with
// std::sort, the sort being oneTBB's code and not avlpath's.
template <class It, class Less>
void sort_on_threads(It first, It last, const Less& less) noexcept {
#ifdef AVLPATH_FORK_THREADS
    std::sort(first, last, less);
#else
    tbb::parallel_sort(first, last, less);
#endif
}

template <class Policy>
using if_policy = std::enable_if_t<std::is_execution_policy_v<std::decay_t<Policy>>, int>;

template <class Policy>
constexpr bool runs_tasks = std::is_same_v<std::decay_t<Policy>, std::execution::parallel_policy> ||
                            std::is_same_v<std::decay_t<Policy>, std::execution::parallel_unsequenced_policy>;

// Calls run with the fork that Policy asks for: tbb_fork under a parallel
// policy in an arena of more than one thread, where a task can go to
// another thread; else core::Sequential, so that one thread runs the
// sequential code itself, without tasks or the stacks they take.  A build
// from an iterator without random access (random_access false) is
// sequential too, as its second half cannot start from an offset.
template <class Policy, bool random_access = true, class Run>
decltype(auto) with_fork(const Run& run) noexcept {
    if constexpr (runs_tasks<Policy> && random_access) {
        if (tbb::this_task_arena::max_concurrency() > 1) return run(tbb_fork());
    }
    return run(core::Sequential());
}

template <class Tree>
struct tree_functions;
template <class T, auto Hook, class K, class C, class S>
struct tree_functions<tree<T, Hook, K, C, S>> {
    using key_of = K;
    using compare = C;
};

template <class T>
constexpr bool random_access = std::is_base_of_v<std::random_access_iterator_tag,
                                                 typename std::iterator_traits<T>::iterator_category>;

struct parallel_access {
    template <class Fork, class Tree>
    static void merge(Tree& a, Tree&& b) noexcept {
        a.merge(std::move(b), Fork());
    }
    template <class Fork, class Tree>
    static Tree merge_unique(Tree& a, Tree&& b) noexcept {
        return a.merge_unique(std::move(b), Fork());
    }
    template <class Fork, class Tree>
    static Tree filter(Tree& a, const Tree& b, bool keep_found) noexcept {
        return a.filter(b, keep_found, Fork());
    }
    template <class Fork, class Tree, class It>
    static void assign_sorted(Tree& t, It first, It last) noexcept {
        t.root_ = Tree::build(first, last, Fork()).root;
        t.ends_from_links();
    }
    template <class Fork, class Tree, class Disposer>
    static void clear_and_dispose(Tree& t, Disposer dispose) noexcept {
        t.clear_and_dispose(dispose, Fork());
    }
    // Orders record pointers by key, equal keys by address, so that every
    // sort gives the one order.
    template <class Tree>
    static auto by_key(const Tree& t) noexcept {
        return [&t](const typename Tree::value_type* a, const typename Tree::value_type* b) noexcept {
            const auto& ka = t.key(*a);
            const auto& kb = t.key(*b);
            if (t.order_.less(ka, kb)) return true;
            if (t.order_.less(kb, ka)) return false;
            return std::less<>()(a, b);
        };
    }
};

}  // namespace detail

/// @name Parallel set operations, builds and deletions (parallel.hpp)
/// @{

/// As a.merge(std::move(b)), under policy.
template <class Policy, class T, auto Hook, class K, class C, class S, detail::if_policy<Policy> = 0>
void merge(Policy&&, tree<T, Hook, K, C, S>& a, tree<T, Hook, K, C, S>&& b) noexcept {
    detail::with_fork<Policy>(
        [&](auto fork) noexcept { detail::parallel_access::merge<decltype(fork)>(a, std::move(b)); });
}
/// As a.merge_unique(std::move(b)), under policy: b's records whose key a
/// lacks join a; the others are returned.
template <class Policy, class T, auto Hook, class K, class C, class S, detail::if_policy<Policy> = 0>
tree<T, Hook, K, C, S> merge_unique(Policy&&, tree<T, Hook, K, C, S>& a, tree<T, Hook, K, C, S>&& b) noexcept {
    return detail::with_fork<Policy>(
        [&](auto fork) noexcept { return detail::parallel_access::merge_unique<decltype(fork)>(a, std::move(b)); });
}
/// As a.intersect(b), under policy: a keeps the records whose key b holds
/// and the others are returned; b is only read.
template <class Policy, class T, auto Hook, class K, class C, class S, detail::if_policy<Policy> = 0>
tree<T, Hook, K, C, S> intersect(Policy&&, tree<T, Hook, K, C, S>& a, const tree<T, Hook, K, C, S>& b) noexcept {
    return detail::with_fork<Policy>(
        [&](auto fork) noexcept { return detail::parallel_access::filter<decltype(fork)>(a, b, true); });
}
/// As a.subtract(b), under policy: a keeps the records whose key b lacks
/// and the others are returned; b is only read.
template <class Policy, class T, auto Hook, class K, class C, class S, detail::if_policy<Policy> = 0>
tree<T, Hook, K, C, S> subtract(Policy&&, tree<T, Hook, K, C, S>& a, const tree<T, Hook, K, C, S>& b) noexcept {
    return detail::with_fork<Policy>(
        [&](auto fork) noexcept { return detail::parallel_access::filter<decltype(fork)>(a, b, false); });
}
/// As t.assign_sorted(first, last), under policy; the halves of the build
/// run as tasks only when It is a random-access iterator.
template <class Policy, class T, auto Hook, class K, class C, class S, class It, detail::if_policy<Policy> = 0>
void assign_sorted(Policy&&, tree<T, Hook, K, C, S>& t, It first, It last) noexcept {
    detail::with_fork<Policy, detail::random_access<It>>(
        [&](auto fork) noexcept { detail::parallel_access::assign_sorted<decltype(fork)>(t, first, last); });
}
/// A tree of the records [first, last) points to, in any order: the
/// pointers (random access, to Tree::value_type*) are sorted in place by
/// key, equal keys by the records' addresses, then built into a perfectly
/// balanced tree as assign_sorted builds it.  The sort is std::sort or,
/// under a parallel policy, tbb::parallel_sort; neither allocates beyond
/// the task runtime's own tasks.
template <class Tree, class Policy, class It, detail::if_policy<Policy> = 0>
Tree build(Policy&&, It first, It last, typename detail::tree_functions<Tree>::key_of key_of = {},
           typename detail::tree_functions<Tree>::compare less = {}) noexcept {
    static_assert(detail::random_access<It> &&
                      std::is_same_v<typename std::iterator_traits<It>::value_type, typename Tree::value_type*>,
                  "avlpath::build sorts a random-access range of record pointers in place");
    Tree t(key_of, less);
    const auto by_key = detail::parallel_access::by_key(t);
    detail::with_fork<Policy>([&](auto fork) noexcept {
        if constexpr (decltype(fork)::parallel)
            detail::sort_on_threads(first, last, by_key);
        else
            std::sort(first, last, by_key);
        detail::parallel_access::assign_sorted<decltype(fork)>(t, first, last);
    });
    return t;
}
/// As t.clear_and_dispose(dispose), under policy; a parallel policy says
/// that dispose may be called from several threads at once, each record
/// still before its subtrees.
template <class Policy, class T, auto Hook, class K, class C, class S, class Disposer, detail::if_policy<Policy> = 0>
void clear_and_dispose(Policy&&, tree<T, Hook, K, C, S>& t, Disposer dispose) noexcept {
    detail::with_fork<Policy>(
        [&](auto fork) noexcept { detail::parallel_access::clear_and_dispose<decltype(fork)>(t, dispose); });
}
/// As t.erase_and_dispose(range, dispose) for a key range, under policy: a
/// parallel policy cuts the range out and disposes of its records as
/// clear_and_dispose does, dispose then being called from several threads.
template <class Policy, class T, auto Hook, class K, class C, class S, class Range, class Disposer,
          detail::if_policy<Policy> = 0, std::enable_if_t<detail::is_key_range<Range>::value, int> = 0>
void erase_and_dispose(Policy&& policy, tree<T, Hook, K, C, S>& t, const Range& range, Disposer dispose) noexcept {
    if constexpr (detail::runs_tasks<Policy>) {
        auto gone = t.cut(range);
        clear_and_dispose(policy, gone, dispose);
    } else {
        t.erase_and_dispose(range, dispose);
    }
}

/// @}

}  // namespace avlpath

#endif  // C++17
#endif
