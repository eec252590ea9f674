// The retrace in each of its modes and the unlinking of the record at a
// path entry, on hand-built trees.
#include <gtest/gtest.h>

#include "balance/balance.hpp"
#include "core/handle.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using avl::Side;
using fixture::Tree;

// Records the path from the root to the record with the given key, as a
// descent would; returns its entry.
AVL_StackEntry* path_to(Tree& t, int key) {
    const avl::Links L = t.links();
    AVL_StackEntry* e = t.h->Stack;
    e->Node = t.h->Root;
    for (;;) {
        const int k = t.records.key(e->Node);
        if (k == key) {
            e->Direction = 0;
            return e;
        }
        e->Direction = key < k ? -1 : 1;
        e[1].Node = L.child(e->Node, key < k ? Side::Left : Side::Right);
        ++e;
    }
}

// Removes key's record as a removal does; change receives the height change
// of its subtree, and handed whether the link record came back as the
// replacement's link block (it does when one came from deeper down).
std::string removed(Tree& t, int key, int* change = nullptr, bool* handed = nullptr) {
    AVL_StackEntry* e = path_to(t, key);
    AVL_LinkRecord links{};
    AVL_SaveLinks(t.h, &links, e->Node);
    const int c = AVL_UnlinkPfad(t.h, e, &links);
    if (change) *change = c;
    if (handed) {
        AVL_LinkRecord block{};
        if (e->Node != nullptr) AVL_SaveLinks(t.h, &block, e->Node);
        const auto same = [](const AVL_LinkRecord& a, const AVL_LinkRecord& b) {
            return a.Left == b.Left && a.Right == b.Right && a.Balance == b.Balance;
        };
        *handed = e->Node != nullptr && same(links, block);
    }
    AVL_RetracePfad(t.h, t.h->Stack, e, static_cast<std::int16_t>(c));
    t.h->Root = t.h->Stack->Node;
    const fixture::Verdict v = fixture::validate(t);
    return v ? fixture::shape_of(t, t.h->Root) : v.problem;
}

TEST(Unlink, ReplacementComesFromTheTallerSide) {
    struct Row {
        const char* shape;
        int key;
        const char* after;
        int change;   // of the removed record's own subtree
        bool handed;  // the link record comes back as the replacement's new block
    };
    const Row rows[] = {
        {"2(1,3)", 1, "2(-,3)", -1, false},                       // a leaf
        {"3(2(1,-),4)", 2, "3(1,4)", -1, false},                  // balance -1, no right child: lift the left
        {"2(1,3(-,4))", 3, "2(1,4)", -1, false},                  // the mirror
        {"2(1,3)", 2, "3(1,-)", 0, true},                         // balanced: the successor, which is the right child
        {"4(2(1,3),6(5,7))", 4, "5(2(1,3),6(-,7))", 0, true},     // balanced: the successor from deeper down
        {"5(3(2,4),6)", 5, "4(3(2,-),6)", 0, true},               // left higher: the predecessor
        {"5(2(1,3(-,4)),8(7,9))", 5, "4(2(1,3),8(7,9))", -1, true},   // the predecessor's removal shortens the left
        {"4(2(1,3),6(5,8(7,9)))", 4, "5(2(1,3),8(6(-,7),9))", 0, true},  // the successor's removal rotates below
    };
    for (const Row& r : rows) {
        Tree t(fixture::kLayouts[1]);
        t.h->Root = fixture::build(t, r.shape);
        int change = 99;
        bool handed = !r.handed;
        EXPECT_EQ(removed(t, r.key, &change, &handed), r.after) << r.shape << " without " << r.key;
        EXPECT_EQ(change, r.change) << r.shape << " without " << r.key;
        EXPECT_EQ(handed, r.handed) << r.shape << " without " << r.key;
    }
}

TEST(Unlink, DamagedBalanceIsLeftAlone) {
    Tree t(fixture::kLayouts[0]);
    t.h->Root = fixture::build(t, "2(1,3)");
    AVL_StackEntry* e = path_to(t, 2);
    AVL_LinkRecord links{};
    AVL_SaveLinks(t.h, &links, e->Node);
    links.Balance = 3;
    EXPECT_EQ(AVL_UnlinkPfad(t.h, e, &links), 0);
    EXPECT_EQ(e->Node, t.h->Root);
}

TEST(Unlink, SubtreeMinAndMax) {
    Tree t(fixture::kLayouts[2]);
    void* root = nullptr;
    std::int16_t change = 5;
    EXPECT_EQ(AVL_UnlinkSubMin(t.h, t.h->Stack, &root, &change), nullptr);
    EXPECT_EQ(change, 0);
    EXPECT_EQ(root, nullptr);

    root = fixture::build(t, "4(2(1,3),6(5,7(-,8)))");
    Node min = static_cast<Node>(AVL_UnlinkSubMin(t.h, t.h->Stack, &root, &change));
    EXPECT_EQ(t.records.key(min), 1);
    EXPECT_EQ(change, 0);
    root = AVL_UnlinkSubMin(t.h, t.h->Stack, &root, &change) ? root : nullptr;
    // 2 is gone too; 4's left side is now two lower than its right: rotated.
    t.h->Root = root;
    fixture::Verdict v = fixture::validate(t);
    ASSERT_TRUE(v) << v.problem;
    EXPECT_EQ(fixture::shape_of(t, root), "6(4(3,5),7(-,8))");
    EXPECT_EQ(change, -1);

    Node max = static_cast<Node>(AVL_UnlinkSubMax(t.h, t.h->Stack, &root, &change));
    EXPECT_EQ(t.records.key(max), 8);
    EXPECT_EQ(change, 0);
    EXPECT_EQ(fixture::shape_of(t, root), "6(4(3,5),7)");
}

