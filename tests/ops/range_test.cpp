// Range extraction and joins on fixed shapes: the ends of the key space,
// runs of equal keys around the anchor, the split and join steps on their
// own, joins across every height difference, and what each operation costs
// in comparator calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "ops/range.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using fixture::Tree;

// Every extraction as one signature: (handle, k1, k2) for both kinds.
using Extract = void* (*)(AVL_Handle*, void*, void*);
struct Named {
    const char* name;
    Extract run;
    bool outside;  // returns the records outside the range
};
const Named kExtractions[] = {
    {"GetLess", [](AVL_Handle* h, void* k, void*) { return AVL_GetLess(h, k); }, false},
    {"GetEqualLess", [](AVL_Handle* h, void* k, void*) { return AVL_GetEqualLess(h, k); }, false},
    {"GetGreater", [](AVL_Handle* h, void* k, void*) { return AVL_GetGreater(h, k); }, false},
    {"GetEqualGreater", [](AVL_Handle* h, void* k, void*) { return AVL_GetEqualGreater(h, k); }, false},
    {"GetBetweenKey", [](AVL_Handle* h, void* k, void*) { return AVL_GetBetweenKey(h, k); }, false},
    {"GetBetweenEqualEqual", AVL_GetBetweenEqualEqual, false},
    {"GetBetweenGreaterLess", AVL_GetBetweenGreaterLess, false},
    {"GetOutsideKey", [](AVL_Handle* h, void* k, void*) { return AVL_GetOutsideKey(h, k); }, true},
    {"GetOutsideEqualEqual", AVL_GetOutsideEqualEqual, true},
    {"GetOutsideLessGreater", AVL_GetOutsideLessGreater, true},
};

std::vector<int> keys(const Tree& t, Node root) {
    const fixture::Verdict v = fixture::validate(t, root);
    EXPECT_TRUE(v) << v.problem;
    return fixture::keys_of(t.records, v.inorder);
}

Node perfect(Tree& t, int height) {
    int next = 1;
    return t.h->Root = fixture::build_perfect(t, height, next);
}

TEST(Extract, EmptyTreeGivesNothing) {
    Tree t(fixture::kLayouts[0]);
    int k1 = 1, k2 = 5;
    for (const Named& op : kExtractions) {
        EXPECT_EQ(op.run(t.h, &k1, &k2), nullptr) << op.name;
        EXPECT_EQ(t.h->Root, nullptr) << op.name;
    }
}

// Bounds before every record, after every record, around all of them and
// around none: each operation takes all or nothing and leaves a sound tree
// (with its old shape when it takes nothing).
TEST(Extract, AllOrNothing) {
    struct Case {
        const char* op;
        int k1, k2;
        bool takes_all;
    };
    const Case cases[] = {
        {"GetLess", 0, 0, false},        {"GetLess", 99, 0, true},
        {"GetEqualLess", 0, 0, false},   {"GetEqualLess", 15, 0, true},
        {"GetGreater", 15, 0, false},    {"GetGreater", 0, 0, true},
        {"GetEqualGreater", 99, 0, false}, {"GetEqualGreater", 1, 0, true},
        {"GetBetweenKey", 40, 0, false},
        {"GetBetweenEqualEqual", 16, 30, false}, {"GetBetweenEqualEqual", 1, 15, true},
        {"GetBetweenEqualEqual", 9, 3, false},   {"GetBetweenGreaterLess", 1, 2, false},
        {"GetBetweenGreaterLess", 0, 16, true},  {"GetBetweenGreaterLess", 5, 5, false},
        {"GetOutsideKey", 40, 0, true},          {"GetOutsideEqualEqual", 0, 16, false},
        {"GetOutsideEqualEqual", 1, 2, true},    {"GetOutsideLessGreater", 1, 15, false},
        {"GetOutsideLessGreater", 9, 3, true},   {"GetOutsideLessGreater", 16, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << "(" << c.k1 << ", " << c.k2 << ")");
        Tree t(fixture::kLayouts[1]);
        const Node root = perfect(t, 4);  // keys 1..15
        const std::string shape = fixture::shape_of(t, root);
        const Named& op = *std::find_if(std::begin(kExtractions), std::end(kExtractions),
                                        [&](const Named& n) { return std::string(n.name) == c.op; });
        int k1 = c.k1, k2 = c.k2;
        const Node taken = static_cast<Node>(op.run(t.h, &k1, &k2));
        if (c.takes_all) {
            EXPECT_EQ(keys(t, taken).size(), 15u);
            EXPECT_EQ(t.h->Root, nullptr);
        } else {
            EXPECT_EQ(taken, nullptr);
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), shape);
        }
        EXPECT_TRUE(fixture::reports.empty());
    }
}

