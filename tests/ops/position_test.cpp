// Positioning by structure and by key: the exact paths left on the stack,
// empty places, runs of equal keys, the gap and split invariants the range
// operations rely on, and the neighbours the searches name.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/path.hpp"
#include "support/path_check.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using avl::Side;
using fixture::End;
using fixture::Tree;

// Inserts a record for each key, in the given order.
void insert_all(Tree& t, const std::vector<int>& keys) {
    for (int key : keys) {
        int k = key;
        ASSERT_NE(AVL_Insert(t.h, &k, t.records.make(key)), nullptr);
    }
}

// n records with keys drawn from 0..key_space-1: runs of equal keys abound
// when key_space is small.
void grow(Tree& t, int n, int key_space, std::mt19937& rng) {
    std::vector<int> keys(static_cast<std::size_t>(n));
    for (int& k : keys) k = static_cast<int>(rng() % static_cast<unsigned>(key_space));
    insert_all(t, keys);
}

void collect(const avl::Links& L, Node n, std::vector<Node>& out) {
    if (n == nullptr) return;
    collect(L, L.child(n, Side::Left), out);
    out.push_back(n);
    collect(L, L.child(n, Side::Right), out);
}

std::vector<Node> subtree(const Tree& t, Node n) {
    std::vector<Node> out;
    collect(t.links(), n, out);
    return out;
}

bool contains(const std::vector<Node>& nodes, Node n) { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); }

// The random trees most tests run over: sizes and key spaces that give long
// runs, short runs and none.
struct RandomCase {
    int records;
    int key_space;
};
const RandomCase kRandomCases[] = {{1, 1}, {2, 1}, {3, 1}, {7, 2}, {20, 4}, {40, 8}, {64, 1000}, {150, 30}, {300, 12}};

template <class Body>
void for_random_trees(Body body) {
    std::mt19937 rng(20250101);
    int i = 0;
    for (const RandomCase& c : kRandomCases) {
        for (int round = 0; round < 3; ++round, ++i) {
            Tree t(fixture::kLayouts[i % 3]);
            grow(t, c.records, c.key_space, rng);
            const fixture::Verdict v = fixture::validate(t);
            ASSERT_TRUE(v) << v.problem;
            SCOPED_TRACE(testing::Message() << c.records << " records, keys below " << c.key_space << ", round " << round);
            body(t, v.inorder, c.key_space);
        }
    }
}

using KeyOp = AVL_StackEntry* (*)(AVL_Handle*, void*);
using RangeOp = AVL_StackEntry* (*)(AVL_Handle*, void*, void*);

TEST(Position, EmptyTreeGivesTheBaseEntryHoldingNullWithoutComparing) {
    const KeyOp key_ops[] = {AVL_MakePred,     AVL_MakeSucc,     AVL_MakePredKey, AVL_MakeSuccKey, AVL_MakeKey,
                             AVL_MakeFirstKey, AVL_MakeLastKey,  AVL_MakeLess,    AVL_MakeEqualLess};
    Tree t(fixture::kLayouts[1], fixture::compare_int_counted);
    fixture::compare_calls = 0;
    int key = 3, high = 9;
    for (auto op : {AVL_MakeRoot, AVL_MakeMin, AVL_MakeMax}) {
        t.h->Stack->Direction = 55;
        AVL_StackEntry* pos = op(t.h);
        EXPECT_EQ(fixture::check_path(t.h, pos, End::Nothing), "");
        EXPECT_EQ(pos->Direction, 0);
    }
    int i = 0;
    for (KeyOp op : key_ops) {
        SCOPED_TRACE(testing::Message() << "key operation " << i++);
        t.h->Stack->Node = &key;  // stale contents must not survive
        EXPECT_EQ(fixture::check_path(t.h, op(t.h, &key), End::Nothing), "");
    }
    for (RangeOp op : {AVL_MakeBetweenEqualEqual, AVL_MakeBetweenGreaterLess}) {
        t.h->Stack->Node = &key;
        EXPECT_EQ(fixture::check_path(t.h, op(t.h, &key, &high), End::Nothing), "");
    }
    // The structural neighbour operations mark the base entry as a path end.
    for (KeyOp op : {AVL_MakePred, AVL_MakeSucc}) {
        t.h->Stack->Direction = 55;
        EXPECT_EQ(op(t.h, &key)->Direction, 0);
    }
    EXPECT_EQ(fixture::compare_calls, 0);
    EXPECT_EQ(t.h->Root, nullptr);
}

