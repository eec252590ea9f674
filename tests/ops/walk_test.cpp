// The six walks and the single moves: every record once in each order
// (orders computed here by recursion over the links), sound positions at
// every step, the end and the error reports, walks started from made
// positions and empty places, and the mirror image of every left-side
// operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/path_check.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using avl::Side;
using fixture::End;
using fixture::Report;
using fixture::Tree;

// Where a record stands relative to its two subtrees: between them, before both, or after both.
// Direction is kept apart in Walk::forward, so three kinds describe all six walks.
enum class Kind { In, Pre, Post };

// One row of the table the tests loop over. step runs the walk under test, while kind and forward
// let items_of compute the expected order without calling it.
struct Walk {
    const char* name;
    AVL_WalkFunc step;
    Kind kind;
    bool forward;
    int function_code;  // reported with 24 on a step outside the path; 0: never reports
};

// The order of the rows matters: SmallShapes pairs kWalks[i] with column i of its expected orders,
// so moving a row here means moving those columns too.
const Walk kWalks[] = {
    {"SuccInorder", AVL_WalkSuccInorder, Kind::In, true, 0},
    {"PredInorder", AVL_WalkPredInorder, Kind::In, false, 0},
    {"SuccPreorder", AVL_WalkSuccPreorder, Kind::Pre, true, 99},
    {"PredPreorder", AVL_WalkPredPreorder, Kind::Pre, false, 96},
    {"SuccPostorder", AVL_WalkSuccPostorder, Kind::Post, true, 99},
    {"PredPostorder", AVL_WalkPredPostorder, Kind::Post, false, 98},
};

// One item of an order: a record, or an empty child place (node null; the
// side of parent it hangs on, parent null for the empty tree).
struct Item {
    Node node;
    Node parent;
    // -1 for a left place, +1 for a right one and 0 for the root, the same values the tests read
    // from an entry's Direction, so the two can be compared directly.
    int side;
};

// Depth-first recursion that also emits the empty places, so n records give 2n + 1 items. For the
// tree 1(-,2) in order, the output is: place left of 1, record 1, place left of 2, record 2, place
// right of 2. Pre-order gives record 1, place left of 1, record 2, then both places of 2.
void order_of(const avl::Links& L, Kind kind, Node n, Node parent, int side, std::vector<Item>& out) {
    if (n == nullptr) {
        out.push_back({nullptr, parent, side});
        return;
    }
    // Just one of the three pushes fires for a given kind. The empty places come out in the same
    // left-to-right sequence for each kind; only the records move among them.
    if (kind == Kind::Pre) out.push_back({n, parent, side});
    order_of(L, kind, L.child(n, Side::Left), n, -1, out);
    if (kind == Kind::In) out.push_back({n, parent, side});
    order_of(L, kind, L.child(n, Side::Right), n, +1, out);
    if (kind == Kind::Post) out.push_back({n, parent, side});
}

// A walk's order over records and empty places; backward walks reverse it.
std::vector<Item> items_of(const Tree& t, const Walk& w) {
    std::vector<Item> items;
    order_of(t.links(), w.kind, t.h->Root, nullptr, 0, items);
    // A backward walk is the exact reverse of its forward order, not a traversal with left and
    // right exchanged. For 1(-,2), pre-order is 1, 2 and its backward walk 2, 1. Reversing the
    // places along with the records keeps each place between the same neighbours.
    if (!w.forward) std::reverse(items.begin(), items.end());
    return items;
}

// The records after the item that matches, in the walk's order.
template <class Match>
std::vector<Node> records_after(const std::vector<Item>& items, Match match) {
    std::vector<Node> out;
    auto it = std::find_if(items.begin(), items.end(), match);
    // Without this failure a start that matches nothing would give an empty list, which looks just
    // like a start at the very end of the order.
    if (it == items.end()) {
        ADD_FAILURE() << "the starting place is not in the order";
        return out;
    }
    // The increment comes first because the starting item counts as already visited and must not
    // appear in the result.
    for (++it; it != items.end(); ++it)
        if (it->node) out.push_back(it->node);
    return out;
}

std::vector<Node> records_of(const std::vector<Item>& items) {
    std::vector<Node> out;
    for (const Item& i : items)
        if (i.node) out.push_back(i.node);
    return out;
}

