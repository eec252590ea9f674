// The C++ tree's work without descents by key: insertion at a known place
// or at a hint, the sorted build, and the set operations by split and join.
// Each is driven against a model of the in-order sequence, record by
// record, with every output tree's heights recomputed from its links; a
// counting less-than holds the comparisons to their bounds.  Each runs on a
// plain tree and on one keeping subtree sizes, which must stay right.
#include <gtest/gtest.h>

#include <avlpath/list.hpp>
#include <avlpath/summary.hpp>
#include <avlpath/tree.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "support/tree_shape.hpp"

namespace {

// Shared by all instances of CountingLess, so the count does not depend on which copy of the
// comparator a tree holds. Tests set it to 0 just before the calls they measure and read it before
// any further insertion by key.
std::uint64_t comparisons = 0;

// The two hooks are separate members, so one record can be linked in a list and in a tree at the
// same time, as the sorted-build test does. With a single tree hook it can be in only one tree at
// a time.
struct Item {
    int key = 0;
    avlpath::links hook;
    avlpath::list_links queue;
    avlpath::subtree_counts size;
};
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
// The call operator is const, so the count has to live outside the object. Only the trees compare
// through this type; the models use by_key, whose work therefore never shows in the count.
struct CountingLess {
    bool operator()(int a, int b) const noexcept {
        ++comparisons;
        return a < b;
    }
};
using Seq = std::vector<Item*>;

}  // namespace

// The type parameters, named by what their tree keeps: a test's name
// carries its type parameter's name, which the tree types would make
// hundreds of characters long.
namespace bulk {
struct plain {
    using tree = avlpath::tree<Item, &Item::hook, KeyOf, CountingLess>;
};
// Same records, key and order as the plain tree, plus a summary kept in Item::size, which
// relinking has to keep up to date.
struct sized {
    using tree = avlpath::tree<Item, &Item::hook, KeyOf, CountingLess, avlpath::summary<&Item::size, avlpath::subtree_size>>;
};
}  // namespace bulk

