// Rotations (every row of both balance tables, for several height
// differences) and the repair of any height difference on built trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "balance/balance.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using avl::Side;
using fixture::Tree;

// The height of the subtree at n, from the links alone.
int height(const avl::Links& L, Node n) {
    return n == nullptr ? 0 : 1 + std::max(height(L, L.child(n, Side::Left)), height(L, L.child(n, Side::Right)));
}

// Whether every balance in the subtree at n is its height difference, of
// any size: a rotation with k above 2 leaves A still leaning.
bool balances_match(const avl::Links& L, Node n) {
    if (n == nullptr) return true;
    const Node l = L.child(n, Side::Left), r = L.child(n, Side::Right);
    return L.balance(n) == height(L, r) - height(L, l) && balances_match(L, l) && balances_match(L, r);
}

// Every row of both rotation tables, on real subtrees: A leans k levels to
// the heavy side, where its child B has balance b, and for a double
// rotation B's inner child C has balance c.  Each subtree is a random
// balanced tree of the height the row gives it, so the rotation's new
// balances and its height change are checked against heights recomputed
// from the links, not against the rule the code follows.
TEST(Rotate, EveryRowOfBothTablesForAnyK) {
    struct Row {
        int b, c;  // B's and C's balance towards the heavy side (c only when b is -1)
    };
    const Row rows[] = {{+1, 0}, {0, 0}, {-1, +1}, {-1, 0}, {-1, -1}};
    std::mt19937 rng(2);
    for (int k = 2; k <= 5; ++k) {
        for (const Row& row : rows) {
            for (Side heavy : {Side::Right, Side::Left}) {
                const char* where = heavy == Side::Right ? "left" : "right";
                SCOPED_TRACE(testing::Message() << "rotate " << where << " k=" << k << " B=" << row.b << " C=" << row.c);
                const Side light = avl::opposite(heavy);
                Tree t(fixture::kLayouts[k % 3]);
                const avl::Links L = t.links();
                // Heights: x below A on the light side; B's subtree k higher.
                const int hx = 2, hb = hx + k;
                const bool twice = row.b == -1;
                const int h_outer = row.b >= 0 ? hb - 1 : hb - 2;  // z, B's child on the heavy side
                const int h_inner = row.b > 0 ? hb - 2 : hb - 1;   // y or C
                // Built in key order from the light side, so the in-order
                // sequence is known: x A (y | c1 C c2) B z.
                const bool ascending = heavy == Side::Right;
                Node x = nullptr, y = nullptr, c1 = nullptr, c2 = nullptr, z = nullptr;
                Node a = nullptr, b = nullptr, c = nullptr;
                int next = 0;
                auto grow = [&](int h) { return fixture::build_random(t, h, next, rng); };
                auto one = [&] { return t.records.make(next++); };
                // C's children: the taller one on C's heavy side when c leans.
                const int h_c_heavy = h_inner - 1, h_c_light = row.c == 0 ? h_inner - 1 : h_inner - 2;
                const int h_c1 = row.c > 0 ? h_c_light : h_c_heavy;  // c1 on the light side of C
                const int h_c2 = row.c > 0 ? h_c_heavy : h_c_light;
                if (ascending) {
                    x = grow(hx), a = one();
                    if (twice) c1 = grow(h_c1), c = one(), c2 = grow(h_c2);
                    else y = grow(h_inner);
                    b = one(), z = grow(h_outer);
                } else {  // the mirror, built from the heavy side's far end
                    z = grow(h_outer), b = one();
                    if (twice) c2 = grow(h_c2), c = one(), c1 = grow(h_c1);
                    else y = grow(h_inner);
                    a = one(), x = grow(hx);
                }
                if (twice) {
                    L.set_child(c, light, c1);
                    L.set_child(c, heavy, c2);
                    L.set_balance(c, avl::sign(heavy) * (h_c2 - h_c1));
                }
                L.set_child(b, light, twice ? c : y);
                L.set_child(b, heavy, z);
                L.set_balance(b, avl::sign(heavy) * row.b);
                L.set_child(a, light, x);
                L.set_child(a, heavy, b);
                L.set_balance(a, avl::sign(heavy) * k);
                ASSERT_TRUE(balances_match(L, a));
                const int before = height(L, a);

                Node root = a, node = a;
                const int result = heavy == Side::Right ? AVL_RotateLeft(t.h, &root, &node)
                                                        : AVL_RotateRight(t.h, &root, &node);
                EXPECT_EQ(root, node);
                EXPECT_EQ(root, twice ? c : b);
                EXPECT_TRUE(balances_match(L, root));
                EXPECT_EQ(result, height(L, root) - before);
                std::vector<int> keys;
                std::function<void(Node)> walk = [&](Node n) {
                    if (n == nullptr) return;
                    walk(L.child(n, Side::Left));
                    keys.push_back(t.records.key(n));
                    walk(L.child(n, Side::Right));
                };
                walk(root);
                std::vector<int> expected(static_cast<std::size_t>(next));
                for (int i = 0; i < next; ++i) expected[static_cast<std::size_t>(i)] = i;
                EXPECT_EQ(keys, expected);
            }
        }
    }
}