// What run saw. An empty problem means each position and the end were sound. end stays null when
// run gives up early or the walk returns null, so callers that go on to use it assert on problem
// first.
struct Steps {
    std::vector<Node> visited;
    std::string problem;
    AVL_StackEntry* end = nullptr;
};

// Steps w from its first argument until the end, checking every position;
// gives up after limit records.
Steps run(Tree& t, const Walk& w, AVL_StackEntry* from, std::size_t limit) {
    Steps r;
    Node const root = t.h->Root;
    // A null from starts the walk at the beginning of its order; any other from is a position
    // whose successor in that order comes first.
    AVL_StackEntry* pos = w.step(t.h, from);
    while (pos != nullptr && pos->Node != nullptr) {
        // The position is checked before the next step is taken from it, so a broken path is
        // blamed on the step that made it. The count in the message tells how many records came
        // out well before it.
        if (std::string p = fixture::check_path(t.h, pos, End::Record); !p.empty()) {
            r.problem = "after " + std::to_string(r.visited.size()) + " records: " + p;
            return r;
        }
        r.visited.push_back(pos->Node);
        // Catches a walk that circles. The test comes after the push, so exactly limit records are
        // allowed: with limit 4 the fifth record stops the run.
        if (r.visited.size() > limit) {
            r.problem = "the walk does not end";
            return r;
        }
        pos = w.step(t.h, pos);
    }
    // Two results stop the loop: null, which is an error, and a position whose Node is null, which
    // is the regular end. Null must be ruled out first because the later branches inspect the
    // position.
    if (pos == nullptr) {
        r.problem = "an error result after " + std::to_string(r.visited.size()) + " records";
    } else if (std::string p = fixture::check_path(t.h, pos, End::Nothing); !p.empty()) {
        r.problem = "the end: " + p;
    } else if (t.h->Root != root) {
        r.problem = "the walk changed Root";
    }
    r.end = pos;
    return r;
}

// Distinct keys 0, 2, 4, ... inserted in a shuffled order.
void grow_even(Tree& t, int n, std::mt19937& rng) {
    // Using only even keys leaves each odd key from -1 to 2n - 1 absent, and those n + 1 keys name
    // the n + 1 empty places of the tree one for one. FromEmptyPlaces depends on this, and the
    // neighbour lookups in FromEveryMadePositionAtARecord on the gaps of two.
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) keys.push_back(2 * i);
    std::shuffle(keys.begin(), keys.end(), rng);
    for (int key : keys) {
        int k = key;
        AVL_Insert(t.h, &k, t.records.make(key));
    }
}

// Every size from 0 to 40, then a few larger ones. 63 and 511 are the counts of full trees of 6
// and 9 levels, and 64 is one record more than a full tree.
std::vector<int> sizes() {
    std::vector<int> s;
    for (int n = 0; n <= 40; ++n) s.push_back(n);
    for (int n : {63, 64, 100, 300, 511}) s.push_back(n);
    return s;
}

// After a full walk: in-order walks return the end again, the other four
// report their error once and return null.
void expect_end_behaviour(Tree& t, const Walk& w, AVL_StackEntry* end) {
    // The report list is shared by all tests through the fixture, so it is emptied here to count
    // only what the steps past the end add.
    fixture::reports.clear();
    // Both rounds step from the same end position, which shows that the first step past the end
    // did not spoil it. A walk that reports must therefore leave two equal entries, for instance
    // {99, 24} twice for SuccPreorder.
    for (int again = 0; again < 2; ++again) {
        AVL_StackEntry* pos = w.step(t.h, end);
        if (w.function_code == 0) {
            EXPECT_EQ(pos, t.h->Stack);
            EXPECT_EQ(fixture::check_path(t.h, pos, End::Nothing), "");
        } else {
            EXPECT_EQ(pos, nullptr);
        }
    }
    if (w.function_code == 0) {
        EXPECT_TRUE(fixture::reports.empty());
    } else {
        EXPECT_EQ(fixture::reports, (std::vector<Report>{{w.function_code, 24}, {w.function_code, 24}}));
    }
}

