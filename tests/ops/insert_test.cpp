// The insertion family's equal-key policies, its use of the node callbacks,
// and the shapes the retrace leaves.
#include <gtest/gtest.h>

#include <cstring>

#include "support/failing_alloc.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using fixture::Tree;

// Tallies of the callback calls made since the latest Counting was built. The data argument of an
// insertion carries the record itself, so the counts cannot travel through it and live in one
// global instead.
struct Counted {
    int mallocs = 0, reallocs = 0, frees = 0, kills = 0;
};
Counted g_calls;

// Forwards to the stock callback, which hands back the data pointer, so the record passed to an
// insertion is the one that gets linked.
void* AVL_CALL count_malloc(void* key, void* data) {
    ++g_calls.mallocs;
    return AVL_Malloc_RetHandleDirekt(key, data);
}
// Returns the found record unchanged, so InsertKey leaves it where it is and only the count shows
// that it was asked.
void* AVL_CALL count_realloc(void* record, void*, void*) {
    ++g_calls.reallocs;
    return record;
}
void* AVL_CALL count_free(void*, void*, void*) {
    ++g_calls.frees;
    return nullptr;
}
void AVL_CALL count_kill(void*, void*) { ++g_calls.kills; }

// A tree of the given keys, inserted in order, whose callbacks count calls.
struct Counting : Tree {
    // The table is swapped before the inserts, so building the tree counts as well; the reset at
    // the end wipes that. It also wipes the counts of an earlier Counting, so tallies are read
    // before the next tree is built.
    explicit Counting(std::initializer_list<int> keys) : Tree(fixture::kLayouts[1]) {
        table = AVL_VirtualTable{count_malloc, count_realloc, count_free, count_kill};
        for (int k : keys) AVL_Insert(h, &k, records.make(k));
        g_calls = {};
    }
    std::string shape() const { return fixture::shape_of(*this, h->Root); }
};

// With no equal key to find, the six policies must agree: one Malloc call, and its record becomes
// the root.
TEST(Insert, EmptyTreeGetsTheRecordAsRoot) {
    using Op = void* (*)(AVL_Handle*, void*, void*);
    const Op ops[] = {AVL_Insert, AVL_InsertStabil, AVL_InsertUnique, AVL_InsertSearchKey, AVL_InsertKey, AVL_InsertGetKey};
    for (Op op : ops) {
        Counting t{};
        int key = 5;
        Node r = t.records.make(key);
        void* result = op(t.h, &key, r);
        EXPECT_EQ(g_calls.mallocs, 1);
        EXPECT_EQ(t.h->Root, r);
        // InsertGetKey returns the record it takes out of the tree, so null here means that the
        // key was absent and the new record went in.
        EXPECT_EQ(result, op == AVL_InsertGetKey ? nullptr : r);
    }
}

TEST(Insert, RotationsOnInsertion) {
    // Three records each right of the others: one single rotation.
    Counting rising{1, 2, 3};
    EXPECT_EQ(rising.shape(), "2(1,3)");
    // Highest, lowest, middle: one double rotation.
    Counting zigzag{3, 1, 2};
    EXPECT_EQ(zigzag.shape(), "2(1,3)");
    // After either rotation the three records form a perfect tree, so a balance other than 0 would
    // mean the retrace left a stale value behind.
    for (Tree* t : {static_cast<Tree*>(&rising), static_cast<Tree*>(&zigzag)}) {
        const avl::Links L = t->links();
        for (Node n : fixture::validate(*t).inorder) EXPECT_EQ(L.balance(n), 0);
    }
}

// records is indexed in order of creation: in the first tree records[1] is 10, in the second
// records[2] is 30. Sending the duplicate to the side that is not deeper spares a rotation:
// 20(10,30(-,40)) becomes level once 10 gains a right child.
TEST(Insert, DuplicateGoesBesideTheFirstEqualRecord) {
    // Root balance +1: the duplicate becomes the rightmost of its left subtree.
    Counting leaning_right{20, 10, 30, 40};
    int key = 20;
    Node dup = leaning_right.records.make(key);
    AVL_Insert(leaning_right.h, &key, dup);
    EXPECT_EQ(leaning_right.links().child(leaning_right.records[1], avl::Side::Right), dup);
    // Root balance 0 or -1: the leftmost of its right subtree.
    Counting level{20, 10, 30};
    Node dup2 = level.records.make(key);
    AVL_Insert(level.h, &key, dup2);
    EXPECT_EQ(level.links().child(level.records[2], avl::Side::Left), dup2);
    EXPECT_EQ(level.shape(), "20(10,30(20,-))");
    EXPECT_TRUE(fixture::validate(level)) << fixture::validate(level).problem;
}