TEST(Position, MinMaxAndRootFollowTheSpines) {
    struct Row {
        const char* shape;
        const char* min;
        const char* max;
    };
    const Row rows[] = {
        {"1", "1. ", "1. "},
        {"2(1,-)", "2< 1. ", "2. "},
        {"1(-,2)", "1. ", "1> 2. "},
        {"4(2(1,3),6(5,-))", "4< 2< 1. ", "4> 6. "},
        {"8(4(2(1,3),6(5,7)),12(10(9,11),14(13,15)))", "8< 4< 2< 1. ", "8> 12> 14> 15. "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        Tree t(fixture::kLayouts[2], fixture::compare_int_counted);
        t.h->Root = fixture::build(t, row.shape);
        fixture::compare_calls = 0;
        for (bool min : {true, false}) {
            // Nothing above the extreme's own entry is written.
            for (int i = 0; i <= avl::kHandleDepth; ++i) t.h->Stack[i] = AVL_StackEntry{&t, 55};
            AVL_StackEntry* pos = min ? AVL_MakeMin(t.h) : AVL_MakeMax(t.h);
            EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
            EXPECT_EQ(fixture::path_text(t, pos), min ? row.min : row.max);
            for (AVL_StackEntry* e = pos + 1; e <= t.h->Stack + avl::kHandleDepth; ++e) {
                EXPECT_TRUE(e->Node == &t && e->Direction == 55) << "entry " << e - t.h->Stack;
            }
        }
        t.h->Stack->Direction = 55;
        AVL_StackEntry* pos = AVL_MakeRoot(t.h);
        EXPECT_EQ(pos, t.h->Stack);
        EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
        EXPECT_EQ(fixture::compare_calls, 0);
    }
}

// Exact paths on two small trees, one of them with a run of three 5s: in
// order 1 5a 5b 5c 9, 5b the root, 5a its left child, 5c the left child of 9.
TEST(Position, ExactPathsByKey) {
    struct Row {
        const char* shape;
        const char* op;
        int key, high;
        End end;
        const char* path;  // the position's own Direction only for Record and Gap
    };
    const char* const kSmall = "4(2(1,3),6(5,-))";
    const char* const kRun = "5(5(1,-),9(5,-))";
    const Row rows[] = {
        {kSmall, "Key", 4, 0, End::Record, "4. "},
        {kSmall, "Key", 3, 0, End::Record, "4< 2> 3. "},
        {kSmall, "Key", 7, 0, End::EmptyPlace, "4> 6> -"},
        {kSmall, "FirstKey", 7, 0, End::EmptyPlace, "4> 6> -"},
        {kSmall, "LastKey", 0, 0, End::EmptyPlace, "4< 2< 1< -"},
        {kSmall, "Less", 4, 0, End::Gap, "4< 2> 3> "},
        {kSmall, "Less", 0, 0, End::Gap, "4< 2< 1< "},   // before every record: all -1
        {kSmall, "Less", 9, 0, End::Gap, "4> 6> "},      // after every record: all +1
        {kSmall, "EqualLess", 4, 0, End::Gap, "4> 6< 5< "},
        {kSmall, "EqualLess", 6, 0, End::Gap, "4> 6> "},  // the greatest key
        {kSmall, "Pred", 4, 0, End::Record, "4< 2> 3. "},  // down the left subtree's right spine
        {kSmall, "Succ", 4, 0, End::Record, "4> 6< 5. "},
        {kSmall, "Pred", 5, 0, End::Record, "4. "},        // no left subtree: the last right turn
        {kSmall, "Succ", 3, 0, End::Record, "4. "},
        {kSmall, "Pred", 1, 0, End::Nothing, ""},
        {kSmall, "Succ", 6, 0, End::Nothing, ""},
        {kSmall, "Pred", 7, 0, End::Record, "4> 6. "},     // absent: the greatest record less
        {kSmall, "Succ", 0, 0, End::Record, "4< 2< 1. "},
        {kSmall, "PredKey", 7, 0, End::Nothing, ""},
        {kSmall, "SuccKey", 0, 0, End::Nothing, ""},
        {kSmall, "PredKey", 5, 0, End::Record, "4. "},
        {kSmall, "SuccKey", 3, 0, End::Record, "4. "},
        {kSmall, "SuccKey", 6, 0, End::Nothing, ""},
        {kSmall, "BetweenEqualEqual", 2, 3, End::Split, "4< 2"},
        {kSmall, "BetweenEqualEqual", 1, 6, End::Split, "4"},  // the range holds the root
        {kSmall, "BetweenGreaterLess", 1, 6, End::Split, "4"},
        {kSmall, "BetweenEqualEqual", 4, 4, End::Split, "4"},
        {kSmall, "BetweenEqualEqual", 5, 5, End::Split, "4> 6< 5"},
        {kSmall, "BetweenGreaterLess", 2, 3, End::EmptyPlace, "4< 2> 3< -"},  // adjacent keys
        {kSmall, "BetweenGreaterLess", 4, 5, End::EmptyPlace, "4> 6< 5< -"},
        {kSmall, "BetweenGreaterLess", 3, 3, End::EmptyPlace, "4< 2> 3> -"},  // low equal to high
        {kSmall, "BetweenEqualEqual", 5, 3, End::EmptyPlace, "4> 6< 5< -"},   // low after high
        {kSmall, "BetweenEqualEqual", 7, 8, End::EmptyPlace, "4> 6> -"},
        {kRun, "Key", 5, 0, End::Record, "5. "},
        {kRun, "FirstKey", 5, 0, End::Record, "5< 5. "},
        {kRun, "LastKey", 5, 0, End::Record, "5> 9< 5. "},
        {kRun, "Less", 5, 0, End::Gap, "5< 5< 1> "},      // the whole run after the gap
        {kRun, "EqualLess", 5, 0, End::Gap, "5> 9< 5> "},  // the whole run before it
        {kRun, "Pred", 5, 0, End::Record, "5< 5. "},       // an equal record may be the neighbour
        {kRun, "Succ", 5, 0, End::Record, "5> 9< 5. "},
        {kRun, "PredKey", 5, 0, End::Record, "5< 5. "},
        {kRun, "BetweenEqualEqual", 5, 5, End::Split, "5"},
        {kRun, "BetweenGreaterLess", 5, 5, End::EmptyPlace, "5> 9< 5> -"},
        {kRun, "BetweenGreaterLess", 4, 6, End::Split, "5"},
        {kRun, "BetweenGreaterLess", 5, 9, End::EmptyPlace, "5> 9< 5> -"},
    };
    const std::pair<const char*, KeyOp> key_ops[] = {
        {"Key", AVL_MakeKey},   {"FirstKey", AVL_MakeFirstKey}, {"LastKey", AVL_MakeLastKey}, {"Less", AVL_MakeLess},
        {"EqualLess", AVL_MakeEqualLess}, {"Pred", AVL_MakePred}, {"Succ", AVL_MakeSucc}, {"PredKey", AVL_MakePredKey},
        {"SuccKey", AVL_MakeSuccKey}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.shape << ": " << row.op << " " << row.key << " " << row.high);
        Tree t(fixture::kLayouts[1]);
        t.h->Root = fixture::build(t, row.shape);
        Node const root = t.h->Root;
        int key = row.key, high = row.high;
        AVL_StackEntry* pos = nullptr;
        for (const auto& [name, op] : key_ops)
            if (std::string(name) == row.op) pos = op(t.h, &key);
        if (std::string(row.op) == "BetweenEqualEqual") pos = AVL_MakeBetweenEqualEqual(t.h, &key, &high);
        if (std::string(row.op) == "BetweenGreaterLess") pos = AVL_MakeBetweenGreaterLess(t.h, &key, &high);
        ASSERT_NE(pos, nullptr);
        EXPECT_EQ(fixture::check_path(t.h, pos, row.end), "");
        if (row.end != End::Nothing) {
            EXPECT_EQ(fixture::path_text(t, pos, row.end == End::Record || row.end == End::Gap), row.path);
        }
        EXPECT_EQ(t.h->Root, root);
        EXPECT_EQ(fixture::shape_of(t, t.h->Root), row.shape);
    }
}

