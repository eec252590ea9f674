// A C++ tree's shape recomputed from its links: every height, each balance
// against it and, where the tree keeps them, each record's subtree counts.
// For tests whose records have an int `key`, an avlpath::links hook and
// perhaps an avlpath::subtree_counts member.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "avlpath/summary.hpp"
#include "avlpath/tree.hpp"

namespace fixture {

// The child on one side of n, through the hook named by Hook (&T::hook).
template <auto Hook, class T>
T* child_of(T* n, bool right) {
    return static_cast<T*>(right ? (n->*Hook).Right : (n->*Hook).Left);
}

// The height of the subtree at n, its records appended to inorder in link
// order and their number left in count; the first fault found is described
// in problem.  counts names the member subtree_size keeps (null: none).
template <auto Hook, class T>
int measure_shape(T* n, std::vector<T*>& inorder, std::string& problem, std::size_t& count,
                  avlpath::subtree_counts T::*counts = nullptr, int depth = 0) {
    count = 0;
    if (n == nullptr) return 0;
    if (depth > 64) {
        if (problem.empty()) problem = "deeper than any balanced tree (a cycle?)";
        return 0;
    }
    std::size_t below[2];
    const int l = measure_shape<Hook>(child_of<Hook>(n, false), inorder, problem, below[0], counts, depth + 1);
    inorder.push_back(n);
    const int r = measure_shape<Hook>(child_of<Hook>(n, true), inorder, problem, below[1], counts, depth + 1);
    count = below[0] + below[1] + 1;
    const std::string at = "key " + std::to_string(n->key) + ": ";
    if (counts != nullptr && problem.empty()) {
        const avlpath::subtree_counts& kept = n->*counts;
        if (kept.left != below[0] || kept.right != below[1])
            problem = at + "counts " + std::to_string(kept.left) + "/" + std::to_string(kept.right) + ", counted " +
                      std::to_string(below[0]) + "/" + std::to_string(below[1]);
    }
    const int balance = (n->*Hook).Balance;
    if ((balance != r - l || balance < -1 || balance > 1) && problem.empty())
        problem = at + "balance " + std::to_string(balance) + ", heights " + std::to_string(l) + "/" + std::to_string(r);
    return 1 + std::max(l, r);
}

}  // namespace fixture