// Seven more 5s under one root force rotations, which must not disturb the order among equals.
TEST(Insert, StabilKeepsEqualRecordsInInsertionOrder) {
    Counting t{5, 1, 9};
    Node first = nullptr, last = nullptr;
    for (int i = 0; i < 7; ++i) {
        int key = 5;
        Node r = t.records.make(key);
        AVL_InsertStabil(t.h, &key, r);
        if (!first) first = r;
        last = r;
    }
    const fixture::Verdict v = fixture::validate(t);
    ASSERT_TRUE(v) << v.problem;
    // The equal records follow the one already there, in the order they came.
    std::vector<Node> fives;
    for (Node n : v.inorder)
        if (t.records.key(n) == 5) fives.push_back(n);
    ASSERT_EQ(fives.size(), 8u);
    EXPECT_EQ(fives[0], t.records[0]);
    // records[0] to records[2] are the initial 5, 1 and 9, so the seven later 5s start at
    // records[3]: fives[1] is records[3] and fives[7] is records[9].
    for (std::size_t i = 1; i < fives.size(); ++i) EXPECT_EQ(fives[i], t.records[i + 2]) << i;
    EXPECT_EQ(fives[1], first);
    EXPECT_EQ(fives.back(), last);
}

TEST(Insert, PresentKeyPolicies) {
    int key = 20;
    {
        Counting t{20, 10, 30};
        const std::string before = t.shape();
        EXPECT_EQ(AVL_InsertUnique(t.h, &key, t.records.make(key)), nullptr);
        EXPECT_EQ(AVL_InsertSearchKey(t.h, &key, t.records.make(key)), t.records[0]);
        // A zero sum shows that both policies find the present key before they ask any callback
        // for a record.
        EXPECT_EQ(g_calls.mallocs + g_calls.reallocs + g_calls.frees + g_calls.kills, 0);
        EXPECT_EQ(t.shape(), before);
    }
    {
        Counting t{20, 10, 30};
        EXPECT_EQ(AVL_InsertKey(t.h, &key, t.records.make(key)), t.records[0]);
        EXPECT_EQ(g_calls.reallocs, 1);
        EXPECT_EQ(g_calls.mallocs, 0);
    }
    {
        Counting t{20, 10, 30, 5};
        // A present key makes InsertGetKey a removal: 20, the root with two children, is unlinked
        // and handed to the caller without going through Free. The absent 7 below takes the other
        // branch and is inserted.
        EXPECT_EQ(AVL_InsertGetKey(t.h, &key, t.records.make(key)), t.records[0]);
        EXPECT_EQ(g_calls.mallocs + g_calls.reallocs + g_calls.frees, 0);
        const fixture::Verdict v = fixture::validate(t);
        ASSERT_TRUE(v) << v.problem;
        EXPECT_EQ(fixture::keys_of(t.records, v.inorder), (std::vector<int>{5, 10, 30}));
        int absent = 7;
        EXPECT_EQ(AVL_InsertGetKey(t.h, &absent, t.records.make(absent)), nullptr);
        EXPECT_EQ(fixture::keys_of(t.records, fixture::validate(t).inorder), (std::vector<int>{5, 7, 10, 30}));
    }
}

// Realloc callbacks that move the found record to a copy, or refuse.
Node g_copy = nullptr;
// data is the spare record passed to InsertKey. The copy takes the whole record, key and links
// included, and its length must be that of the layout Counting uses.
void* AVL_CALL move_to_copy(void* record, void*, void* data) {
    std::memcpy(data, record, fixture::kLayouts[1].size);
    g_copy = data;
    return data;
}
void* AVL_CALL refuse(void*, void*, void*) { return nullptr; }