TEST(Walk, EveryWalkVisitsEveryRecordOnceInItsOrder) {
    std::mt19937 rng(424242);
    // The ASSERT inside returns from this lambda only: the remaining walks of that tree are
    // skipped, but the loops below go on with the next tree. It also keeps a null end from
    // reaching expect_end_behaviour.
    const auto check_all = [](Tree& t) {
        for (const Walk& w : kWalks) {
            SCOPED_TRACE(w.name);
            fixture::reports.clear();
            const std::vector<Node> expected = records_of(items_of(t, w));
            // One more than the expected count, so a walk that yields a single surplus record
            // still finishes and fails in the comparison of the lists, which shows the record, and
            // not as a walk without end.
            const Steps r = run(t, w, nullptr, expected.size() + 1);
            ASSERT_EQ(r.problem, "");
            EXPECT_EQ(r.visited, expected);
            EXPECT_TRUE(fixture::reports.empty());
            expect_end_behaviour(t, w, r.end);
        }
    };
    for (int n : sizes()) {
        SCOPED_TRACE(testing::Message() << n << " records inserted");
        // The remainder takes the three layouts in turn as n grows, so each is tried with small
        // and large trees without tripling the run.
        Tree t(fixture::kLayouts[static_cast<std::size_t>(n) % 3]);
        grow_even(t, n, rng);
        check_all(t);
    }
    // Shapes insertion rarely makes: every balance -1 or +1 where possible.
    for (int height = 1; height <= 9; ++height) {
        SCOPED_TRACE(testing::Message() << "random shape of height " << height);
        Tree t(fixture::kLayouts[static_cast<std::size_t>(height) % 3]);
        int next = 0;
        t.h->Root = fixture::build_random(t, height, next, rng);
        check_all(t);
    }
}

TEST(Walk, SmallShapes) {
    struct Row {
        // Written as key(left,right), with - for an empty child.
        const char* shape;
        std::vector<int> orders[6];  // in kWalks order
    };
    const Row rows[] = {
        {"1", {{1}, {1}, {1}, {1}, {1}, {1}}},
        // A root with only a right child, and with only a left one.
        {"1(-,2)", {{1, 2}, {2, 1}, {1, 2}, {2, 1}, {2, 1}, {1, 2}}},
        {"2(1,-)", {{1, 2}, {2, 1}, {2, 1}, {1, 2}, {1, 2}, {2, 1}}},
        {"4(2(1,3),6(5,-))",
         {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {4, 2, 1, 3, 6, 5}, {5, 6, 3, 1, 2, 4}, {1, 3, 2, 5, 6, 4}, {4, 6, 5, 2, 3, 1}}},
    };
    for (const Row& row : rows) {
        // The bound matches both the rows of kWalks and the columns of orders; a further walk
        // needs all three extended.
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << row.shape << ", " << kWalks[i].name);
            Tree t(fixture::kLayouts[2]);
            t.h->Root = fixture::build(t, row.shape);
            // 10 is above the six records of the largest shape, so only a walk that fails to end
            // can reach it.
            const Steps r = run(t, kWalks[i], nullptr, 10);
            ASSERT_EQ(r.problem, "");
            EXPECT_EQ(fixture::keys_of(t.records, r.visited), row.orders[i]);
        }
    }
}