namespace {

template <class Tr>
class TreeBulkCxx : public ::testing::Test {};
using Trees = ::testing::Types<bulk::plain, bulk::sized>;
TYPED_TEST_SUITE(TreeBulkCxx, Trees);

// The tree holds exactly the model's records, in the model's order.
template <class Tr>
::testing::AssertionResult holds(const Tr& t, const Seq& model) {
    Seq seen;
    std::string problem;
    std::size_t count = 0;
    // The size member is handed over only for the sized tree. The plain tree has no summary to
    // maintain that field, so its values mean nothing there.
    fixture::measure_shape<&Item::hook>(t.root(), seen, problem, count,
                                        std::is_same_v<Tr, bulk::sized::tree> ? &Item::size : nullptr);
    if (!problem.empty()) return ::testing::AssertionFailure() << problem;
    // This compares addresses, not keys, so two records with equal keys in swapped order count as
    // a failure even though the printed key lists look the same.
    if (seen != model) {
        auto keys = [](const Seq& s) {
            std::string k;
            for (const Item* r : s) k += std::to_string(r->key) + " ";
            return k;
        };
        return ::testing::AssertionFailure() << "records [" << keys(seen) << "], model [" << keys(model) << "]";
    }
    // The empty model is excluded first because front() and back() of an empty vector are
    // undefined. The ends are compared by address as well.
    if (!model.empty() && (&t.front() != model.front() || &t.back() != model.back()))
        return ::testing::AssertionFailure() << "front() or back() is not the model's end";
    return ::testing::AssertionSuccess();
}

// Reads the keys directly instead of through CountingLess, so sorting and searching a model leaves
// the comparison count alone.
bool by_key(const Item* a, const Item* b) { return a->key < b->key; }

// Records with the keys given, in a deque so they keep their places.
struct Pool {
    std::deque<Item> items;
    // The pointer stays good until the Pool is destroyed. The tests declare the Pool ahead of the
    // trees that link its records, so the trees are destroyed first.
    Item* make(int key) {
        items.emplace_back();
        items.back().key = key;
        return &items.back();
    }
};

// A tree of count records of random keys in [0, span), built by insertion;
// its sequence is returned in order.
template <class Tr>
Seq random_tree(Tr& t, Pool& pool, std::mt19937& rng, int count, int span, int offset = 0) {
    // The model starts empty, so the tree passed in must be empty too. A count of 0 leaves both
    // empty, and span must be above 0 because it is a divisor.
    Seq model;
    for (int i = 0; i < count; ++i) {
        Item* r = pool.make(offset + static_cast<int>(rng() % static_cast<unsigned>(span)));
        t.insert_equal(*r);
        // upper_bound puts the new record after those with an equal key, which is the place
        // insert_equal is expected to give it.
        model.insert(std::upper_bound(model.begin(), model.end(), r, by_key), r);
    }
    return model;
}

TYPED_TEST(TreeBulkCxx, PositionalAndHintedInsertionsAgreeWithTheModel) {
    using Tree = typename TypeParam::tree;
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        Pool pool;
        Tree t;
        Seq model;
        for (int step = 0; step < 1500; ++step) {
            // Positions run from 0 to size inclusive, so the place past the last record is drawn
            // too.
            const std::size_t at = model.empty() ? 0 : rng() % (model.size() + 1);
            // A key that fits before position at: between its neighbours'.
            const int low = at == 0 ? (model.empty() ? 0 : model.front()->key - 3) : model[at - 1]->key;
            // With keys 4 and 7 and at 1, low is 4 and high is 7. At the front the range is the
            // first key less 3 up to the first key, at the end the last key up to 3 more, and an
            // empty model gives 0 to 3.
            const int high = at == model.size() ? low + 3 : model[at]->key;
            // The model is sorted, so high is never below low and the divisor is at least 1. Both
            // ends can be drawn, which yields keys equal to a neighbour's.
            const int fitting = low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1));
            auto pos = t.begin();
            std::advance(pos, static_cast<std::ptrdiff_t>(at));
            switch (rng() % 5) {
            case 0: {  // at an end
                const bool back = rng() % 2 == 0;
                // The key lies 0 to 2 beyond the current end, so the sequence stays sorted even
                // though the push is given no chance to look for a place. A step of 0 makes a tie
                // at the end.
                Item* r = pool.make(back ? (model.empty() ? 0 : model.back()->key) + static_cast<int>(rng() % 3)
                                         : (model.empty() ? 0 : model.front()->key) - static_cast<int>(rng() % 3));
                back ? t.push_back(*r) : t.push_front(*r);
                model.insert(back ? model.end() : model.begin(), r);
                break;
            }
            case 1: {
                Item* r = pool.make(fitting);
                // The record must land exactly at the given position, even where its key equals a
                // neighbour's and a search by key might have chosen another spot among the equals.
                EXPECT_EQ(&*t.insert_before(pos, *r), r);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), r);
                break;
            }
            case 2:
            case 3: {  // a hint that fits, or one that does not
                // Half the keys are drawn from -20 to 19 without regard to the position, so the
                // hint is often wrong and the insertion has to find the place itself.
                Item* r = pool.make(rng() % 2 ? fitting : static_cast<int>(rng() % 40) - 20);
                // Ties with either neighbour still fit here. Between 4 and 7 the keys 4 to 7
                // honour the hint, while 8 does not and goes to the end of its equals instead.
                const bool fits = (at == model.size() || r->key <= model[at]->key) &&
                                  (at == 0 || model[at - 1]->key <= r->key);
                // The iterator is taken before the tree insertion but used after it. It stays
                // valid because the model itself does not change in between.
                const auto where = fits ? model.begin() + static_cast<std::ptrdiff_t>(at)
                                        : std::upper_bound(model.begin(), model.end(), r, by_key);
                EXPECT_EQ(&*t.insert_equal(pos, *r), r);
                model.insert(where, r);
                break;
            }
            default: {
                // If the insertion is refused, the record simply remains in the pool, linked in no
                // tree and absent from the model.
                Item* r = pool.make(rng() % 2 ? fitting : static_cast<int>(rng() % 40) - 20);
                // Strict on both sides, unlike the case above: between 4 and 7 only 5 and 6 fit,
                // since a tie with a neighbour would be a duplicate.
                const bool fits = (at == model.size() || r->key < model[at]->key) &&
                                  (at == 0 || model[at - 1]->key < r->key);
                // Gives the first record whose key is not below the new one. It serves both to see
                // whether the key is present and as the place for a new key when the hint does not
                // fit.
                const auto lower = std::lower_bound(model.begin(), model.end(), r, by_key);
                const bool present = lower != model.end() && (*lower)->key == r->key;
                const auto result = t.insert_unique(pos, *r);
                EXPECT_EQ(result.second, fits || !present);
                if (result.second)
                    EXPECT_EQ(&*result.first, r);
                else  // one of the equal records (the tree may hold several)
                    EXPECT_EQ(result.first->key, r->key);
                // When the hint fits, everything before the position is smaller and everything
                // from it on is larger, so this is the same place that lower_bound found.
                if (fits)
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), r);
                else if (!present)
                    model.insert(lower, r);
                break;
            }
            }
            ASSERT_TRUE(holds(t, model)) << "seed " << seed << " step " << step;
        }
        EXPECT_TRUE(t.check());
    }
}

