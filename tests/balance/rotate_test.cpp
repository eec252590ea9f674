// Rotations (every row of both balance tables, for several height
// differences) and the repair of any height difference on built trees.
#include <gtest/gtest.h>

#include <random>

#include "balance/balance.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using avl::Side;
using fixture::Tree;

struct RotationRow {
    int b, c;                 // B's and C's balance (C only for a double rotation)
    int a_after, b_after;     // A's new balance relative to k, B's new balance
    int c_after;              // C's new balance; 9: unchanged; 8: 0 when A's is negative, else unchanged
    int result;
};

// Left rotation rows; the right ones are their mirror.
const RotationRow kRows[] = {
    {+1, 0, -2, 0, 9, -1},  {0, 0, -1, -1, 9, 0},   {-1, +1, -3, 0, 8, -1},
    {-1, 0, -2, 0, 9, -1},  {-1, -1, -2, +1, 0, -1}, {+2, 0, 0, +2, 9, 0},
};

// Record A with balance k, right child B with the row's balance, and (for a
// double rotation) B's left child C; the subtrees are left out, since a
// rotation reads only these balances and links.
TEST(Rotate, EveryRowOfBothTablesForAnyK) {
    for (int k = 2; k <= 5; ++k) {
        for (const RotationRow& row : kRows) {
            for (Side heavy : {Side::Right, Side::Left}) {
                const int s = avl::sign(heavy);
                Tree t(fixture::kLayouts[2]);
                const avl::Links L = t.links();
                Node a = t.records.make(1), b = t.records.make(2), c = t.records.make(3);
                Node x = t.records.make(4), y = t.records.make(5), z = t.records.make(6);
                L.set_balance(a, s * k);
                L.set_balance(b, s * row.b);
                L.set_balance(c, s * row.c);
                L.set_child(a, avl::opposite(heavy), x);
                L.set_child(a, heavy, b);
                L.set_child(b, heavy, z);
                L.set_child(b, avl::opposite(heavy), row.b == -1 ? c : y);
                Node root = a, node = a;
                const int result = heavy == Side::Right ? AVL_RotateLeft(t.h, &root, &node)
                                                        : AVL_RotateRight(t.h, &root, &node);
                const char* where = heavy == Side::Right ? "left" : "right";
                SCOPED_TRACE(testing::Message() << "rotate " << where << " k=" << k << " B=" << row.b << " C=" << row.c);
                EXPECT_EQ(result, row.result);
                EXPECT_EQ(root, node);
                if (row.b == +2) {  // no rotation
                    EXPECT_EQ(root, a);
                    EXPECT_EQ(L.balance(a), s * k);
                    continue;
                }
                const bool twice = row.b == -1;
                EXPECT_EQ(root, twice ? c : b);
                EXPECT_EQ(L.balance(a), s * (k + row.a_after));
                EXPECT_EQ(L.balance(b), s * row.b_after);
                const int c_expected = row.c_after == 9                                   ? row.c
                                       : row.c_after == 8 ? (k + row.a_after < 0 ? 0 : row.c)
                                                          : row.c_after;
                if (twice) {
                    EXPECT_EQ(L.balance(c), s * c_expected);
                }
                // Links: A keeps x; B keeps z; the in-order sequence x A (..) B z stays.
                EXPECT_EQ(L.child(a, avl::opposite(heavy)), x);
                EXPECT_EQ(L.child(b, heavy), z);
                EXPECT_EQ(L.child(root, avl::opposite(heavy)), a);
                if (twice) {
                    EXPECT_EQ(L.child(root, heavy), b);
                }
            }
        }
    }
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
