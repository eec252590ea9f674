// The C++ tree under a comparator that is no strict weak order: nothing it
// answers may crash the tree or lose a record.  fuzz/cxx_tree_fuzz.cpp runs
// every operation so; these are the cases it found.
#include <gtest/gtest.h>

#include <avlpath/tree.hpp>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct Item {
    int key = 0;
    avlpath::links hook;
};
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
// Descending, over records linked ascending by push_back (which compares
// nothing): as a comparator that reversed its order after the tree was
// built, so a descent by key misses every record but the root.
using Tree = avlpath::tree<Item, &Item::hook, KeyOf, std::greater<>>;

Item* child(const Item* n, bool right) { return static_cast<Item*>(right ? n->hook.Right : n->hook.Left); }

// The records in order, from the links; heights and balances checked.
int collect(Item* n, std::vector<Item*>& out) {
    if (n == nullptr) return 0;
    const int left = collect(child(n, false), out);
    out.push_back(n);
    const int right = collect(child(n, true), out);
    EXPECT_EQ(n->hook.Balance, right - left);
    return 1 + std::max(left, right);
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
