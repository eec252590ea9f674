// Height, shortest path, count and the balance check, on sound trees and on
// trees whose link blocks were damaged by hand.
#include <gtest/gtest.h>

#include "core/path.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using avl::Side;
using fixture::Tree;

struct Measures {
    std::int32_t max;
    std::int16_t min;
    std::uint32_t count;
    std::int32_t balanced;
    bool operator==(const Measures&) const = default;
};

Measures measure(Tree& t, Node root) {
    t.h->Root = root;
    return {AVL_MaxDeepth(t.h), AVL_MinDeepth(t.h), AVL_CountNode(t.h), AVL_CheckBalance(t.h)};
}

void PrintTo(const Measures& m, std::ostream* os) {
    *os << "{max " << m.max << ", min " << m.min << ", count " << m.count << ", balanced " << m.balanced << "}";
}

TEST(Measures, SoundShapes) {
    struct Row {
        const char* shape;
        Measures expected;
    };
    const Row rows[] = {
        {"", {0, 0, 0, 1}},
        {"1", {1, 1, 1, 1}},
        {"2(1,-)", {2, 1, 2, 1}},
        {"1(-,2)", {2, 1, 2, 1}},
        {"4(2(1,3),6(5,-))", {3, 2, 6, 1}},
        {"5(3(2(1,-),4),7(6,8))", {4, 3, 8, 1}},
        {"3(2(1,-),4)", {3, 2, 4, 1}},
    };
    for (const Row& r : rows) {
        Tree t(fixture::kLayouts[2]);
        EXPECT_EQ(measure(t, fixture::build(t, r.shape)), r.expected) << r.shape;
    }
    for (int h = 1; h <= 12; ++h) {
        Tree t(fixture::kLayouts[0]);
        int next = 0;
        Node root = fixture::build_perfect(t, h, next);
        EXPECT_EQ(measure(t, root), (Measures{h, static_cast<std::int16_t>(h), (1u << h) - 1, 1})) << "perfect " << h;
    }
}

TEST(Measures, RandomTreesAgreeWithTheValidator) {
    std::mt19937 rng(3);
    for (int h = 1; h <= 16; ++h) {
        Tree t(fixture::kLayouts[h % 3]);
        int next = 0;
        Node root = fixture::build_random(t, h, next, rng);
        const fixture::Verdict v = fixture::validate(t.links(), root);
        const Measures m = measure(t, root);
        EXPECT_EQ(m.max, h);
        EXPECT_EQ(m.count, v.inorder.size());
        EXPECT_EQ(m.balanced, 1);
        EXPECT_GE(m.min, (h + 1) / 2);
    }
}

TEST(Measures, DamagedBalances) {
    fixture::reports.clear();
    {
        // A left-only root whose balance says 0: the height reads 1 and the
        // check sees the left child's empty places at expected height -1.
        Tree t(fixture::kLayouts[1]);
        Node root = fixture::build(t, "2(1,-)");
        t.links().set_balance(root, 0);
        t.h->Root = root;
        EXPECT_EQ(AVL_MaxDeepth(t.h), 1);
        EXPECT_EQ(AVL_CheckBalance(t.h), 0);
    }
    {
        // +2 anywhere: the check fails; the shortest path reports (5, 20) once
        // for the record it reaches and still answers.
        Tree t(fixture::kLayouts[0]);
        Node root = fixture::build(t, "4(2(1,3),6(5,7))");
        t.links().set_balance(t.records[4], 2);  // record 6
        t.h->Root = root;
        EXPECT_EQ(AVL_CheckBalance(t.h), 0);
        EXPECT_EQ(AVL_CountNode(t.h), 7u);
        fixture::reports.clear();
        EXPECT_EQ(AVL_MinDeepth(t.h), 3);
        EXPECT_EQ(fixture::reports, (std::vector<fixture::Report>{{5, 20}}));
    }
    {
        // A bad balance below the best depth found is never read.
        Tree t(fixture::kLayouts[0]);
        Node root = fixture::build(t, "4(2(1,-),6(5,7(-,8)))");
        t.links().set_balance(t.records[6], 9);  // record 8, deeper than the left leaf's places
        t.h->Root = root;
        fixture::reports.clear();
        EXPECT_EQ(AVL_MinDeepth(t.h), 2);
        EXPECT_TRUE(fixture::reports.empty());
    }
}