// A position at a record counts as that record just visited, whatever
// positioning made it and whatever it left in the entries above.
TEST(Walk, FromEveryMadePositionAtARecord) {
    std::mt19937 rng(5);
    for (int n : {1, 2, 3, 4, 7, 12, 20, 33, 150}) {
        SCOPED_TRACE(testing::Message() << n << " records");
        Tree t(fixture::kLayouts[static_cast<std::size_t>(n) % 3]);
        grow_even(t, n, rng);
        using Make = AVL_StackEntry* (*)(AVL_Handle*, int);
        // Six ways to arrive at the record of key k. Since the keys are 0, 2, 4 and so on, k + 1
        // and k - 1 are absent and lie next to k, and k - 2 is the record before it. The lambdas
        // capture nothing, so they convert to the plain function pointer Make, and they take k by
        // value because they change it.
        const std::pair<const char*, Make> makes[] = {
            {"MakeKey", [](AVL_Handle* h, int k) { return AVL_MakeKey(h, &k); }},
            {"MakeFirstKey", [](AVL_Handle* h, int k) { return AVL_MakeFirstKey(h, &k); }},
            {"MakeLastKey", [](AVL_Handle* h, int k) { return AVL_MakeLastKey(h, &k); }},
            {"MakePred of the next key", [](AVL_Handle* h, int k) { k += 1; return AVL_MakePred(h, &k); }},
            {"MakeSucc of the key before", [](AVL_Handle* h, int k) { k -= 1; return AVL_MakeSucc(h, &k); }},
            {"MakeSuccKey of the record before", [](AVL_Handle* h, int k) { k -= 2; return AVL_MakeSuccKey(h, &k); }},
        };
        for (const Walk& w : kWalks) {
            const std::vector<Item> items = items_of(t, w);
            for (int key = 0; key < 2 * n; key += 2) {
                for (const auto& [name, make] : makes) {
                    // Key 0 has no record before it: -2 is not in the tree, so there is nothing
                    // for MakeSuccKey to start from.
                    if (key == 0 && std::string(name) == "MakeSuccKey of the record before") continue;
                    SCOPED_TRACE(testing::Message() << w.name << " from " << name << " " << key);
                    fixture::reports.clear();
                    AVL_StackEntry* pos = make(t.h, key);
                    ASSERT_EQ(fixture::check_path(t.h, pos, End::Record), "");
                    ASSERT_EQ(t.records.key(pos->Node), key);
                    // Copied out before the run because pos points into the handle's stack, which
                    // the walk goes on to use, while the match below is evaluated only after the
                    // walk has finished.
                    Node const at = pos->Node;
                    // At most n - 1 records can follow a record, so n is already a generous limit.
                    const Steps r = run(t, w, pos, static_cast<std::size_t>(n));
                    ASSERT_EQ(r.problem, "");
                    EXPECT_EQ(r.visited, records_after(items, [&](const Item& i) { return i.node == at; }));
                    EXPECT_TRUE(fixture::reports.empty());
                }
            }
            // The ends of the structure.
            AVL_StackEntry* pos = AVL_MakeMin(t.h);
            Node at = pos->Node;
            Steps r = run(t, w, pos, static_cast<std::size_t>(n));
            EXPECT_EQ(r.visited, records_after(items, [&](const Item& i) { return i.node == at; })) << w.name << " from MakeMin";
            pos = AVL_MakeMax(t.h);
            at = pos->Node;
            r = run(t, w, pos, static_cast<std::size_t>(n));
            EXPECT_EQ(r.visited, records_after(items, [&](const Item& i) { return i.node == at; })) << w.name << " from MakeMax";
        }
    }
}

// From an empty place a walk continues with the first record after that
// place in its order; forward pre-order cannot, and reports.
TEST(Walk, FromEmptyPlaces) {
    std::mt19937 rng(6);
    for (int n : {1, 2, 3, 5, 8, 13, 40, 120}) {
        SCOPED_TRACE(testing::Message() << n << " records");
        Tree t(fixture::kLayouts[static_cast<std::size_t>(n) % 3]);
        grow_even(t, n, rng);
        const std::vector<Node> inorder = fixture::validate(t).inorder;
        for (const Walk& w : kWalks) {
            const std::vector<Item> items = items_of(t, w);
            // From -1 to 2n - 1 in steps of two: n + 1 absent keys, one for each empty place.
            for (int key = -1; key <= 2 * n - 1; key += 2) {
                SCOPED_TRACE(testing::Message() << w.name << " from the place of " << key);
                fixture::reports.clear();
                AVL_StackEntry* pos = AVL_MakeKey(t.h, &key);
                ASSERT_EQ(fixture::check_path(t.h, pos, End::EmptyPlace), "");
                // An empty place has no record of its own, so it is identified by the entry above
                // it, which holds the parent and the side taken. n is at least 1, so that entry is
                // a real record. Both values are read before the walk moves on.
                const Node parent = pos[-1].Node;
                const int side = pos[-1].Direction;
                if (w.step == AVL_WalkSuccPreorder) {
                    EXPECT_EQ(w.step(t.h, pos), nullptr);
                    EXPECT_EQ(fixture::reports, (std::vector<Report>{{99, 24}}));
                    continue;
                }
                const Steps r = run(t, w, pos, static_cast<std::size_t>(n));
                ASSERT_EQ(r.problem, "");
                // All empty items have a null node, so parent and side are needed to tell them
                // apart.
                EXPECT_EQ(r.visited, records_after(items, [&](const Item& i) {
                              return i.node == nullptr && i.parent == parent && i.side == side;
                          }));
                if (w.step == AVL_WalkSuccInorder) {
                    // The least record greater than the key comes first.
                    const auto greater = static_cast<std::size_t>((key + 1) / 2);
                    if (greater < inorder.size()) {
                        ASSERT_FALSE(r.visited.empty());
                        EXPECT_EQ(r.visited.front(), inorder[greater]);
                    } else {
                        EXPECT_TRUE(r.visited.empty());
                    }
                }
                EXPECT_TRUE(fixture::reports.empty());
            }
        }
    }
}