TYPED_TEST(TreeBulkCxx, PositionalInsertionsCompareNothingAndHintsAtTheEndOnce) {
    using Tree = typename TypeParam::tree;
    Pool pool;
    Tree t;
    Seq model;
    comparisons = 0;
    for (int i = 0; i < 1000; ++i) {
        Item* r = pool.make(i);
        t.push_back(*r);
        model.push_back(r);
    }
    for (int i = 0; i < 1000; ++i) {
        // The first key here is 0, equal to the front record's, so a tie at the front is covered
        // as well.
        Item* r = pool.make(-i);
        t.push_front(*r);
        model.insert(model.begin(), r);
    }
    // The end position has no record after it, so this is an append by position. The record made
    // in the call is the pool's last, which is how the next line finds it.
    t.insert_before(t.end(), *pool.make(1000));
    model.push_back(&pool.items.back());
    EXPECT_EQ(comparisons, 0u);
    ASSERT_TRUE(holds(t, model));
    for (int i = 1001; i < 2000; ++i) {
        comparisons = 0;
        Item* r = pool.make(i);
        // The keys keep rising, so the hint at the end is right. With no record after it, one
        // comparison with the last record is enough to confirm it.
        t.insert_equal(t.end(), *r);
        EXPECT_EQ(comparisons, 1u);
        model.push_back(r);
    }
    ASSERT_TRUE(holds(t, model));
}

// Runs at either end through an appender, from trees of every small shape
// (spines that lean either way), each run on a fresh appender after the
// tree changed by other means.
TYPED_TEST(TreeBulkCxx, AppendersLinkRunsAtEitherEndWithoutComparing) {
    using Tree = typename TypeParam::tree;
    // The start size also seeds the generator, so a failure can be repeated from the values in its
    // message.
    for (const int start : {0, 1, 2, 3, 7, 40}) {
        std::mt19937 rng(static_cast<unsigned>(start));
        Pool pool;
        Tree t;
        Seq model = random_tree(t, pool, rng, start, 50);
        for (int run = 0; run < 12; ++run) {
            const bool back = rng() % 2 == 0;
            auto appender = back ? t.back_appender() : t.front_appender();
            // The length can be 0, in which case an appender is created and dropped without a
            // push.
            const int length = static_cast<int>(rng() % 200);
            // random_tree and the insertion that closes the previous run both compare, so the
            // count is cleared only after them.
            comparisons = 0;
            for (int i = 0; i < length; ++i) {
                // The next key equals the end's key or lies one beyond it, so runs contain ties
                // yet keep the order that an appender is not expected to verify.
                const int edge = model.empty() ? 0 : (back ? model.back()->key : model.front()->key);
                Item* r = pool.make(back ? edge + static_cast<int>(rng() % 2) : edge - static_cast<int>(rng() % 2));
                appender.push(*r);
                model.insert(back ? model.end() : model.begin(), r);
                ASSERT_TRUE(holds(t, model)) << "start " << start << " run " << run << " push " << i;
            }
            EXPECT_EQ(comparisons, 0u);
            // Keys from 0 to 49 usually fall inside the sequence, so this insertion can reshape
            // the tree away from its ends before the next run. It comes after the count has been
            // read because it compares.
            Item* r = pool.make(static_cast<int>(rng() % 50));
            t.insert_equal(*r);
            model.insert(std::upper_bound(model.begin(), model.end(), r, by_key), r);
        }
        EXPECT_TRUE(t.check());
    }
}

