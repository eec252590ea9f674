// The batch lookups of avlpath::tree (find_many, lower_bound_many,
// contains_many and their sorted forms) against a loop of the one-key
// lookups: on random trees with runs of equal keys, with no summary and
// with each stock one and a caller's, small enough to be looked up one key
// after another and large enough to be interleaved, for batches of every
// length about a group's, sorted, shuffled and descending.  Then keys of
// other types, other iterators, and the comparisons a sorted batch makes.
#include <gtest/gtest.h>

#include <avlpath/tree.hpp>

#include "support/summary_items.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fixture::Item;
using fixture::KeyOf;

template <class Summary>
using TreeWith = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, Summary>;

template <class Tr>
class TreeBatch : public ::testing::Test {};
using Trees = ::testing::Types<TreeWith<avlpath::no_summary>, TreeWith<fixture::SizeSummary>,
                               TreeWith<fixture::ReachSummary>, TreeWith<fixture::SumSummary>>;
TYPED_TEST_SUITE(TreeBatch, Trees);

// The one-key answers a batch must give, key by key.
template <class Tr>
struct Loop {
    Tr& t;
    std::vector<Item*> find(const std::vector<int>& keys) const {
        std::vector<Item*> out;
        for (const int k : keys) {
            const auto it = t.find(k);
            out.push_back(it == t.end() ? nullptr : &*it);
        }
        return out;
    }
    std::vector<Item*> lower_bound(const std::vector<int>& keys) const {
        std::vector<Item*> out;
        for (const int k : keys) {
            const auto it = t.lower_bound(k);
            out.push_back(it == t.end() ? nullptr : &*it);
        }
        return out;
    }
    std::vector<bool> contains(const std::vector<int>& keys) const {
        std::vector<bool> out;
        for (const int k : keys) out.push_back(t.contains(k));
        return out;
    }
};

// Every batch form on keys, each held to the loop; the sorted forms on the
// keys as they come too, whatever their order.
template <class Tr>
void expect_batches_agree(Tr& t, const std::vector<int>& keys, const std::string& what) {
    SCOPED_TRACE(what + ", " + std::to_string(keys.size()) + " keys");
    const Loop<Tr> loop{t};
    const std::vector<Item*> find = loop.find(keys), bound = loop.lower_bound(keys);
    const std::vector<bool> has = loop.contains(keys);
    std::vector<Item*> got(keys.size() + 1, &*t.begin());
    std::vector<bool> got_has(keys.size() + 1, false);
    const auto same = [&](const std::vector<Item*>& want, auto end) {
        EXPECT_EQ(end, got.begin() + static_cast<std::ptrdiff_t>(keys.size()));
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        EXPECT_EQ(got.back(), &*t.begin()) << "wrote past the batch";
    };
    same(find, t.find_many(keys.begin(), keys.end(), got.begin()));
    same(find, t.find_sorted_many(keys.begin(), keys.end(), got.begin()));
    same(bound, t.lower_bound_many(keys.begin(), keys.end(), got.begin()));
    same(bound, t.lower_bound_sorted_many(keys.begin(), keys.end(), got.begin()));
    for (const bool sorted : {false, true}) {
        std::fill(got_has.begin(), got_has.end(), !has.empty() && !has[0]);
        const auto end = sorted ? t.contains_sorted_many(keys.begin(), keys.end(), got_has.begin())
                                : t.contains_many(keys.begin(), keys.end(), got_has.begin());
        EXPECT_EQ(end, got_has.begin() + static_cast<std::ptrdiff_t>(keys.size()));
        EXPECT_TRUE(std::equal(has.begin(), has.end(), got_has.begin())) << "sorted form: " << sorted;
    }
}

