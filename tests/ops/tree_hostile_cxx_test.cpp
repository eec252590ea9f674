// The C++ tree under a comparator that is no strict weak order: nothing it
// answers may crash the tree or lose a record.  fuzz/cxx_tree_fuzz.cpp runs
// every operation so; these are the cases it found.
#include <gtest/gtest.h>

#include <avlpath/tree.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/int_items.hpp"
#include "support/tree_shape.hpp"

namespace {

using Item = fixture::IntItem;
using KeyOf = fixture::IntKeyOf;
// Descending, over records linked ascending by push_back (which compares
// nothing): as a comparator that reversed its order after the tree was
// built, so a descent by key misses every record but the root.
using Tree = avlpath::tree<Item, &Item::hook, KeyOf, std::greater<>>;

// The records in order, from the links; heights and balances checked.
void collect(Item* root, std::vector<Item*>& out) {
    std::string problem;
    std::size_t count = 0;
    fixture::measure_shape<&Item::hook>(root, out, problem, count);
    EXPECT_EQ(problem, "");
}

// An iterator made from a record (iterator_to) finds its path by the key
// when erased; when the key leads elsewhere, the erase takes nothing out
// and the tree keeps every record.
TEST(TreeHostileCxx, EraseOfARecordItsKeyDoesNotLeadTo) {
    for (std::size_t victim = 0; victim < 7; ++victim) {
        SCOPED_TRACE(victim);
        std::vector<Item> items(7);
        Tree t;
        for (int i = 0; i < 7; ++i) {
            items[static_cast<std::size_t>(i)].key = i;
            t.push_back(items[static_cast<std::size_t>(i)]);
        }
        const auto next = t.erase(t.iterator_to(items[victim]));
        std::vector<Item*> held;
        collect(t.root(), held);
        const bool gone = std::find(held.begin(), held.end(), &items[victim]) == held.end();
        EXPECT_EQ(held.size(), items.size() - (gone ? 1 : 0)) << "a record lost";
        EXPECT_EQ(t.size(), held.size());
        EXPECT_TRUE(next == t.end() || std::find(held.begin(), held.end(), &*next) != held.end());
        t.clear();
    }
}

}  // namespace