// A gap (MakeLess, MakeEqualLess) stands on a record whose Direction names
// its empty child; the walks that read their own entry's Direction take it
// as the place of that child and go on from there.
TEST(Walk, StateMachineWalksFromAGap) {
    std::mt19937 rng(9);
    for (int n : {1, 2, 6, 25, 90}) {
        SCOPED_TRACE(testing::Message() << n << " records");
        Tree t(fixture::kLayouts[static_cast<std::size_t>(n) % 3]);
        grow_even(t, n, rng);
        for (const Walk& w : kWalks) {
            // Leaves backward pre-order and both post-order walks.
            if (w.kind == Kind::In || w.step == AVL_WalkSuccPreorder) continue;
            const std::vector<Item> items = items_of(t, w);
            // Even keys below 2n are in the tree, odd ones and 2n are not, so both tie rules are
            // tried with and without an equal record.
            for (int key = -1; key <= 2 * n; ++key) {
                for (bool ties_before : {false, true}) {
                    SCOPED_TRACE(testing::Message() << w.name << " from the gap of " << key);
                    AVL_StackEntry* pos = ties_before ? AVL_MakeEqualLess(t.h, &key) : AVL_MakeLess(t.h, &key);
                    ASSERT_EQ(fixture::check_path(t.h, pos, End::Gap), "");
                    // Parent and side come from the entry itself here, not from pos[-1] as for an
                    // empty place, because a gap stops on the record above the empty child.
                    const Node at = pos->Node;
                    const int side = pos->Direction;
                    const Steps r = run(t, w, pos, static_cast<std::size_t>(n));
                    ASSERT_EQ(r.problem, "");
                    EXPECT_EQ(r.visited, records_after(items, [&](const Item& i) {
                                  return i.node == nullptr && i.parent == at && i.side == side;
                              }));
                }
            }
        }
    }
}

TEST(Walk, EmptyTree) {
    Tree t(fixture::kLayouts[0]);
    for (const Walk& w : kWalks) {
        SCOPED_TRACE(w.name);
        fixture::reports.clear();
        // The first step on an empty tree gives the regular end without a report; only stepping on
        // from that end is an error for the walks that report.
        AVL_StackEntry* pos = w.step(t.h, nullptr);
        EXPECT_EQ(fixture::check_path(t.h, pos, End::Nothing), "");
        EXPECT_TRUE(fixture::reports.empty());
        expect_end_behaviour(t, w, pos);
    }
}

TEST(Walk, PositionBelowTheBaseEntryReports) {
    Tree t(fixture::kLayouts[1]);
    t.h->Root = fixture::build(t, "4(2(1,3),6(5,-))");
    for (const Walk& w : kWalks) {
        SCOPED_TRACE(w.name);
        fixture::reports.clear();
        AVL_MakeMin(t.h);
        // The in-order walks, which report nothing of their own, report the
        // sentinel under their own function codes.
        const int code = w.function_code != 0 ? w.function_code : w.forward ? 102 : 103;
        EXPECT_EQ(w.step(t.h, t.h->Stack - 1), nullptr);
        EXPECT_EQ(fixture::reports, (std::vector<Report>{{code, 24}}));
        EXPECT_EQ(fixture::check_path(t.h, AVL_MakeRoot(t.h), End::Record), "");  // sentinel intact
    }
}