// Trees of random records, keys in [0, n / 3] so that most come in runs of
// equal ones, including sizes past what a batch looks up one key at a time
// (by height, or with subtree_size by size); batches of present and absent
// keys, of every length about a group's.
TYPED_TEST(TreeBatch, EveryFormGivesTheLoopsAnswersInTheKeysOrder) {
    std::mt19937 rng(20270104);
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{40}, std::size_t{300},
                                std::size_t{20000}}) {
        std::vector<Item> items(n);
        TypeParam t;
        const int top = static_cast<int>(n / 3);
        for (Item& r : items) {
            r.key = std::uniform_int_distribution<int>(0, top)(rng);
            t.insert_equal(r);
        }
        if (n > 10000) {
            ASSERT_GT(t.height(), avlpath::core::kCachedHeight);
        }
        if (n == 0) {
            const std::vector<int> none, absent = {0, 7};
            std::vector<Item*> got(2, &items.emplace_back());
            EXPECT_EQ(t.find_many(none.begin(), none.end(), got.begin()), got.begin());
            EXPECT_EQ(t.lower_bound_sorted_many(none.begin(), none.end(), got.begin()), got.begin());
            EXPECT_EQ(t.find_sorted_many(absent.begin(), absent.end(), got.begin()), got.end());
            EXPECT_EQ(got, std::vector<Item*>(2, nullptr));
            Item spare;
            t.insert_equal(spare);  // so that &*t.begin() marks unwritten answers
            expect_batches_agree(t, {0, -1, 1, 2}, "one record");
            t.clear();
            continue;
        }
        const std::size_t group = avlpath::core::kBatchLanes;
        for (const std::size_t k : {std::size_t{0}, std::size_t{1}, group - 1, group, group + 1, 3 * group + 5,
                                    std::size_t{1000}}) {
            std::vector<int> keys(k);
            for (int& key : keys) key = std::uniform_int_distribution<int>(-2, top + 2)(rng);
            const std::string tree = "n = " + std::to_string(n);
            expect_batches_agree(t, keys, tree + ", random keys");
            std::sort(keys.begin(), keys.end());
            expect_batches_agree(t, keys, tree + ", ascending keys");
            std::reverse(keys.begin(), keys.end());
            expect_batches_agree(t, keys, tree + ", descending keys");
        }
        t.clear();
    }
}

// Keys of another type than the tree's, through iterators that are not
// random access, into an output iterator that only appends.
TEST(TreeBatchKeys, OtherKeyTypesAndIteratorsGiveTheSameAnswers) {
    struct Named {
        std::string name;
        avlpath::links hook;
    };
    struct NameOf {
        const std::string& operator()(const Named& r) const noexcept { return r.name; }
    };
    avlpath::tree<Named, &Named::hook, NameOf> t;
    std::deque<Named> records;
    for (int i = 0; i < 3000; ++i) records.push_back({"k" + std::to_string(i * 7 % 2000), {}});
    for (Named& r : records) t.insert_equal(r);
    std::list<std::string_view> keys;
    for (int i = 0; i < 300; ++i) keys.push_back(i % 5 == 0 ? std::string_view("absent") : std::string_view(records[i * 9].name));
    std::vector<Named*> found, bound;
    t.find_many(keys.begin(), keys.end(), std::back_inserter(found));
    t.lower_bound_sorted_many(keys.begin(), keys.end(), std::back_inserter(bound));
    ASSERT_EQ(found.size(), keys.size());
    ASSERT_EQ(bound.size(), keys.size());
    std::size_t i = 0;
    for (const std::string_view k : keys) {
        const auto it = t.find(k);
        EXPECT_EQ(found[i], it == t.end() ? nullptr : &*it) << k;
        const auto lb = t.lower_bound(k);
        EXPECT_EQ(bound[i], lb == t.end() ? nullptr : &*lb) << k;
        ++i;
    }
    t.clear();
}

// A sorted batch climbs from the keys before it instead of descending from
// the root: k keys in order make O(k log(n/k + 1)) comparisons, far fewer
// than a loop of finds when the keys are dense, and no more when they are
// sparse.
TEST(TreeBatchCost, SortedKeysComparePerKeyAboutTheLogOfTheGapBetweenThem) {
    static long compared = 0;
    struct Counting {
        bool operator()(int a, int b) const noexcept {
            ++compared;
            return a < b;
        }
    };
    using Counted = avlpath::tree<Item, &Item::hook, KeyOf, Counting>;
    const std::size_t n = 1 << 16;
    std::vector<Item> items(n);
    std::vector<int> shuffled(n);
    for (std::size_t i = 0; i < n; ++i) shuffled[i] = static_cast<int>(i);
    std::mt19937 rng(7);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    Counted t;
    for (std::size_t i = 0; i < n; ++i) items[i].key = shuffled[i], t.insert_equal(items[i]);
    for (const std::size_t k : {n, n / 16, n / 256}) {
        std::vector<int> keys(shuffled.begin(), shuffled.begin() + static_cast<std::ptrdiff_t>(k));
        std::sort(keys.begin(), keys.end());
        std::vector<Item*> out(k);
        compared = 0;
        for (const int key : keys) t.find(key);
        const long loop = compared;
        compared = 0;
        t.find_sorted_many(keys.begin(), keys.end(), out.begin());
        const long sorted = compared;
        const double per_key = static_cast<double>(sorted) / static_cast<double>(k);
        const double gap = std::log2(static_cast<double>(n) / static_cast<double>(k) + 1);
        // Each key of a group climbs from the group before's last key, so
        // the group's width adds its log to the gap's.
        const double lanes = std::log2(static_cast<double>(avlpath::core::kBatchLanes));
        EXPECT_LE(per_key, 2 * (gap + lanes) + 4) << k << " keys; a loop of finds: " << loop / static_cast<long>(k);
        EXPECT_LE(sorted, loop) << k << " keys";
    }
    t.clear();
}

}  // namespace