TEST(Position, OneRecord) {
    Tree t(fixture::kLayouts[0]);
    t.h->Root = fixture::build(t, "5");
    int five = 5, six = 6, four = 4;
    EXPECT_EQ(fixture::check_path(t.h, AVL_MakePred(t.h, &five), End::Nothing), "");
    EXPECT_EQ(t.h->Root, t.records[0]);
    AVL_StackEntry* pos = AVL_MakePred(t.h, &six);
    EXPECT_EQ(pos, t.h->Stack);
    EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
    pos = AVL_MakeSucc(t.h, &four);
    EXPECT_EQ(pos, t.h->Stack);
    EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
    EXPECT_EQ(fixture::check_path(t.h, AVL_MakeSuccKey(t.h, &four), End::Nothing), "");
    EXPECT_EQ(fixture::check_path(t.h, AVL_MakeKey(t.h, &four), End::EmptyPlace), "");
    EXPECT_EQ(fixture::path_text(t, AVL_MakeKey(t.h, &six)), "5> -");
}

// A key absent from the tree: the three key positionings agree on the empty
// place where an insertion would link it, and the Key neighbours find nothing.
TEST(Position, AbsentKeyGivesOneEmptyPlace) {
    std::mt19937 rng(7);
    for (int n : {1, 2, 3, 5, 12, 33, 100, 257}) {
        SCOPED_TRACE(testing::Message() << n << " records");
        Tree t(fixture::kLayouts[static_cast<std::size_t>(n) % 3]);
        std::vector<int> keys;
        for (int i = 0; i < n; ++i) keys.push_back(2 * i);
        std::shuffle(keys.begin(), keys.end(), rng);
        insert_all(t, keys);
        const std::vector<Node> inorder = fixture::validate(t).inorder;
        Node const root = t.h->Root;
        for (int key = -1; key <= 2 * n; key += 2) {
            SCOPED_TRACE(testing::Message() << "key " << key);
            AVL_StackEntry* pos = AVL_MakeKey(t.h, &key);
            ASSERT_EQ(fixture::check_path(t.h, pos, End::EmptyPlace), "");
            const std::string path = fixture::path_text(t, pos);
            // The entry below names the neighbour whose empty child the key would fill.
            const AVL_StackEntry& parent = pos[-1];
            const auto less = static_cast<std::size_t>((key + 1) / 2);  // records before the key
            if (parent.Direction == +1) {
                ASSERT_GT(less, 0u);
                EXPECT_EQ(parent.Node, inorder[less - 1]);
            } else {
                ASSERT_LT(less, inorder.size());
                EXPECT_EQ(parent.Node, inorder[less]);
            }
            for (KeyOp op : {AVL_MakeFirstKey, AVL_MakeLastKey}) {
                AVL_StackEntry* other = op(t.h, &key);
                EXPECT_EQ(other, pos);
                EXPECT_EQ(fixture::check_path(t.h, other, End::EmptyPlace), "");
                EXPECT_EQ(fixture::path_text(t, other), path);
            }
            for (KeyOp op : {AVL_MakePredKey, AVL_MakeSuccKey}) {
                EXPECT_EQ(fixture::check_path(t.h, op(t.h, &key), End::Nothing), "");
            }
            EXPECT_EQ(t.h->Root, root);
        }
    }
}