// Links that the balances do not describe: a chain much deeper than any
// tree the stack is sized for, and a cycle.  Every measure must end, and
// nothing may be written past the handle's stack (its canaries hold).
TEST(Measures, ShapesDeeperThanTheStackStayInside) {
    Tree t(fixture::kLayouts[1]);
    const avl::Links L = t.links();
    std::vector<Node> chain;
    for (int i = 0; i < 200; ++i) chain.push_back(t.records.make(i));
    for (int i = 0; i + 1 < 200; ++i) {
        L.set_child(chain[i], Side::Right, chain[i + 1]);
        L.set_child(chain[i + 1], Side::Left, nullptr);
        L.set_balance(chain[i], 0);  // says: as high on the left (which is empty)
    }
    t.h->Root = chain[0];
    EXPECT_EQ(AVL_CheckBalance(t.h), 0);
    EXPECT_EQ(AVL_CountNode(t.h), 200u);
    AVL_MinDeepth(t.h);
    AVL_MaxDeepth(t.h);

    // Both children of every chain record point back at the root: a cycle.
    for (Node n : chain) {
        L.set_child(n, Side::Left, chain[0]);
        L.set_child(n, Side::Right, n == chain.back() ? chain[0] : nullptr);
        L.set_balance(n, -1);
    }
    EXPECT_EQ(AVL_CheckBalance(t.h), 0);
    AVL_MaxDeepth(t.h);
    AVL_MinDeepth(t.h);
    EXPECT_LE(AVL_CountNode(t.h), 3u * 200u);
    EXPECT_EQ(t.stack_problem(), "");
    fixture::reports.clear();
}

// Counting follows any shape whose waiting records fit the stack, however
// deep, and stops where a record comes round again.
TEST(Measures, CountNodeOnDeepShapesAndCycles) {
    Tree t(fixture::kLayouts[0]);
    const avl::Links L = t.links();
    std::vector<Node> chain;
    for (int i = 0; i < 100; ++i) chain.push_back(t.records.make(i));
    for (int i = 0; i + 1 < 100; ++i) L.set_child(chain[i + 1], Side::Left, chain[i]);
    t.h->Root = chain.back();
    EXPECT_EQ(AVL_CountNode(t.h), 100u);  // a left chain
    // A zig-zag of 100 levels with a leaf beside every step: 199 records.
    Tree z(fixture::kLayouts[2]);
    const avl::Links Z = z.links();
    Node below = nullptr;
    for (int i = 0; i < 100; ++i) {
        Node n = z.records.make(i), leaf = z.records.make(1000 + i);
        Z.set_child(n, i % 2 ? Side::Left : Side::Right, below);
        if (below != nullptr) Z.set_child(n, i % 2 ? Side::Right : Side::Left, leaf);
        below = n;
    }
    z.h->Root = below;
    EXPECT_EQ(AVL_CountNode(z.h), 199u);
    // A cycle through the whole chain: the count ends near its length.
    L.set_child(chain[0], Side::Right, chain.back());
    EXPECT_LE(AVL_CountNode(t.h), 3u * 100u);
    EXPECT_EQ(t.stack_problem(), "");
}

TEST(Measures, OnlyMaxDeepthKeepsAPosition) {
    Tree t(fixture::kLayouts[0]);
    for (int k : {4, 2, 6, 1, 3, 5, 7}) AVL_Insert(t.h, &k, t.records.make(k));
    AVL_StackEntry* pos = AVL_MakeMax(t.h);
    const std::vector<AVL_StackEntry> path(t.h->Stack, pos + 1);
    AVL_MaxDeepth(t.h);
    EXPECT_EQ(std::vector<AVL_StackEntry>(t.h->Stack, pos + 1).size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(t.h->Stack[i].Node, path[i].Node);
        EXPECT_EQ(t.h->Stack[i].Direction, path[i].Direction);
    }
}

}  // namespace

// Three records whose children all point among themselves: no empty place
// anywhere, so a search for the shallowest one could go on for ever.
TEST(Measures, MinDeepthEndsOnLinksWithoutAnEmptyPlace) {
    Tree t(fixture::kLayouts[0]);
    const avl::Links L = t.links();
    Node a = t.records.make(1), b = t.records.make(2), c = t.records.make(3);
    for (auto [n, left, right] : {std::tuple{a, b, c}, std::tuple{b, c, a}, std::tuple{c, a, b}}) {
        L.set_child(n, Side::Left, left);
        L.set_child(n, Side::Right, right);
    }
    t.h->Root = a;
    AVL_MinDeepth(t.h);
    EXPECT_LE(AVL_CountNode(t.h), 10u);
    EXPECT_EQ(t.stack_problem(), "");
}