// One long run through an appender, so the spine grows past a dozen levels:
// checked around each power of two, where every spine record turns from
// leaning to balanced or back, and from a tree whose spine leans away.
TYPED_TEST(TreeBulkCxx, LongAppenderRunsStaySound) {
    using Tree = typename TypeParam::tree;
    for (const bool back : {true, false}) {
        for (const int start : {0, 40}) {
            std::mt19937 rng(static_cast<unsigned>(start));
            Pool pool;
            Tree t;
            // The offset puts the starting keys at 100000 to 100049. Back pushes begin at 200001
            // and front pushes at -1, so neither run can meet them.
            Seq model = random_tree(t, pool, rng, start, 50, 100000);
            auto appender = back ? t.back_appender() : t.front_appender();
            // 70000 is above 65536, so the run also crosses the sixteenth power of two.
            for (int i = 1; i <= 70000; ++i) {
                Item* r = pool.make(back ? 200000 + i : -i);
                appender.push(*r);
                model.insert(back ? model.end() : model.begin(), r);
                const std::size_t n = model.size();  // checked at 2^k - 2, 2^k - 1, 2^k records
                // The three tests pick out 2^k, 2^k - 1 and 2^k - 2 in that order: 8 & 7, 7 & 8,
                // and for n of 6 again 7 & 8 are all 0. A full walk after all 70000 pushes would
                // take quadratic time.
                if ((n & (n - 1)) == 0 || (n & (n + 1)) == 0 || ((n + 1) & (n + 2)) == 0 || i == 70000) {
                    ASSERT_TRUE(holds(t, model)) << (back ? "back" : "front") << " start " << start << " push " << i;
                }
            }
        }
    }
}

// The ranges a sorted build takes: pointers, the library's list, an array.
TYPED_TEST(TreeBulkCxx, SortedBuildIsPerfectlyBalancedAndComparesNothing) {
    using Tree = typename TypeParam::tree;
    // Sizes such as 3 and 4, 7 to 9, and 1023 and 1024 sit on both sides of a full tree, where the
    // least height goes up by one.
    for (const int n : {0, 1, 2, 3, 4, 7, 8, 9, 100, 1023, 1024, 5000}) {
        // Sized once and never grown, so the pointers in the model and the links in the list and
        // trees stay valid.
        std::vector<Item> items(static_cast<std::size_t>(n));
        Seq model;
        avlpath::list<Item, &Item::queue> queue;
        for (int i = 0; i < n; ++i) {
            items[static_cast<std::size_t>(i)].key = i / 3;  // runs of equal keys
            model.push_back(&items[static_cast<std::size_t>(i)]);
            queue.push_back(items[static_cast<std::size_t>(i)]);
        }
        // The least height n records can have.
        int least = 0;
        while ((std::size_t{1} << least) - 1 < static_cast<std::size_t>(n)) ++least;
        comparisons = 0;
        Tree from_pointers = Tree::from_sorted(model.begin(), model.end());
        EXPECT_EQ(from_pointers.height(), least);
        EXPECT_TRUE(holds(from_pointers, model)) << n;
        // The same records go into the next tree through the same hook, so this tree has to let go
        // of them first.
        from_pointers.clear();
        Tree from_list;
        from_list.assign_sorted(queue.begin(), queue.end());
        EXPECT_TRUE(holds(from_list, model)) << n;
        from_list.clear();
        Tree from_array;
        from_array.assign_sorted(items.data(), items.data() + n);
        EXPECT_TRUE(holds(from_array, model)) << n;
        // The count was cleared once before the first build, so this covers all three.
        EXPECT_EQ(comparisons, 0u);
    }
}

TYPED_TEST(TreeBulkCxx, AppendSortedJoinsAfterTheTreesRecords) {
    using Tree = typename TypeParam::tree;
    std::mt19937 rng(7);
    for (const int before : {0, 1, 5, 300}) {
        for (const int after : {0, 1, 6, 300}) {
            Pool pool;
            Tree t;
            Seq model = random_tree(t, pool, rng, before, 50);
            Seq added;
            // The first two added keys equal the last key already in the tree. That is the
            // smallest value which keeps the whole sequence sorted, and it tests ties across the
            // join.
            const int start = model.empty() ? 0 : model.back()->key;
            for (int i = 0; i < after; ++i) added.push_back(pool.make(start + i / 2));
            comparisons = 0;
            t.append_sorted(added.begin(), added.end());
            EXPECT_EQ(comparisons, 0u);
            model.insert(model.end(), added.begin(), added.end());
            ASSERT_TRUE(holds(t, model)) << before << " + " << after;
        }
    }
}