// Key stops at the equal record nearest the root, whose subtree holds the
// whole run; FirstKey and LastKey end at the run's ends.
TEST(Position, RunsOfEqualKeys) {
    for_random_trees([](Tree& t, const std::vector<Node>& inorder, int key_space) {
        for (int key = 0; key < key_space; ++key) {
            std::vector<Node> run;
            for (Node n : inorder)
                if (t.records.key(n) == key) run.push_back(n);
            if (run.empty()) continue;
            SCOPED_TRACE(testing::Message() << "key " << key << ", run of " << run.size());
            AVL_StackEntry* pos = AVL_MakeKey(t.h, &key);
            ASSERT_EQ(fixture::check_path(t.h, pos, End::Record), "");
            const std::vector<Node> below = subtree(t, pos->Node);
            for (Node n : run) EXPECT_TRUE(contains(below, n)) << "an equal record outside the stop's subtree";
            pos = AVL_MakeFirstKey(t.h, &key);
            ASSERT_EQ(fixture::check_path(t.h, pos, End::Record), "");
            EXPECT_EQ(pos->Node, run.front());
            pos = AVL_MakeLastKey(t.h, &key);
            ASSERT_EQ(fixture::check_path(t.h, pos, End::Record), "");
            EXPECT_EQ(pos->Node, run.back());
        }
    });
}