TEST(Walk, SingleMoves) {
    Tree t(fixture::kLayouts[2]);
    t.h->Root = fixture::build(t, "4(2(1,3),6(5,-))");
    fixture::reports.clear();
    AVL_StackEntry* base = t.h->Stack;

    AVL_StackEntry* pos = AVL_WalkLeft(t.h, AVL_MakeRoot(t.h));
    // path_text writes each record on the path with the direction taken from it: < for left, > for
    // right, a point for none. A final - is an empty place.
    EXPECT_EQ(fixture::path_text(t, pos), "4< 2. ");
    EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
    pos = AVL_WalkRight(t.h, pos);
    EXPECT_EQ(fixture::path_text(t, pos), "4< 2> 3. ");
    EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
    // 3 has no right child and is itself a right child, so the successor is found by climbing past
    // 2 to 4.
    EXPECT_EQ(t.records.key(AVL_WalkSuccInorder(t.h, pos)->Node), 4);

    // Below a record without a left child: a position holding null, Direction 0.
    pos = AVL_WalkRight(t.h, AVL_WalkLeft(t.h, AVL_MakeRoot(t.h)));
    pos = AVL_WalkLeft(t.h, pos);
    ASSERT_NE(pos, nullptr);
    // The entries are 4 at base, 2 at base + 1, 3 at base + 2, and the empty place at base + 3.
    EXPECT_EQ(pos, base + 3);
    EXPECT_EQ(pos->Node, nullptr);
    EXPECT_EQ(pos->Direction, 0);
    EXPECT_EQ(fixture::check_path(t.h, pos, End::EmptyPlace), "");
    // Moving down from an empty place gives null but is no error: the report list is still empty
    // at the end of the test. The position itself stays usable, as the move up that follows shows.
    EXPECT_EQ(AVL_WalkLeft(t.h, pos), nullptr);
    EXPECT_EQ(AVL_WalkRight(t.h, pos), nullptr);
    pos = AVL_WalkUp(t.h, pos);
    EXPECT_EQ(fixture::path_text(t, pos), "4< 2> 3. ");
    EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
    pos = AVL_WalkUp(t.h, AVL_WalkUp(t.h, pos));
    EXPECT_EQ(pos, base);
    EXPECT_EQ(fixture::check_path(t.h, pos, End::Record), "");
    pos = AVL_WalkUp(t.h, pos);
    EXPECT_EQ(fixture::check_path(t.h, pos, End::Nothing), "");
    EXPECT_EQ(t.h->Root, t.records[0]) << "the end leaves Root alone";
    EXPECT_EQ(AVL_WalkLeft(t.h, pos), nullptr);
    EXPECT_EQ(AVL_WalkRight(t.h, pos), nullptr);

    // An empty place made by a move is a place a walk continues from.
    pos = AVL_WalkRight(t.h, AVL_WalkRight(t.h, AVL_MakeRoot(t.h)));
    EXPECT_EQ(fixture::path_text(t, pos), "4> 6> -");
    // Nothing follows the place right of 6 in order, so the walk ends at the base entry. The place
    // is then made anew before each further walk, since the previous one has left it.
    EXPECT_EQ(AVL_WalkSuccInorder(t.h, pos), base);
    pos = AVL_WalkRight(t.h, AVL_WalkRight(t.h, AVL_MakeRoot(t.h)));
    EXPECT_EQ(t.records.key(AVL_WalkPredInorder(t.h, pos)->Node), 6);
    pos = AVL_WalkRight(t.h, AVL_WalkRight(t.h, AVL_MakeRoot(t.h)));
    // In post-order a record comes directly after its right subtree, so the empty right place of 6
    // leads to 6 itself.
    EXPECT_EQ(t.records.key(AVL_WalkSuccPostorder(t.h, pos)->Node), 6);
    EXPECT_TRUE(fixture::reports.empty());
}