// Runs of the same key reach deep into both subtrees of the anchor: the key
// range takes every one of them and nothing else, and the bounds decide
// which ends go along.
TEST(Extract, RunsOfEqualKeysAroundTheAnchor) {
    const std::string shape = "5(3(1,5(5,5)),5(5(5,5),9(7,-)))";
    struct Case {
        const char* op;
        int k1, k2;
        std::vector<int> taken, left;
    };
    const std::vector<int> fives(8, 5);
    const Case cases[] = {
        {"GetBetweenKey", 5, 0, fives, {1, 3, 7, 9}},
        {"GetOutsideKey", 5, 0, {1, 3, 7, 9}, fives},
        {"GetLess", 5, 0, {1, 3}, {5, 5, 5, 5, 5, 5, 5, 5, 7, 9}},
        {"GetEqualLess", 5, 0, {1, 3, 5, 5, 5, 5, 5, 5, 5, 5}, {7, 9}},
        {"GetGreater", 5, 0, {7, 9}, {1, 3, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"GetEqualGreater", 5, 0, {5, 5, 5, 5, 5, 5, 5, 5, 7, 9}, {1, 3}},
        {"GetBetweenEqualEqual", 3, 7, {3, 5, 5, 5, 5, 5, 5, 5, 5, 7}, {1, 9}},
        {"GetBetweenGreaterLess", 3, 7, fives, {1, 3, 7, 9}},
        {"GetOutsideEqualEqual", 3, 7, {1, 3, 7, 9}, fives},
        {"GetOutsideLessGreater", 3, 7, {1, 9}, {3, 5, 5, 5, 5, 5, 5, 5, 5, 7}},
        // Only the bounds themselves lie inside the closed range.
        {"GetOutsideEqualEqual", 5, 7, {1, 3, 5, 5, 5, 5, 5, 5, 5, 5, 7, 9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << "(" << c.k1 << ", " << c.k2 << ")");
        for (const fixture::Layout& layout : fixture::kLayouts) {
            Tree t(layout);
            t.h->Root = fixture::build(t, shape);
            ASSERT_TRUE(fixture::validate(t));
            const Named& op = *std::find_if(std::begin(kExtractions), std::end(kExtractions),
                                            [&](const Named& n) { return std::string(n.name) == c.op; });
            int k1 = c.k1, k2 = c.k2;
            const Node taken = static_cast<Node>(op.run(t.h, &k1, &k2));
            EXPECT_EQ(keys(t, taken), c.taken);
            EXPECT_EQ(keys(t, t.h->Root), c.left);
        }
    }
}

// A cut next to one end of a tall tree leaves one record on one side and a
// balanced tree of all the others.
TEST(Extract, CutNextToAnEnd) {
    Tree t(fixture::kLayouts[2]);
    std::vector<int> all;
    for (int k = 0; k < 3000; ++k) {
        Node n = t.records.make(k);
        AVL_Insert(t.h, &k, n);
        all.push_back(k);
    }
    int key = 1;
    const Node low = static_cast<Node>(AVL_GetLess(t.h, &key));
    EXPECT_EQ(keys(t, low), std::vector<int>{0});
    EXPECT_EQ(keys(t, t.h->Root), std::vector<int>(all.begin() + 1, all.end()));
    AVL_ConcatGreater(t.h, low);
    key = 2998;
    const Node high = static_cast<Node>(AVL_GetGreater(t.h, &key));
    EXPECT_EQ(keys(t, high), std::vector<int>{2999});
    EXPECT_EQ(keys(t, t.h->Root), std::vector<int>(all.begin(), all.end() - 1));
}

// The split and join steps by their internal names, on the cases their
// callers rely on.
TEST(SplitJoin, JoinOfEmptyPiecesGivesMinusTheOldHeight) {
    Tree t(fixture::kLayouts[0]);
    AVL_StackEntry* e = t.h->Stack;
    // The removed record's subtree heights; both pieces lost everything.
    const int heights[][2] = {{4, 3}, {3, 3}, {3, 4}};
    for (const auto& hs : heights) {
        AVL_LinkRecord pieces{nullptr, nullptr, static_cast<std::int16_t>(hs[1] - hs[0])};
        const std::int16_t change = AVL_JoinPfad(t.h, e, &pieces, static_cast<std::int16_t>(-hs[0]),
                                                 static_cast<std::int16_t>(-hs[1]));
        EXPECT_EQ(change, -(1 + std::max(hs[0], hs[1]))) << hs[0] << ", " << hs[1];
        EXPECT_EQ(e->Node, nullptr);
    }
    EXPECT_EQ(t.stack_problem(), "");
}

TEST(SplitJoin, JoinTakesTheMiddleFromTheNonEmptyPiece) {
    for (bool left_empty : {true, false}) {
        Tree t(fixture::kLayouts[1]);
        int next = 10;
        const Node piece = fixture::build_perfect(t, 3, next);  // 10..16
        AVL_LinkRecord pieces{left_empty ? nullptr : piece, left_empty ? piece : nullptr, 0};
        // Old subtrees of height 4 each: the empty piece lost all 4 levels.
        const std::int16_t change = AVL_JoinPfad(t.h, t.h->Stack, &pieces, left_empty ? -4 : -1, left_empty ? -1 : -4);
        const Node joined = t.h->Stack->Node;
        EXPECT_EQ(keys(t, joined), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
        EXPECT_EQ(fixture::validate(t, joined).height, 3);
        EXPECT_EQ(change, 3 - 5);  // against the removed record's old height, 5
        EXPECT_EQ(t.stack_problem(), "");
    }
}

TEST(SplitJoin, DamagedStatesAreReported) {
    Tree t(fixture::kLayouts[0]);
    perfect(t, 3);
    fixture::reports.clear();
    int key = 5;
    AVL_StackEntry* end = AVL_MakeLess(t.h, &key);
    end->Direction = 0;  // no side to cut on: taken as +1
    std::int16_t left = 0, right = 0;
    const Node low = static_cast<Node>(AVL_SplitPfad(t.h, t.h->Stack, end, &left, &right));
    EXPECT_EQ(fixture::reports, (std::vector<fixture::Report>{{111, 32}}));
    EXPECT_EQ(keys(t, low), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(keys(t, t.h->Stack->Node), (std::vector<int>{6, 7}));

    fixture::reports.clear();
    AVL_LinkRecord pieces{low, t.h->Stack->Node, 7};  // a balance no tree has: taken as 0
    AVL_JoinPfad(t.h, t.h->Stack, &pieces, left, right);
    EXPECT_EQ(fixture::reports, (std::vector<fixture::Report>{{116, 20}}));
    EXPECT_EQ(keys(t, t.h->Stack->Node), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(t.stack_problem(), "");
}

// The gap descents through a subtree from any entry: the entries before
// start are left alone, ties go to the side each one names, and an empty
// subtree gives start itself, holding null.
TEST(SplitJoin, GapDescentsThroughASubtree) {
    struct Case {
        bool equal_less;
        int key;
        std::vector<std::pair<int, int>> path;  // (key, Direction) from start on
    };
    const Case cases[] = {
        {false, 6, {{6, -1}, {5, +1}}},  // the gap before 6
        {true, 6, {{6, +1}, {7, -1}}},   // the gap after 6
        {false, 0, {{6, -1}, {5, -1}}},
        {true, 9, {{6, +1}, {7, +1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.equal_less ? "MakeSubEqualLess " : "MakeSubLess ") << c.key);
        Tree t(fixture::kLayouts[2]);
        const Node root = perfect(t, 3);  // 4(2(1,3),6(5,7))
        AVL_StackEntry* const start = t.h->Stack + 1;
        t.h->Stack[0] = AVL_StackEntry{root, +1};
        int key = c.key;
        const Node sub = t.links().child(root, avl::Side::Right);
        AVL_StackEntry* const end = c.equal_less ? AVL_MakeSubEqualLess(t.h, start, sub, &key)
                                                 : AVL_MakeSubLess(t.h, start, sub, &key);
        ASSERT_EQ(end - start + 1, static_cast<std::ptrdiff_t>(c.path.size()));
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            EXPECT_EQ(t.records.key(start[i].Node), c.path[i].first) << "entry " << i;
            EXPECT_EQ(start[i].Direction, c.path[i].second) << "entry " << i;
        }
        EXPECT_EQ(end[1].Node, nullptr);
        EXPECT_EQ(t.h->Stack[0].Node, root);
        EXPECT_EQ(t.h->Stack[0].Direction, +1);
        EXPECT_EQ(AVL_MakeSubLess(t.h, start, nullptr, &key), start);
        EXPECT_EQ(start->Node, nullptr);
        EXPECT_EQ(t.stack_problem(), "");
    }
}

// Joins across every height difference from 0 to 17 levels, in both
// directions and with both operations, including one record against
// 100 000; no comparator is called.
TEST(Concat, AnyHeightDifference) {
    std::mt19937 rng(7);
    for (int difference = 0; difference <= 17; ++difference) {
        for (bool handle_taller : {false, true}) {
            for (bool less : {true, false}) {
                SCOPED_TRACE(testing::Message() << "difference " << difference << (handle_taller ? ", handle taller" : "")
                                                << (less ? ", ConcatLess" : ", ConcatGreater"));
                Tree t(fixture::kLayouts[difference % 3], fixture::compare_int_counted);
                const int low = 1 + difference % 2;
                const int h_handle = handle_taller ? low + difference : low;
                const int h_other = handle_taller ? low : low + difference;
                // ConcatLess appends records after the handle's; ConcatGreater prepends them.
                int next = 0;
                Node first = fixture::build_random(t, less ? h_handle : h_other, next, rng);
                Node second = fixture::build_random(t, less ? h_other : h_handle, next, rng);
                t.h->Root = less ? first : second;
                const long calls = fixture::compare_calls;
                less ? AVL_ConcatLess(t.h, second) : AVL_ConcatGreater(t.h, first);
                EXPECT_EQ(fixture::compare_calls, calls);
                const fixture::Verdict v = fixture::validate(t);
                ASSERT_TRUE(v) << v.problem;
                ASSERT_EQ(v.inorder.size(), static_cast<std::size_t>(next));
                EXPECT_LE(v.height, std::max(h_handle, h_other) + 1);
            }
        }
    }
    // One record against 100 000: appended to it, and prepended to them.
    for (bool single_in_handle : {true, false}) {
        Tree t(fixture::kLayouts[0], fixture::compare_int_counted);
        AVL_Handle* other = AVL_Copy(t.h);
        AVL_Handle* many = single_in_handle ? other : t.h;
        for (int k = 1; k <= 100000; ++k) AVL_Insert(many, &k, t.records.make(k));
        int single = 0;
        AVL_Insert(single_in_handle ? t.h : other, &single, t.records.make(single));
        const long calls = fixture::compare_calls;
        single_in_handle ? AVL_ConcatLess(t.h, AVL_GetTree(other)) : AVL_ConcatGreater(t.h, AVL_GetTree(other));
        EXPECT_EQ(fixture::compare_calls, calls);
        const fixture::Verdict v = fixture::validate(t);
        ASSERT_TRUE(v) << v.problem;
        EXPECT_EQ(v.inorder.size(), 100001u);
        AVL_Destruktor(other);
    }
}

TEST(Concat, NullOrEmpty) {
    Tree t(fixture::kLayouts[0]);
    const Node root = perfect(t, 3);
    const std::string shape = fixture::shape_of(t, root);
    AVL_ConcatLess(t.h, nullptr);
    AVL_ConcatGreater(t.h, nullptr);
    EXPECT_EQ(fixture::shape_of(t, t.h->Root), shape);
    // Into an empty handle, the other tree becomes the handle's.
    AVL_Handle* empty = AVL_Copy(t.h);
    AVL_ConcatGreater(empty, AVL_GetTree(t.h));
    EXPECT_EQ(empty->Root, root);
    AVL_Destruktor(empty);
}

// Comparator calls: a one-sided extraction makes one descent, a between or
// outside one the anchor descent (two calls a level for two bounds) and one
// descent through each subtree of the anchor; deletions the same, plus
// nothing for the records they destroy.
TEST(Cost, ComparatorCallsStayWithinTheHeight) {
    using Op = void (*)(AVL_Handle*, int*, int*);
    struct Case {
        const char* name;
        Op run;
        int descents;  // of the height
    };
    const Case cases[] = {
        {"GetLess", [](AVL_Handle* h, int* k, int*) { AVL_GetLess(h, k); }, 1},
        {"GetEqualLess", [](AVL_Handle* h, int* k, int*) { AVL_GetEqualLess(h, k); }, 1},
        {"GetGreater", [](AVL_Handle* h, int* k, int*) { AVL_GetGreater(h, k); }, 1},
        {"GetEqualGreater", [](AVL_Handle* h, int* k, int*) { AVL_GetEqualGreater(h, k); }, 1},
        {"GetBetweenKey", [](AVL_Handle* h, int* k, int*) { AVL_GetBetweenKey(h, k); }, 2},
        {"GetBetweenEqualEqual", [](AVL_Handle* h, int* a, int* b) { AVL_GetBetweenEqualEqual(h, a, b); }, 2},
        {"GetBetweenGreaterLess", [](AVL_Handle* h, int* a, int* b) { AVL_GetBetweenGreaterLess(h, a, b); }, 2},
        {"GetOutsideKey", [](AVL_Handle* h, int* k, int*) { AVL_GetOutsideKey(h, k); }, 2},
        {"GetOutsideEqualEqual", [](AVL_Handle* h, int* a, int* b) { AVL_GetOutsideEqualEqual(h, a, b); }, 2},
        {"GetOutsideLessGreater", [](AVL_Handle* h, int* a, int* b) { AVL_GetOutsideLessGreater(h, a, b); }, 2},
        {"DelLess", [](AVL_Handle* h, int* k, int*) { AVL_DelLess(h, k, nullptr); }, 1},
        {"DelEqualGreater", [](AVL_Handle* h, int* k, int*) { AVL_DelEqualGreater(h, k, nullptr); }, 1},
        {"DelBetweenKey", [](AVL_Handle* h, int* k, int*) { AVL_DelBetweenKey(h, k, nullptr); }, 2},
        {"DelBetweenEqualEqual", [](AVL_Handle* h, int* a, int* b) { AVL_DelBetweenEqualEqual(h, a, b, nullptr); }, 2},
        {"DelBetweenGreaterLess", [](AVL_Handle* h, int* a, int* b) { AVL_DelBetweenGreaterLess(h, a, b, nullptr); }, 2},
        {"DelOutsideKey", [](AVL_Handle* h, int* k, int*) { AVL_DelOutsideKey(h, k, nullptr); }, 2},
        {"DelOutsideLessGreater", [](AVL_Handle* h, int* a, int* b) { AVL_DelOutsideLessGreater(h, a, b, nullptr); }, 2},
        {"DelTree", [](AVL_Handle* h, int*, int*) { AVL_DelTree(h, nullptr); }, 0},
    };
    // 100 000 records, four to a key, inserted in random order.
    std::vector<int> order(100000);
    for (int i = 0; i < 100000; ++i) order[i] = i / 4;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    const int bounds[][2] = {{12000, 12000}, {-5, 30000}, {10001, 20001}, {24999, 25000}, {30000, 2}};
    for (const Case& c : cases) {
        Tree t(fixture::kLayouts[0], fixture::compare_int_counted);
        for (int& k : order) AVL_Insert(t.h, &k, t.records.make(k));
        for (const auto& b : bounds) {
            SCOPED_TRACE(testing::Message() << c.name << "(" << b[0] << ", " << b[1] << ")");
            const int height = AVL_MaxDeepth(t.h);
            int k1 = b[0], k2 = b[1];
            const long calls = fixture::compare_calls;
            c.run(t.h, &k1, &k2);
            EXPECT_LE(fixture::compare_calls - calls, c.descents * height);
            ASSERT_TRUE(fixture::validate(t));
            // Joining cut trees back calls no comparator either.
        }
    }
}

// Only the comparator's sign counts: one answering with the extremes of
// int32 gives the same trees as one answering -1, 0, +1.
std::int32_t AVL_CALL compare_unit(void* field, void* key) {
    const std::int32_t r = fixture::compare_int(field, key);
    return (r > 0) - (r < 0);
}
std::int32_t AVL_CALL compare_extreme(void* field, void* key) {
    const std::int32_t r = fixture::compare_int(field, key);
    return r > 0 ? INT32_MAX : r < 0 ? INT32_MIN : 0;
}

TEST(Extract, LargeComparatorResultsActLikeTheirSign) {
    for (const Named& op : kExtractions) {
        SCOPED_TRACE(op.name);
        Tree unit(fixture::kLayouts[0], compare_unit), extreme(fixture::kLayouts[0], compare_extreme);
        for (Tree* t : {&unit, &extreme})
            for (int i = 0; i < 500; ++i) {
                int k = (i * 37) % 101;
                AVL_Insert(t->h, &k, t->records.make(k));
            }
        int k1 = 30, k2 = 60;
        const Node a = static_cast<Node>(op.run(unit.h, &k1, &k2));
        const Node b = static_cast<Node>(op.run(extreme.h, &k1, &k2));
        EXPECT_EQ(fixture::shape_of(unit, a), fixture::shape_of(extreme, b));
        EXPECT_EQ(fixture::shape_of(unit, unit.h->Root), fixture::shape_of(extreme, extreme.h->Root));
        EXPECT_FALSE(keys(unit, a).empty());
    }
}

}  // namespace

namespace {

// Balances of any 16-bit value on a long right-leaning chain and on a bushy
// tree: every range operation and join ends, reads no null link and stays
// inside the path stack (the sanitizers watch the stack's bounds); reports
// may come.
TEST(Damaged, RangeOperationsEndInsideTheStack) {
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        for (const Named& op : kExtractions) {
            for (int extra : {0, 1, 2}) {  // extraction, then a join, or a deletion instead
                SCOPED_TRACE(testing::Message() << op.name << ", round " << round << ", variant " << extra);
                Tree t(fixture::kLayouts[round % 3]);
                const avl::Links L = t.links();
                int next = 0;
                Node root = nullptr;
                if (round % 2 == 0) {
                    for (int i = 0; i < 120; ++i) {  // a chain far deeper than the stack
                        Node n = t.records.make(119 - i);
                        L.set_child(n, avl::Side::Right, root);
                        root = n;
                    }
                } else {
                    root = fixture::build_random(t, 9, next, rng);
                }
                for (std::size_t i = 0; i < t.records.size(); ++i)
                    L.set_balance(t.records[i], static_cast<std::int16_t>(rng()));
                t.h->Root = root;
                int k1 = static_cast<int>(rng() % 130), k2 = static_cast<int>(rng() % 130);
                if (extra == 2) {
                    AVL_DelBetweenEqualEqual(t.h, &k1, &k2, nullptr);
                    EXPECT_EQ(t.stack_problem(), "");
                    AVL_DelOutsideLessGreater(t.h, &k1, &k2, nullptr);
                    EXPECT_EQ(t.stack_problem(), "");
                    continue;
                }
                Node taken = static_cast<Node>(op.run(t.h, &k1, &k2));
                EXPECT_EQ(t.stack_problem(), "");
                if (extra == 1) {
                    AVL_ConcatLess(t.h, taken);
                    EXPECT_EQ(t.stack_problem(), "");
                }
            }
        }
    }
    fixture::reports.clear();
}

}  // namespace