// Pairs of random trees: of like sizes, of very unlike ones, with keys apart,
// and with many equal keys.
struct SetCase {
    // Record counts of the two trees, the width of the key range both draw from, and a shift
    // applied to the second tree's keys only.
    int mine, theirs, span, their_offset;
};
// An offset of 100 over a span of 100 puts all of b after a, -100 puts it all before, and 99 lets
// them share only key 99. In the case with span 8, 200 records a side crowd onto 8 keys.
const SetCase kSetCases[] = {
    {0, 0, 10, 0},     {0, 20, 10, 0},   {20, 0, 10, 0},       {1, 1, 2, 0},       {50, 50, 60, 0},
    {300, 300, 1000, 0}, {400, 3, 800, 0}, {3, 400, 800, 0},   {200, 200, 8, 0},   {100, 100, 100, 100},
    {100, 100, 100, -100}, {100, 100, 100, 99}, {1000, 40, 100000, 0}, {40, 1000, 100000, 0},
};

// Building from the same case and seed gives the same keys again, so each operation can start from
// a fresh pair. The pool comes first among the members and so outlives both trees.
template <class Tree>
struct SetPair {
    Pool pool;
    Tree a, b;
    Seq ma, mb;
    SetPair(const SetCase& c, unsigned seed) {
        std::mt19937 rng(seed);
        ma = random_tree(a, pool, rng, c.mine, c.span);
        mb = random_tree(b, pool, rng, c.theirs, c.span, c.their_offset);
    }
    // Looks for an equal key, not for the record itself, and searches the saved sequence, so the
    // answer still describes b as it was before an operation changed the trees.
    bool in_b(const Item* r) const {
        return std::binary_search(mb.begin(), mb.end(), r, by_key);
    }
    bool in_a(const Item* r) const {
        return std::binary_search(ma.begin(), ma.end(), r, by_key);
    }
};

TYPED_TEST(TreeBulkCxx, SetOperationsAgreeWithTheModel) {
    using Tree = typename TypeParam::tree;
    unsigned seed = 0;
    for (const SetCase& c : kSetCases) {
        for (int round = 0; round < 3; ++round) {
            ++seed;
            const std::string what = "case " + std::to_string(c.mine) + "/" + std::to_string(c.theirs) + "/" +
                                     std::to_string(c.span) + "/" + std::to_string(c.their_offset) + " seed " +
                                     std::to_string(seed);
            {  // merge: a's records first among equal keys, as std::merge takes them
                SetPair<Tree> p(c, seed);
                Seq all;
                std::merge(p.ma.begin(), p.ma.end(), p.mb.begin(), p.mb.end(), std::back_inserter(all), by_key);
                p.a.merge(std::move(p.b));
                EXPECT_TRUE(holds(p.a, all)) << "merge " << what;
                EXPECT_TRUE(p.b.empty());
            }
            {
                SetPair<Tree> p(c, seed);
                Seq fresh, dups, all;
                // Records of b are set aside only when a has their key; equal keys within b alone
                // all stay. For a of 1 2 2 and b of 2 3 3, the result is 1 2 2 3 3 and the 2 comes
                // back. Walking mb in order leaves both lists sorted, as std::merge needs.
                for (Item* r : p.mb) (p.in_a(r) ? dups : fresh).push_back(r);
                std::merge(p.ma.begin(), p.ma.end(), fresh.begin(), fresh.end(), std::back_inserter(all), by_key);
                const Tree rest = p.a.merge_unique(std::move(p.b));
                EXPECT_TRUE(holds(p.a, all)) << "merge_unique " << what;
                EXPECT_TRUE(holds(rest, dups)) << "merge_unique " << what;
                EXPECT_TRUE(p.b.empty());
            }
            for (const bool keep_found : {true, false}) {
                SetPair<Tree> p(c, seed);
                Seq kept, gone;
                // One loop models both operations. For a of 1 2 2 5 and b of 2 5 5, intersect
                // keeps 2 2 5 and returns 1, while subtract keeps 1 and returns 2 2 5.
                for (Item* r : p.ma) (p.in_b(r) == keep_found ? kept : gone).push_back(r);
                const Tree out = keep_found ? p.a.intersect(p.b) : p.a.subtract(p.b);
                const char* op = keep_found ? "intersect " : "subtract ";
                EXPECT_TRUE(holds(p.a, kept)) << op << what;
                EXPECT_TRUE(holds(out, gone)) << op << what;
                // These two operations take the second tree without a move and must leave its
                // records, order and shape data intact.
                EXPECT_TRUE(holds(p.b, p.mb)) << op << what;
            }
        }
    }
}

