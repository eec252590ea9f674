// The parallel forms of parallel.hpp against the sequential members, in
// task arenas of 1, 2 and 8 threads: two copies of the same records, one
// worked on by the member and one by the parallel form, must end as trees
// of the same records in the same order, with every balance and every
// subtree count recomputed from the links.  The trees are large enough for
// the recursions to fork several levels deep.
#include <gtest/gtest.h>

#include <avlpath/parallel.hpp>
#include <avlpath/summary.hpp>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "support/tree_shape.hpp"

namespace {

struct Item {
    int key = 0;
    avlpath::links hook;
    avlpath::subtree_counts size;
};
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
using Plain = avlpath::tree<Item, &Item::hook, KeyOf>;
using Sized = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, avlpath::summary<&Item::size, avlpath::subtree_size>>;
using ByAddress = avlpath::tree<Item, &Item::hook, KeyOf, avlpath::ties_by_address<>>;

// The records of t as indices into records, after checking its shape, its
// counts (sized) and its order.
template <class Tree>
std::vector<std::ptrdiff_t> sequence(const Tree& t, const std::vector<Item>& records) {
    std::vector<Item*> walked;
    std::string problem;
    std::size_t count;
    fixture::measure_shape<&Item::hook>(t.root(), walked, problem, count,
                                        std::is_same_v<Tree, Sized> ? &Item::size : nullptr);
    EXPECT_EQ(problem, "");
    std::vector<std::ptrdiff_t> order;
    for (const Item* r : walked) order.push_back(r - records.data());
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(records[static_cast<std::size_t>(order[i - 1])].key, records[static_cast<std::size_t>(order[i])].key);
    return order;
}

// Both copies of a pair of trees: the same keys in records[0] and [1].
struct World {
    std::vector<Item> records;
    std::vector<Item*> a, b;  // the two trees' records in key order
};

enum class Shape { Interleaved, SmallB, Apart, Equal };
const char* const kShapeNames[] = {"interleaved", "small_b", "apart", "equal_keys"};

// Trees of na and nb records whose keys repeat (a key range of half the
// records), so that equal keys meet both within a tree and across.
World world(Shape shape, std::size_t na, std::size_t nb, unsigned seed) {
    World w;
    std::mt19937 rng(seed);
    if (shape == Shape::SmallB) nb = 5;
    const int span = static_cast<int>(shape == Shape::Equal ? 3 : (na + nb) / 2);
    w.records.resize(na + nb);
    for (std::size_t i = 0; i < na + nb; ++i) {
        w.records[i].key = static_cast<int>(rng() % static_cast<unsigned>(span));
        if (shape == Shape::Apart && i >= na) w.records[i].key += span;
    }
    for (std::size_t i = 0; i < na + nb; ++i) (i < na ? w.a : w.b).push_back(&w.records[i]);
    const auto by_key = [](const Item* x, const Item* y) { return x->key < y->key; };
    std::stable_sort(w.a.begin(), w.a.end(), by_key);
    std::stable_sort(w.b.begin(), w.b.end(), by_key);
    return w;
}

std::vector<Item> random_records(std::size_t n, int span, std::mt19937& rng) {
    std::vector<Item> records(n);
    for (Item& r : records) r.key = static_cast<int>(rng() % static_cast<unsigned>(span));
    return records;
}

std::vector<Item*> pointers_to(std::vector<Item>& records) {
    std::vector<Item*> out;
    for (Item& r : records) out.push_back(&r);
    return out;
}

// The same pointers into another copy of the records.
std::vector<Item*> moved(const std::vector<Item*>& from, const std::vector<Item>& was, std::vector<Item>& to) {
    std::vector<Item*> out;
    for (Item* p : from) out.push_back(&to[static_cast<std::size_t>(p - was.data())]);
    return out;
}

enum class Op { Merge, MergeUnique, Intersect, Subtract };

template <class Tree, class Policy>
Tree apply(Op op, Policy&& policy, Tree& a, Tree& b) {
    switch (op) {
    case Op::Merge: avlpath::merge(policy, a, std::move(b)); return Tree();
    case Op::MergeUnique: return avlpath::merge_unique(policy, a, std::move(b));
    case Op::Intersect: return avlpath::intersect(policy, a, b);
    case Op::Subtract: return avlpath::subtract(policy, a, b);
    }
    return Tree();
}

template <class Tree>
class Parallel : public ::testing::Test {};
using Trees = ::testing::Types<Plain, Sized, ByAddress>;
TYPED_TEST_SUITE(Parallel, Trees);

constexpr int kThreads[] = {1, 2, 8};

TYPED_TEST(Parallel, SetOperationsGiveTheSequentialRecordsInTheSameOrder) {
    using Tree = TypeParam;
    unsigned seed = 1;
    for (const Op op : {Op::Merge, Op::MergeUnique, Op::Intersect, Op::Subtract})
        for (const Shape shape : {Shape::Interleaved, Shape::SmallB, Shape::Apart, Shape::Equal})
            for (const int threads : kThreads) {
                const World w = world(shape, 12000, 9000, ++seed);
                std::vector<Item> copy[2] = {w.records, w.records};
                Tree a[2], b[2], out[2];
                for (int i = 0; i < 2; ++i) {
                    const auto ra = moved(w.a, w.records, copy[i]), rb = moved(w.b, w.records, copy[i]);
                    a[i].assign_sorted(ra.begin(), ra.end());
                    b[i].assign_sorted(rb.begin(), rb.end());
                }
                out[0] = apply(op, std::execution::seq, a[0], b[0]);
                tbb::task_arena arena(threads);
                arena.execute([&] { out[1] = apply(op, std::execution::par, a[1], b[1]); });
                const std::string what = std::string(kShapeNames[static_cast<int>(shape)]) + ", op " +
                                         std::to_string(static_cast<int>(op)) + ", " + std::to_string(threads) +
                                         " threads";
                EXPECT_EQ(sequence(a[1], copy[1]), sequence(a[0], copy[0])) << what;
                EXPECT_EQ(sequence(b[1], copy[1]), sequence(b[0], copy[0])) << what;
                EXPECT_EQ(sequence(out[1], copy[1]), sequence(out[0], copy[0])) << what;
                EXPECT_EQ(a[1].size() + b[1].size() + out[1].size(), w.records.size()) << what;
            }
}

// Records of repeating keys in random order, each build given the same
// pointers: the parallel sort must give the sequential one's order.
TYPED_TEST(Parallel, BuildFromAnyOrderSortsAsTheSequentialBuild) {
    using Tree = TypeParam;
    std::mt19937 rng(7);
    std::vector<Item> records = random_records(70000, 20000, rng);
    std::vector<Item*> given = pointers_to(records);
    std::shuffle(given.begin(), given.end(), rng);
    std::vector<Item*> model = given;
    std::sort(model.begin(), model.end(), [](const Item* x, const Item* y) {
        return x->key < y->key || (x->key == y->key && x < y);
    });
    std::vector<std::ptrdiff_t> want;
    for (const Item* p : model) want.push_back(p - records.data());
    for (const int threads : kThreads) {
        std::vector<Item*> mine = given;
        Tree t;
        tbb::task_arena(threads).execute([&] { t = avlpath::build<Tree>(std::execution::par, mine.begin(), mine.end()); });
        EXPECT_EQ(sequence(t, records), want) << threads << " threads";
        EXPECT_TRUE(std::equal(mine.begin(), mine.end(), model.begin())) << "the pointers, sorted in place";
    }
    std::vector<Item*> mine = given;
    const Tree t = avlpath::build<Tree>(std::execution::seq, mine.begin(), mine.end());
    EXPECT_EQ(sequence(t, records), want);
    Tree small;  // below the size at which the halves fork, and empty
    avlpath::assign_sorted(std::execution::par, small, model.begin(), model.begin() + 3);
    EXPECT_EQ(sequence(small, records), std::vector<std::ptrdiff_t>(want.begin(), want.begin() + 3));
    avlpath::assign_sorted(std::execution::par, small, model.begin(), model.begin());
    EXPECT_TRUE(small.empty());
}

// Every record disposed of once, each after the record above it, from
// several threads.
TYPED_TEST(Parallel, ClearAndDisposeReachesEveryRecordOnceAndParentsFirst) {
    using Tree = TypeParam;
    std::vector<Item> records(60000);
    for (std::size_t i = 0; i < records.size(); ++i) records[i].key = static_cast<int>(i / 2);
    const std::vector<Item*> in_order = pointers_to(records);
    for (const int threads : kThreads) {
        Tree t;
        t.assign_sorted(in_order.begin(), in_order.end());
        std::vector<std::ptrdiff_t> parent(records.size(), -1);
        for (const Item& r : records)
            for (const bool right : {false, true})
                if (const Item* c = fixture::child_of<&Item::hook>(&r, right))
                    parent[static_cast<std::size_t>(c - records.data())] = &r - records.data();
        std::vector<std::atomic<long>> when(records.size());
        for (auto& w : when) w = -1;
        std::atomic<long> clock{0};
        tbb::task_arena(threads).execute([&] {
            avlpath::clear_and_dispose(std::execution::par, t, [&](Item* r) noexcept {
                when[static_cast<std::size_t>(r - records.data())].store(clock++);
            });
        });
        EXPECT_TRUE(t.empty());
        EXPECT_EQ(clock.load(), static_cast<long>(records.size()));
        std::size_t late = 0, missed = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            missed += when[i] < 0;
            if (parent[i] >= 0) late += when[static_cast<std::size_t>(parent[i])] > when[i];
        }
        EXPECT_EQ(missed, 0u) << threads << " threads";
        EXPECT_EQ(late, 0u) << threads << " threads";
    }
}