// The gap of MakeLess (ties after it) and MakeEqualLess (ties before it):
// every record of the tree lies on the path or in a subtree that hangs off
// it, so checking each entry's record and the subtree on its untaken side
// classifies them all.
TEST(Position, GapSeparatesTheRecordsBeforeTheKeyFromTheRest) {
    for_random_trees([](Tree& t, const std::vector<Node>& inorder, int key_space) {
        const avl::Links L = t.links();
        for (bool ties_before : {false, true}) {
            for (int key = -1; key <= key_space; ++key) {
                SCOPED_TRACE(testing::Message() << (ties_before ? "MakeEqualLess " : "MakeLess ") << key);
                const auto before = [&](Node n) {
                    const int k = t.records.key(n);
                    return ties_before ? k <= key : k < key;
                };
                AVL_StackEntry* pos = ties_before ? AVL_MakeEqualLess(t.h, &key) : AVL_MakeLess(t.h, &key);
                ASSERT_EQ(fixture::check_path(t.h, pos, End::Gap), "");
                for (AVL_StackEntry* e = t.h->Stack; e <= pos; ++e) {
                    const bool right = e->Direction == +1;
                    EXPECT_EQ(before(e->Node), right) << "entry " << e - t.h->Stack;
                    for (Node n : subtree(t, L.child(e->Node, right ? Side::Left : Side::Right)))
                        EXPECT_EQ(before(n), right) << "a record off entry " << e - t.h->Stack;
                }
                const auto count = static_cast<std::size_t>(std::count_if(inorder.begin(), inorder.end(), before));
                if (pos->Direction == +1) {
                    ASSERT_GT(count, 0u);
                    EXPECT_EQ(pos->Node, inorder[count - 1]) << "the last record before the gap";
                } else {
                    ASSERT_LT(count, inorder.size());
                    EXPECT_EQ(pos->Node, inorder[count]) << "the first record after the gap";
                }
            }
        }
    });
}

// The split node of [low, high] and (low, high): inside the range, its
// subtree holding every record of the range, the entries below it sending
// records before the range right and records after it left.
TEST(Position, SplitNodeHoldsTheWholeRange) {
    for_random_trees([](Tree& t, const std::vector<Node>& inorder, int key_space) {
        const int step = key_space > 40 ? key_space / 20 : 1;
        for (bool closed : {true, false}) {
            for (int low = -1; low <= key_space; low += step) {
                for (int high = -1; high <= key_space; high += step) {
                    SCOPED_TRACE(testing::Message() << (closed ? "[" : "(") << low << ", " << high << (closed ? "]" : ")"));
                    const auto place = [&](Node n) {  // -1 before the range, 0 inside, +1 after
                        const int k = t.records.key(n);
                        if (closed ? k < low : k <= low) return -1;
                        if (closed ? k > high : k >= high) return +1;
                        return 0;
                    };
                    AVL_StackEntry* pos = closed ? AVL_MakeBetweenEqualEqual(t.h, &low, &high)
                                                 : AVL_MakeBetweenGreaterLess(t.h, &low, &high);
                    const auto inside = std::count_if(inorder.begin(), inorder.end(), [&](Node n) { return place(n) == 0; });
                    if (pos->Node == nullptr) {
                        ASSERT_EQ(fixture::check_path(t.h, pos, End::EmptyPlace), "");
                        EXPECT_EQ(inside, 0);
                    } else {
                        ASSERT_EQ(fixture::check_path(t.h, pos, End::Split), "");
                        EXPECT_EQ(place(pos->Node), 0);
                        const std::vector<Node> below = subtree(t, pos->Node);
                        EXPECT_EQ(std::count_if(below.begin(), below.end(), [&](Node n) { return place(n) == 0; }), inside);
                    }
                    for (AVL_StackEntry* e = t.h->Stack; e < pos; ++e)
                        EXPECT_EQ(place(e->Node), -e->Direction) << "entry " << e - t.h->Stack;
                    if (low == high && closed) {
                        int key = low;
                        const Node stop = AVL_MakeKey(t.h, &key)->Node;
                        EXPECT_EQ(pos->Node, stop);
                    }
                }
            }
        }
    });
}

