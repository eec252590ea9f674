// A tree driven side by side with a std::multiset model: every operation is
// applied to both, results are compared, and after every step the tree must
// pass the independent validator with the model's in-order keys.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include "support/tree_fixture.hpp"

namespace fixture {

// How many times the default number of random operations to run: AVLPATH_SOAK,
// 1 when unset.
int soak_scale();

// What the node callbacks of a model tree do; passed as their data argument.
struct Callbacks {
    Node fresh = nullptr;       // what Malloc hands over
    bool move = false;          // Realloc and Free move the record to a copy
    bool keep = false;          // Free keeps the record
    Records* records = nullptr;
    std::vector<Node> moved;    // copies made, newest last
    std::vector<Node> killed;   // records passed to Kill, in order
    long calls = 0;             // calls of any node callback
};

class ModelTree {
public:
    ModelTree(Layout layout, std::uint32_t seed);

    // One random operation from the families enabled so far; returns a text
    // naming it, for failure messages.
    std::string step(int key_space);
    // The tree agrees with the model and passes the validator; an empty text
    // when so, else what is wrong.
    std::string check() const;

    // Each of the six walks visits the records in the order computed from
    // the links, and each backward walk is the reverse of its forward one.
    std::string check_walks();

    std::size_t size() const { return keys_.size(); }
    Tree& tree() { return tree_; }

    // The insertion families and InsertGetKey removals.
    std::string insert_step(int key);
    // Removal by position, and of the first and last record.
    std::string remove_step(int key);
    // One range extraction (one-sided, between or outside bounds drawn from
    // low..high), checked against the model's partition and then joined back
    // (or, now and then, kept apart); or one range deletion through Kill.
    std::string range_step(int low, int high);

private:
    void add(Node n) {
        keys_.insert(tree_.records.key(n));
        live_.insert(n);
    }
    std::string forget(Node n);  // a record the tree gave back or let go
    std::string extract_step(int k1, int k2, const std::vector<Node>& before);
    std::string delete_step(int k1, int k2, const std::vector<Node>& before);
    Node fresh(int key);

    Tree tree_;
    Callbacks cb_;
    AVL_VirtualTable table_{};
    std::mt19937 rng_;
    std::multiset<int> keys_;
    std::unordered_set<Node> live_;
};

}  // namespace fixture