TYPED_TEST(TreeBulkCxx, SetOperationsWithTheTreeItselfLoseNothing) {
    using Tree = typename TypeParam::tree;
    Pool pool;
    std::mt19937 rng(3);
    Tree t;
    // 100 records over 30 keys guarantee equal keys, so treating a record's own twin as a
    // duplicate would show up as a loss.
    const Seq model = random_tree(t, pool, rng, 100, 30);
    t.merge(std::move(t));
    EXPECT_TRUE(holds(t, model));
    EXPECT_TRUE(t.merge_unique(std::move(t)).empty());
    EXPECT_TRUE(t.intersect(t).empty());
    EXPECT_TRUE(holds(t, model));
    // This comes last because subtracting a tree from itself empties it: all the records move to
    // the returned tree, still in order.
    const Tree gone = t.subtract(t);
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(holds(gone, model));
}

// The comparisons of each set operation against m log2(n/m + 1), for m <= n
// records of distinct keys; keys that do not interleave take two probes.
TYPED_TEST(TreeBulkCxx, SetOperationsCompareWithinTheirBound) {
    using Tree = typename TypeParam::tree;
    struct Sizes {
        int n, m;
        bool apart;
    };
    for (const Sizes z : {Sizes{20000, 20000, false}, Sizes{20000, 2000, false}, Sizes{20000, 20, false},
                          Sizes{20000, 1, false}, Sizes{20000, 20000, true}, Sizes{20000, 5, true}}) {
        for (const bool small_is_mine : {false, true}) {
            // For n of 20000 and m of 20 this is 20 * log2(1001), about 199. With both at 20000 it
            // is 20000.
            const double bound = z.m * std::log2(static_cast<double>(z.n) / z.m + 1);
            for (int op = 0; op < 4; ++op) {
                Pool pool;
                std::vector<int> keys(static_cast<std::size_t>(z.n + z.m));
                std::iota(keys.begin(), keys.end(), 0);
                // The seed leaves out small_is_mine, so both ways round work on the same keys.
                std::mt19937 rng(static_cast<unsigned>(op + 10 * z.m));
                // Left unshuffled, the larger set takes 0 to n - 1 and the smaller one starts at
                // n, so the two key ranges do not overlap.
                if (!z.apart) std::shuffle(keys.begin(), keys.end(), rng);
                Seq big, small;
                for (int i = 0; i < z.n; ++i) big.push_back(pool.make(keys[static_cast<std::size_t>(i)]));
                // The two sets draw from separate parts of the key list and would never share a
                // key. Rounding down to even, 7 to 6 for instance, creates matches with the larger
                // set where they interleave. With n even, keys that are apart stay apart.
                for (int i = 0; i < z.m; ++i) small.push_back(pool.make(keys[static_cast<std::size_t>(z.n + i)] / 2 * 2));
                std::sort(big.begin(), big.end(), by_key);
                std::sort(small.begin(), small.end(), by_key);
                // Rounding can turn 6 and 7 into two records of key 6, and the bound is for
                // distinct keys. Dropping some leaves fewer than m records, for which the bound
                // computed from m is only more generous.
                small.erase(std::unique(small.begin(), small.end(), [](Item* x, Item* y) { return x->key == y->key; }),
                            small.end());
                Tree a = Tree::from_sorted((small_is_mine ? small : big).begin(), (small_is_mine ? small : big).end());
                Tree b = Tree::from_sorted((small_is_mine ? big : small).begin(), (small_is_mine ? big : small).end());
                // Cleared after both trees are built, so only the set operation is measured.
                comparisons = 0;
                switch (op) {
                case 0: a.merge(std::move(b)); break;
                case 1: (void)a.merge_unique(std::move(b)); break;
                case 2: (void)a.intersect(b); break;
                default: (void)a.subtract(b); break;
                }
                // The factor 8 leaves room for the constant and the added 8 for tiny m: with m of
                // 1 the bound is about 14.3 and the limit about 122.
                const double limit = z.apart ? 4 : 8 * bound + 8;
                EXPECT_LE(static_cast<double>(comparisons), limit)
                    << "op " << op << " n " << z.n << " m " << z.m << (small_is_mine ? " small first" : "");
                // Runs after the count has been read, so any comparisons it makes cannot affect
                // the limit.
                EXPECT_TRUE(a.check());
            }
        }
    }
}

}  // namespace