TEST(Insert, InsertKeyPutsTheSettledRecordInPlace) {
    // The three keys cover the three places where the link to the found record can sit: the
    // handle's Root, a parent's left link and a parent's right link.
    for (int key : {20, 10, 30}) {  // the root, a left child, a right child
        Counting t{20, 10, 30};
        t.table.Realloc = move_to_copy;
        Node copy = t.records.make(0);
        // Looked up before the call, because afterwards the old record must no longer be reachable
        // from the root.
        Node found = static_cast<Node>(AVL_SearchKey(t.h, &key));
        EXPECT_EQ(AVL_InsertKey(t.h, &key, copy), copy);
        const fixture::Verdict v = fixture::validate(t);
        ASSERT_TRUE(v) << v.problem;
        EXPECT_EQ(std::count(v.inorder.begin(), v.inorder.end(), copy), 1);
        EXPECT_EQ(std::count(v.inorder.begin(), v.inorder.end(), found), 0);
        if (key == 20) {
            EXPECT_EQ(t.h->Root, copy);
        }
    }
    // A Realloc that gives nothing back leaves the tree as it was.
    Counting t{20, 10, 30};
    t.table.Realloc = refuse;
    int key = 10;
    EXPECT_EQ(AVL_InsertKey(t.h, &key, t.records.make(key)), nullptr);
    EXPECT_EQ(t.shape(), "20(10,30)");
}

// The absent 25 and the stable duplicate of 20 both need a new record, so a null from Malloc ends
// them. InsertSearchKey finds 20 present and still returns its record.
TEST(Insert, RefusedMallocChangesNothing) {
    Counting t{20, 10, 30};
    t.table.Malloc = AVL_Malloc_RetNull;
    int absent = 25, present = 20;
    EXPECT_EQ(AVL_Insert(t.h, &absent, nullptr), nullptr);
    EXPECT_EQ(AVL_InsertStabil(t.h, &present, nullptr), nullptr);
    EXPECT_EQ(AVL_InsertSearchKey(t.h, &present, nullptr), t.records[0]);
    EXPECT_EQ(t.shape(), "20(10,30)");
}

TEST(Insert, StrcmpStyleComparatorResults) {
    // compare_int answers with magnitudes other than 1; only signs count.
    Tree t(fixture::kLayouts[2]);
    // 20 arrives below 10 and 30, and 80 below 90 and 70, so both mirrored double rotations run on
    // these comparator results.
    for (int k : {50, 10, 90, 30, 70, 20, 80}) AVL_Insert(t.h, &k, t.records.make(k));
    const fixture::Verdict v = fixture::validate(t);
    ASSERT_TRUE(v) << v.problem;
    EXPECT_EQ(fixture::keys_of(t.records, v.inorder), (std::vector<int>{10, 20, 30, 50, 70, 80, 90}));
}

TEST(Insert, CoreOperationsAllocateNothing) {
    Tree t(fixture::kLayouts[1]);
    std::vector<int> keys;
    // 7919 shares no factor with 1000, so the 2000 steps visit each key from 0 to 999 exactly
    // twice, in scattered order.
    for (int i = 0; i < 2000; ++i) keys.push_back((i * 7919) % 1000);
    std::vector<Node> records;
    for (int k : keys) records.push_back(t.records.make(k));
    // Taken once the keys and records exist, so that only the tree operations below are measured.
    const long before = failing_alloc::allocations();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        AVL_Insert(t.h, &keys[i], records[i]);
        AVL_SearchKey(t.h, &keys[i]);
        AVL_SearchGreaterEqual(t.h, &keys[i]);
    }
    // Each k is present twice, so the calls only remove one of the pair and the null data is never
    // linked as a record.
    for (int k = 0; k < 1000; k += 3) AVL_InsertGetKey(t.h, &k, nullptr);
    AVL_MaxDeepth(t.h);
    AVL_MinDeepth(t.h);
    AVL_CountNode(t.h);
    AVL_CheckBalance(t.h);
    EXPECT_EQ(failing_alloc::allocations(), before);
    EXPECT_TRUE(fixture::validate(t));
    // The counter does see the library's own allocations: a copy makes two.
    AVL_Handle* copy = AVL_Copy(t.h);
    // Still measured from the first baseline, although validate has filled a vector in between:
    // the counter must leave the harness's own containers out for this to hold.
    EXPECT_EQ(failing_alloc::allocations(), before + 2);
    AVL_Destruktor(copy);
}

}  // namespace