// A key range erased in parallel leaves the tree the sequential erase
// leaves, having disposed of the same records.
TYPED_TEST(Parallel, RangeErasureLeavesWhatTheSequentialOneLeaves) {
    using Tree = TypeParam;
    std::mt19937 rng(11);
    std::vector<Item> records = random_records(50000, 30000, rng);
    std::vector<Item*> in_order = pointers_to(records);
    std::stable_sort(in_order.begin(), in_order.end(), [](const Item* x, const Item* y) { return x->key < y->key; });
    for (const int threads : kThreads) {
        std::vector<Item> copy = records;
        Tree t[2];
        t[0].assign_sorted(in_order.begin(), in_order.end());
        const auto theirs = moved(in_order, records, copy);
        t[1].assign_sorted(theirs.begin(), theirs.end());
        std::vector<char> gone[2] = {std::vector<char>(records.size()), std::vector<char>(records.size())};
        const int low = 2000, high = 27000;
        const avlpath::between<int> range(low, high);
        avlpath::erase_and_dispose(std::execution::seq, t[0], range,
                                   [&](Item* r) noexcept { gone[0][static_cast<std::size_t>(r - records.data())] = 1; });
        tbb::task_arena(threads).execute([&] {
            avlpath::erase_and_dispose(std::execution::par, t[1], range,
                                       [&](Item* r) noexcept { gone[1][static_cast<std::size_t>(r - copy.data())] = 1; });
        });
        EXPECT_EQ(sequence(t[1], copy), sequence(t[0], records)) << threads << " threads";
        EXPECT_EQ(gone[1], gone[0]) << threads << " threads";
    }
}

}  // namespace
