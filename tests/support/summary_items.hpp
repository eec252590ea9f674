// The records of the summary tests and the C++ tree's fuzz target: a key,
// an interval [key, high] and a weight, with a slot for each stock summary
// and a caller's own (the sum of the weights), and the validator that
// recomputes every height, balance and summary from the links.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "avlpath/tree.hpp"

namespace fixture {

struct Item {
    int key = 0;
    int high = 0;  // the interval [key, high]
    long weight = 0;
    avlpath::links hook;
    avlpath::subtree_counts size;
    int reach = 0;
    long sum = 0;
};
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
struct HighOf {
    int operator()(const Item& r) const noexcept { return r.high; }
};
// A summary of the caller's own: the sum of a field.
struct WeightSum {
    static long of(const Item& r) noexcept { return r.weight; }
    static long combine(long a, long b) noexcept { return a + b; }
};

using SizeSummary = avlpath::summary<&Item::size, avlpath::subtree_size>;
using ReachSummary = avlpath::summary<&Item::reach, avlpath::interval_max<HighOf>>;
using SumSummary = avlpath::summary<&Item::sum, WeightSum>;
using Seq = std::vector<Item*>;

inline Item* child(const Item* n, bool right) { return static_cast<Item*>(right ? n->hook.Right : n->hook.Left); }

// Heights, balances and every summary S keeps (none for no_summary)
// recomputed from the links, children first; the records in order.
template <class S>
int measure(Item* n, int depth, Seq& inorder, std::string& problem) {
    if (n == nullptr || !problem.empty()) return 0;
    if (depth > 64) {
        problem = "deeper than any balanced tree";
        return 0;
    }
    const int left = measure<S>(child(n, false), depth + 1, inorder, problem);
    inorder.push_back(n);
    const int right = measure<S>(child(n, true), depth + 1, inorder, problem);
    if (!problem.empty()) return 0;
    if (n->hook.Balance != right - left || right - left < -1 || right - left > 1)
        problem = "key " + std::to_string(n->key) + ": balance " + std::to_string(n->hook.Balance);
    if constexpr (!std::is_same_v<S, avlpath::no_summary>) {
        typename S::value_type want = S::monoid::of(*n);
        if (Item* l = child(n, false)) want = S::monoid::combine(S::of(l), want);
        if (Item* r = child(n, true)) want = S::monoid::combine(want, S::of(r));
        if (problem.empty() && !(want == S::of(n)))
            problem = "key " + std::to_string(n->key) + ": summary " + std::to_string(S::of(n)) + ", recomputed " +
                      std::to_string(want);
        if constexpr (std::is_same_v<typename S::monoid, avlpath::subtree_size>) {
            for (const bool on_right : {false, true}) {
                Item* c = child(n, on_right);
                const std::size_t want_below = c == nullptr ? 0 : S::of(c);
                const std::size_t kept = on_right ? n->size.right : n->size.left;
                if (problem.empty() && kept != want_below)
                    problem = "key " + std::to_string(n->key) + ": count " + std::to_string(kept) + " on side " +
                              std::to_string(on_right) + ", recomputed " + std::to_string(want_below);
            }
        }
    }
    return 1 + std::max(left, right);
}

// What is wrong with the tree at root ("" for nothing), its records in
// order left in inorder.
template <class S>
std::string validate(Item* root, Seq& inorder) {
    std::string problem;
    inorder.clear();
    measure<S>(root, 0, inorder, problem);
    for (std::size_t i = 1; problem.empty() && i < inorder.size(); ++i)
        if (inorder[i]->key < inorder[i - 1]->key) problem = "records out of order";
    return problem;
}

}  // namespace fixture