TEST(Retrace, ReattachOnlyForNoChange) {
    Tree t(fixture::kLayouts[1]);
    t.h->Root = fixture::build(t, "2(1,3)");
    AVL_StackEntry* e = path_to(t, 3);
    Node substitute = t.records.make(3);
    e->Node = substitute;
    AVL_RetracePfad(t.h, t.h->Stack, e, 0);
    EXPECT_EQ(t.links().child(t.h->Root, Side::Right), substitute);
    EXPECT_EQ(t.links().child(t.h->Root, Side::Left), t.records[1]);
    EXPECT_EQ(t.links().balance(t.h->Root), 0);
    // At the base there is nothing to re-attach; the caller reads the root.
    AVL_RetracePfad(t.h, t.h->Stack, t.h->Stack, 1);
    EXPECT_EQ(t.h->Stack->Node, t.h->Root);
}

TEST(Retrace, RotationThatKeepsTheHeightStopsTheWalk) {
    // Removing 1 leaves 2 at +2 over a balanced right child: one single
    // rotation that keeps the subtree's height, so 8 is only re-attached.
    Tree t(fixture::kLayouts[0]);
    t.h->Root = fixture::build(t, "8(2(1,4(3,6)),10(9,11(-,12)))");
    EXPECT_EQ(removed(t, 1), "8(4(2(-,3),6),10(9,11(-,12)))");
    EXPECT_EQ(t.links().balance(t.h->Root), 0);
}

TEST(Retrace, GrowthUnderABalancedRootRotatesAndGoesOn) {
    // 2's right subtree grows from 4(3,5) to a balanced one a level higher:
    // 2 reaches +2 over a balanced child, and the single rotation leaves the
    // subtree a level higher than before, so the growth goes on to 10.
    Tree t(fixture::kLayouts[2]);
    const avl::Links L = t.links();
    t.h->Root = fixture::build(t, "10(2(1,4(3,5)),12(11,14(13,15)))");
    const Node a = L.child(t.h->Root, Side::Left);
    const Node grown = fixture::build(t, "6(4(3,5),8(7,9))");
    AVL_StackEntry* base = t.h->Stack;
    base[0] = {t.h->Root, -1};
    base[1] = {a, +1};
    base[2] = {grown, 0};
    AVL_RetracePfad(t.h, base, base + 2, 1);
    t.h->Root = base->Node;
    ASSERT_TRUE(fixture::validate(t)) << fixture::validate(t).problem;
    EXPECT_EQ(fixture::shape_of(t, t.h->Root), "10(6(2(1,4(3,5)),8(7,9)),12(11,14(13,15)))");
    EXPECT_EQ(L.balance(t.h->Root), -1);
}

TEST(Retrace, ShrinkBySeveralLevels) {
    // The left subtree of 20 loses three levels at once: 20 (balance -1)
    // reaches +2, is repaired by the full rebalance, and the shrink goes on.
    std::mt19937 rng(5);
    for (int trial = 0; trial < 30; ++trial) {
        Tree t(fixture::kLayouts[trial % 3]);
        const avl::Links L = t.links();
        int next = 0;
        Node left = fixture::build_random(t, 5, next, rng);
        Node parent = t.records.make(next++);
        Node right = fixture::build_random(t, 4, next, rng);
        Node top = t.records.make(next++);
        Node far = fixture::build_random(t, 6, next, rng);
        L.set_child(parent, Side::Left, left);
        L.set_child(parent, Side::Right, right);
        L.set_balance(parent, -1);
        L.set_child(top, Side::Left, parent);
        L.set_child(top, Side::Right, far);
        L.set_balance(top, 0);
        t.h->Root = top;
        ASSERT_TRUE(fixture::validate(t)) << fixture::validate(t).problem;
        // Replace the left subtree (height 5) by one of height 2 from its records.
        Node small = fixture::build_random(t, 2, next, rng);
        const std::size_t count = 2 + fixture::validate(t.links(), small).inorder.size() +
                                  fixture::validate(t.links(), right).inorder.size() +
                                  fixture::validate(t.links(), far).inorder.size();
        AVL_StackEntry* base = t.h->Stack;
        base[0] = {top, -1};
        base[1] = {parent, -1};
        base[2] = {small, 0};
        AVL_RetracePfad(t.h, base, base + 2, -3);
        t.h->Root = base->Node;
        const fixture::Verdict v = fixture::validate(t.links(), t.h->Root);
        ASSERT_TRUE(v) << v.problem;
        EXPECT_EQ(v.inorder.size(), count);
    }
}

}  // namespace