// The neighbour positionings name the records the searches return, for
// keys present (first equal record met) and absent, and leave sound paths.
TEST(Position, NeighboursMatchTheSearches) {
    for_random_trees([](Tree& t, const std::vector<Node>&, int key_space) {
        struct Pair {
            const char* name;
            KeyOp make;
            void* (*search)(AVL_Handle*, void*);
            Side toward;
        };
        const Pair pairs[] = {{"Pred", AVL_MakePred, AVL_SearchPred, Side::Left},
                              {"Succ", AVL_MakeSucc, AVL_SearchSucc, Side::Right},
                              {"PredKey", AVL_MakePredKey, AVL_SearchPredKey, Side::Left},
                              {"SuccKey", AVL_MakeSuccKey, AVL_SearchSuccKey, Side::Right}};
        const avl::Links L = t.links();
        Node const root = t.h->Root;
        for (const Pair& p : pairs) {
            for (int key = -1; key <= key_space; ++key) {
                SCOPED_TRACE(testing::Message() << p.name << " " << key);
                Node const expected = p.search(t.h, &key);
                Node const equal = AVL_SearchKey(t.h, &key);
                AVL_StackEntry* pos = p.make(t.h, &key);
                EXPECT_EQ(pos->Node, expected);
                EXPECT_EQ(fixture::check_path(t.h, pos, expected ? End::Record : End::Nothing), "");
                EXPECT_EQ(t.h->Root, root);
                // Below an equal record with a subtree on the neighbour's side,
                // the path goes through that record into the subtree.
                if (expected != nullptr && equal != nullptr && L.child(equal, p.toward) != nullptr) {
                    bool through = false;
                    for (AVL_StackEntry* e = t.h->Stack; e < pos; ++e)
                        through = through || (e->Node == equal && e->Direction == avl::sign(p.toward));
                    EXPECT_TRUE(through);
                }
            }
        }
    });
}

// A descent compares at most once per level (the range positionings twice);
// the structural ones never compare.
TEST(Position, ComparisonsPerLevel) {
    std::mt19937 rng(99);
    Tree t(fixture::kLayouts[0], fixture::compare_int_counted);
    grow(t, 500, 60, rng);
    const int height = fixture::validate(t).height;
    const KeyOp key_ops[] = {AVL_MakePred,     AVL_MakeSucc,    AVL_MakePredKey, AVL_MakeSuccKey, AVL_MakeKey,
                             AVL_MakeFirstKey, AVL_MakeLastKey, AVL_MakeLess,    AVL_MakeEqualLess};
    for (int key = -1; key <= 60; key += 3) {
        for (KeyOp op : key_ops) {
            fixture::compare_calls = 0;
            op(t.h, &key);
            EXPECT_LE(fixture::compare_calls, height);
        }
        int high = key + 7;
        for (RangeOp op : {AVL_MakeBetweenEqualEqual, AVL_MakeBetweenGreaterLess}) {
            fixture::compare_calls = 0;
            op(t.h, &key, &high);
            EXPECT_LE(fixture::compare_calls, 2 * height);
        }
    }
    fixture::compare_calls = 0;
    AVL_MakeMin(t.h);
    AVL_MakeMax(t.h);
    AVL_MakeRoot(t.h);
    EXPECT_EQ(fixture::compare_calls, 0);
}

}  // namespace
