// The guards against the stack's last entry, one at a time: a repair left
// without scratch room, an unlinking at the last entry, and every descent
// on a damaged chain longer than any path the stack holds.  The fixture's
// stack has canaries past its last entry; none may change.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "balance/balance.hpp"
#include "core/handle.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using avl::Side;
using fixture::Tree;

// A few records more than the stack holds, each the child of the one before
// on side down, keys ascending in order; balances 0, as the damage left them.
Node chain(Tree& t, Side down) {
    const avl::Links L = t.links();
    const int length = avl::kHandleDepth + 4;
    Node top = nullptr;
    for (int i = 0; i < length; ++i) {
        const Node n = t.records.make(down == Side::Right ? length - 1 - i : i);
        L.set_child(n, down, top);
        top = n;
    }
    return top;
}

// The keys in order, whatever the balances say.
void collect(const Tree& t, Node n, std::vector<int>& keys) {
    if (n == nullptr) return;
    collect(t, t.links().child(n, Side::Left), keys);
    keys.push_back(t.records.key(n));
    collect(t, t.links().child(n, Side::Right), keys);
}
std::vector<int> inorder_keys(const Tree& t, Node root) {
    std::vector<int> keys;
    collect(t, root, keys);
    return keys;
}

// A record k levels heavier on the right than on the left: the repair
// would rotate it down step by step, one scratch entry per step, but from
// the last entry on it may use at most that one, and past it none: it then
// makes the one rotation of a two-level difference.
TEST(StackEnd, RebalanceUsesNoScratchPastTheLastEntry) {
    std::mt19937 rng(5);
    for (int k : {3, 4, 7}) {
        for (int past : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "lean " << k << ", scratch " << past << " past the last entry");
            Tree t(fixture::kLayouts[k % 3]);
            const avl::Links L = t.links();
            int next = 0;
            const Node left = fixture::build_random(t, 1, next, rng);
            const Node a = t.records.make(next++);
            const Node right = fixture::build_random(t, 1 + k, next, rng);
            L.set_child(a, Side::Left, left);
            L.set_child(a, Side::Right, right);
            L.set_balance(a, k);
            Node root = a, node = a;
            fixture::reports.clear();
            const int change = AVL_Rebalance(t.h, avl::stack_last(t.h) + past, &root, &node);
            EXPECT_EQ(t.stack_problem(), "");
            if (past == 1) {  // scratch outside the stack: refused, reported, nothing moved
                EXPECT_EQ(change, 0);
                EXPECT_EQ(root, a);
                EXPECT_EQ(fixture::reports, (std::vector<fixture::Report>{{122, 24}}));
                continue;
            }
            EXPECT_TRUE(change == 0 || change == -1) << change;
            EXPECT_NE(root, a);
            std::vector<int> keys(t.records.size());
            for (int i = 0; i < next; ++i) keys[static_cast<std::size_t>(i)] = i;
            EXPECT_EQ(inorder_keys(t, root), keys);
        }
    }
}

// Unlinking a record with two children at the last entry would record the
// way to its replacement past the stack: it is left where it is.
TEST(StackEnd, UnlinkAtTheLastEntryLeavesTheRecord) {
    Tree t(fixture::kLayouts[1]);
    const Node root = fixture::build(t, "4(2(1,3),6(5,7))");
    AVL_StackEntry* const last = avl::stack_last(t.h);
    *last = AVL_StackEntry{root, 0};
    AVL_LinkRecord links{};
    AVL_SaveLinks(t.h, &links, root);
    EXPECT_EQ(AVL_UnlinkPfad(t.h, last, &links), 0);
    EXPECT_EQ(last->Node, root);
    EXPECT_EQ(t.stack_problem(), "");
    t.h->Root = root;
    EXPECT_EQ(fixture::shape_of(t, root), "4(2(1,3),6(5,7))");
}

// Every descent on a chain deeper than the stack ends at the last entry at
// the deepest, whichever guard it passes: the extreme descents, the gap,
// key, bound, neighbour and range descents, the insertion's, and the
// removals of an extreme.
TEST(StackEnd, DescentsOnAChainEndAtTheLastEntry) {
    using Run = std::function<AVL_StackEntry*(AVL_Handle*, int*)>;
    struct Case {
        const char* name;
        Side down;
        Run run;  // a position, or null for an operation that returns none
    };
    const auto none = [](auto f) { return Run([f](AVL_Handle* h, int* k) { f(h, k); return nullptr; }); };
    const Case cases[] = {
        {"MakeMax", Side::Right, [](AVL_Handle* h, int*) { return AVL_MakeMax(h); }},
        {"MakeMin", Side::Left, [](AVL_Handle* h, int*) { return AVL_MakeMin(h); }},
        {"WalkSuccInorder", Side::Left, [](AVL_Handle* h, int*) { return AVL_WalkSuccInorder(h, nullptr); }},
        {"MakeLess", Side::Right, [](AVL_Handle* h, int* k) { return AVL_MakeLess(h, k); }},
        {"MakeEqualLess", Side::Left, [](AVL_Handle* h, int* k) { return AVL_MakeEqualLess(h, k); }},
        {"MakeKey", Side::Right, [](AVL_Handle* h, int* k) { return AVL_MakeKey(h, k); }},
        {"MakeLastKey", Side::Left, [](AVL_Handle* h, int* k) { return AVL_MakeLastKey(h, k); }},
        {"MakeSucc", Side::Right, [](AVL_Handle* h, int* k) { return AVL_MakeSucc(h, k); }},
        {"MakePred", Side::Left, [](AVL_Handle* h, int* k) { return AVL_MakePred(h, k); }},
        {"MakeBetweenEqualEqual", Side::Right, [](AVL_Handle* h, int* k) { return AVL_MakeBetweenEqualEqual(h, k, k); }},
        {"MakeBetweenGreaterLess", Side::Left, [](AVL_Handle* h, int* k) { return AVL_MakeBetweenGreaterLess(h, k, k); }},
        {"Insert", Side::Right, none([](AVL_Handle* h, int* k) { AVL_Insert(h, k, nullptr); })},
        {"GetMax", Side::Right, none([](AVL_Handle* h, int*) { AVL_GetMax(h); })},
        {"DelMin", Side::Left, none([](AVL_Handle* h, int*) { AVL_DelMin(h, nullptr); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t(fixture::kLayouts[2]);
        t.h->Root = chain(t, c.down);
        // Past every record on the chain's side: the descent follows it all.
        int key = c.down == Side::Right ? 1000 : -1000;
        const AVL_StackEntry* const p = c.run(t.h, &key);
        EXPECT_EQ(t.stack_problem(), "");
        if (p != nullptr) {
            EXPECT_GE(p, t.h->Stack);
            EXPECT_LE(p, avl::stack_last(t.h));
        }
    }
    fixture::reports.clear();
}

}  // namespace