// The mirror of a tree under the reversed order: each left-side operation on
// one gives the mirrored path of the right-side operation on the other.
TEST(Mirror, PositionsAndWalks) {
    std::mt19937 rng(77);
    for (int n : {0, 1, 2, 5, 17, 64, 200}) {
        SCOPED_TRACE(testing::Message() << n << " records");
        Tree a(fixture::kLayouts[0]);
        Tree b(fixture::kLayouts[2], fixture::compare_int_descending);
        std::vector<int> keys;
        // Drawing from 0 to n / 3 makes keys repeat, which the first, last and tie-sensitive
        // operations need. For 17 records the keys lie between 0 and 5.
        for (int i = 0; i < n; ++i) keys.push_back(static_cast<int>(rng() % static_cast<unsigned>(n / 3 + 1)));
        for (int key : keys) {
            int k = key;
            AVL_Insert(a.h, &k, a.records.make(key));
        }
        // b takes its shape from the links of a and not from insertions of its own, so any
        // difference found below comes from the operations compared.
        b.h->Root = fixture::mirror_of(b, a, a.h->Root);

        const auto same = [&](AVL_StackEntry* pa, AVL_StackEntry* pb, bool own) {
            return fixture::path_text(a, pa, own) == fixture::mirrored(fixture::path_text(b, pb, own));
        };
        EXPECT_TRUE(same(AVL_MakeMin(a.h), AVL_MakeMax(b.h), true));
        EXPECT_TRUE(same(AVL_MakeMax(a.h), AVL_MakeMin(b.h), true));
        using KeyOp = AVL_StackEntry* (*)(AVL_Handle*, void*);
        // The first of a pair runs on a, the second on b. MakeKey is its own mirror. MakeLess
        // pairs with MakeEqualLess because reversing the order turns the near edge of a run of
        // equal records into the far edge.
        const std::pair<KeyOp, KeyOp> key_pairs[] = {
            {AVL_MakePred, AVL_MakeSucc},         {AVL_MakeSucc, AVL_MakePred},       {AVL_MakePredKey, AVL_MakeSuccKey},
            {AVL_MakeFirstKey, AVL_MakeLastKey},  {AVL_MakeLastKey, AVL_MakeFirstKey}, {AVL_MakeKey, AVL_MakeKey},
            {AVL_MakeLess, AVL_MakeEqualLess},    {AVL_MakeEqualLess, AVL_MakeLess}};
        // One key below the range in use and one above it are included, so operations that find
        // nothing on one side are compared as well.
        for (int key = -1; key <= n / 3 + 1; ++key) {
            int i = 0;
            for (const auto& [left, right] : key_pairs) {
                EXPECT_TRUE(same(left(a.h, &key), right(b.h, &key), true)) << "key " << key << ", pair " << i;
                ++i;
            }
            for (int high = key; high <= key + 2; ++high) {
                // The bounds change places for b: under the descending order the higher key comes
                // first and is the low end of the range.
                EXPECT_TRUE(same(AVL_MakeBetweenEqualEqual(a.h, &key, &high), AVL_MakeBetweenEqualEqual(b.h, &high, &key), false))
                    << "[" << key << ", " << high << "]";
                // With equal bounds a record equal to both goes by the low bound, which
                // is not symmetric; every other open range is.
                if (high == key) continue;
                EXPECT_TRUE(same(AVL_MakeBetweenGreaterLess(a.h, &key, &high), AVL_MakeBetweenGreaterLess(b.h, &high, &key), false))
                    << "(" << key << ", " << high << ")";
            }
        }
        // Pre-order pairs with backward post-order. For 4(2,6) pre-order is 4, 2, 6; the mirror
        // 4(6,2) has post-order 6, 2, 4, which read backward is again 4, 2, 6.
        const std::pair<AVL_WalkFunc, AVL_WalkFunc> walk_pairs[] = {
            {AVL_WalkSuccInorder, AVL_WalkPredInorder},     {AVL_WalkPredInorder, AVL_WalkSuccInorder},
            {AVL_WalkSuccPreorder, AVL_WalkPredPostorder},  {AVL_WalkPredPostorder, AVL_WalkSuccPreorder},
            {AVL_WalkSuccPostorder, AVL_WalkPredPreorder},  {AVL_WalkPredPreorder, AVL_WalkSuccPostorder}};
        int i = 0;
        for (const auto& [left, right] : walk_pairs) {
            SCOPED_TRACE(testing::Message() << "walk pair " << i++);
            AVL_StackEntry* pa = left(a.h, nullptr);
            AVL_StackEntry* pb = right(b.h, nullptr);
            // The first positions are already made, so n records occupy steps 0 to n - 1 and the
            // end is compared at step n. A walk with too many records uses up the loop and is
            // caught by the check after it.
            for (int steps = 0; steps <= n; ++steps) {
                ASSERT_TRUE(pa != nullptr && pb != nullptr);
                ASSERT_TRUE(same(pa, pb, pa->Node != nullptr)) << "step " << steps;
                if (pa->Node == nullptr) break;
                pa = left(a.h, pa);
                pb = right(b.h, pb);
            }
            EXPECT_EQ(pa->Node, nullptr);
        }
    }
}

}  // namespace