// A shape no rotation repairs (a heavy child that leans two further levels
// the same way, which only damage gives) is left alone and gives 0.
TEST(Rotate, UnrepairableShapeIsLeftAlone) {
    Tree t(fixture::kLayouts[2]);
    const avl::Links L = t.links();
    Node a = t.records.make(1), b = t.records.make(2);
    L.set_child(a, Side::Right, b);
    L.set_balance(a, 2);
    L.set_balance(b, 2);
    Node root = a, node = a;
    EXPECT_EQ(AVL_RotateLeft(t.h, &root, &node), 0);
    EXPECT_EQ(root, a);
    EXPECT_EQ(L.balance(a), 2);
    EXPECT_EQ(L.child(a, Side::Right), b);
}

// A built with a random left subtree of height hl and a random right one of
// height hr: the repair must give a sound tree of the same records in order,
// as high as the taller subtree or one level higher.
TEST(Rebalance, AnyHeightDifferenceBothWays) {
    std::mt19937 rng(20261222);
    for (int hl = 0; hl <= 20; ++hl) {
        for (int hr = 0; hr <= 20; ++hr) {
            if (hl + hr > 24 && hl != 0 && hr != 0) continue;  // keep the records few
            Tree t(fixture::kLayouts[(hl + hr) % 3]);
            const avl::Links L = t.links();
            int next = 0;
            Node left = fixture::build_random(t, hl, next, rng);
            Node a = t.records.make(next++);
            Node right = fixture::build_random(t, hr, next, rng);
            L.set_child(a, Side::Left, left);
            L.set_child(a, Side::Right, right);
            L.set_balance(a, hr - hl);
            const std::size_t count = t.records.size();
            Node root = a, node = a;
            AVL_StackEntry* scratch = t.h->Stack + 1;
            t.h->Stack[0] = AVL_StackEntry{nullptr, 77};
            const int result = AVL_Rebalance(t.h, scratch, &root, &node);
            SCOPED_TRACE(testing::Message() << "left height " << hl << ", right height " << hr);
            EXPECT_EQ(root, node);
            EXPECT_EQ(t.h->Stack[0].Direction, 77) << "entries before the scratch position are untouched";
            t.h->Root = root;
            const fixture::Verdict v = fixture::validate(t);
            ASSERT_TRUE(v) << v.problem;
            ASSERT_EQ(v.inorder.size(), count);
            const int before = 1 + std::max(hl, hr);
            EXPECT_EQ(v.height, before + result);
            if (std::abs(hr - hl) <= 1) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(root, a);
            } else {
                EXPECT_TRUE(result == 0 || result == -1) << result;
            }
        }
    }
}

TEST(Rebalance, CompleteLeftSubtreeKeepsItsHeight) {
    // A left subtree with every level full and nothing on the right: the
    // repaired tree is one level higher than that subtree, result 0.
    Tree t(fixture::kLayouts[0]);
    int next = 0;
    Node left = fixture::build_perfect(t, 12, next);
    Node a = t.records.make(next++);
    const avl::Links L = t.links();
    L.set_child(a, Side::Left, left);
    L.set_balance(a, -12);
    Node root = a, node = a;
    EXPECT_EQ(AVL_Rebalance(t.h, t.h->Stack, &root, &node), 0);
    EXPECT_EQ(root, node);
    t.h->Root = root;
    const fixture::Verdict v = fixture::validate(t);
    ASSERT_TRUE(v) << v.problem;
    EXPECT_EQ(v.height, 13);
}

}  // namespace
