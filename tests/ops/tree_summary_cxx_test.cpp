// avlpath::tree with a summary: random operations of every kind that
// changes the shape, each followed by a validator that recomputes every
// height and every record's summary from the links; the queries the
// summaries answer are held to a scan of the records in order.  Then what
// each query visits, counted against the height.
#include <gtest/gtest.h>

#include <avlpath/tree.hpp>

#include "support/key_ranges.hpp"
#include "support/summary_items.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using fixture::Item;
using fixture::KeyOf;
using fixture::Seq;
using fixture::SizeSummary;
using fixture::ReachSummary;
using fixture::SumSummary;
using fixture::WeightSum;
using fixture::validate;

// The same sum declared invertible: insertions and removals keep it by
// adding and taking each record's own weight along the path.
struct WeightSumByDelta : WeightSum {
    static long remove(long a, long b) noexcept { return a - b; }
};

using DeltaSumSummary = avlpath::summary<&Item::sum, WeightSumByDelta>;
static_assert(!SumSummary::invertible && DeltaSumSummary::invertible && SizeSummary::invertible);
using Sized = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, SizeSummary>;
using Intervals = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, ReachSummary>;
using Weighted = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, SumSummary>;
using DeltaWeighted = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, DeltaSumSummary>;

using fixture::selects;
using fixture::with_range;

bool same_records(Seq a, Seq b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

template <class Tr>
Seq records_of(const Tr& t) {
    Seq out;
    for (const Item& r : t) out.push_back(const_cast<Item*>(&r));
    return out;
}

// A tree with summary S, driven by random operations; after each the tree
// (and any piece cut from it) must validate and hold exactly the records
// the operation leaves it, and the queries must agree with the records in
// order.
template <class Tr, class S>
class Driver {
public:
    explicit Driver(std::uint32_t seed) : rng_(seed), pool_(300) {
        for (Item& r : pool_) fresh(r);
    }

    void run(int steps) {
        for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
            const unsigned op = pick(21);
            change(op);
            check_tree(t_, members_, op);
            query();
        }
    }

private:
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    int any_key() { return static_cast<int>(pick(kKeys)); }
    void fresh(Item& r) {
        r.key = any_key();
        r.high = r.key + static_cast<int>(pick(6));
        r.weight = 1 + static_cast<long>(pick(9));
    }
    Item* spare() {
        for (unsigned tries = 0; tries < 20; ++tries) {
            Item& r = pool_[pick(static_cast<unsigned>(pool_.size()))];
            if (members_.count(&r) == 0) {
                fresh(r);
                return &r;
            }
        }
        return nullptr;
    }
    bool holds_key(int k) const {
        return std::any_of(model_.begin(), model_.end(), [&](const Item* r) { return r->key == k; });
    }
    Seq in_range(unsigned kind, int lo, int hi) const {
        Seq out;
        for (Item* r : model_)
            if (selects(kind, lo, hi, r->key)) out.push_back(r);
        return out;
    }
    void take(const Seq& gone) {
        for (Item* r : gone) members_.erase(r);
    }
    void check_tree(const Tr& t, const std::set<Item*>& want, unsigned op) {
        Seq inorder;
        const std::string problem = validate<S>(t.root(), inorder);
        ASSERT_EQ(problem, "") << "after operation " << op;
        ASSERT_TRUE(same_records(inorder, Seq(want.begin(), want.end()))) << "after operation " << op;
        if (!inorder.empty()) {
            ASSERT_EQ(&t.front(), inorder.front()) << "after operation " << op;
            ASSERT_EQ(&t.back(), inorder.back()) << "after operation " << op;
        }
        if (&t == &t_) model_ = inorder;
    }
    // A piece cut out must hold exactly the records given and be sound.
    void check_piece(const Tr& piece, const Seq& want, unsigned op) {
        check_tree(piece, std::set<Item*>(want.begin(), want.end()), op);
    }

    void change(unsigned op) {
        Item* r = spare();
        const int k = any_key(), k2 = any_key();
        const unsigned kind = pick(10);
        switch (op) {
            case 0:
                if (r) t_.insert_equal(*r), members_.insert(r);
                break;
            case 1:
                if (r) t_.insert_beside(*r), members_.insert(r);
                break;
            case 2:
                if (r && !holds_key(r->key)) members_.insert(r);
                if (r) t_.insert_unique(*r);
                break;
            case 3:
                if (r) {
                    if (Item* displaced = t_.insert_or_replace(*r)) members_.erase(displaced);
                    members_.insert(r);
                }
                break;
            case 4:
                if (r) {
                    if (Item* taken = t_.insert_or_take(*r))
                        members_.erase(taken);
                    else
                        members_.insert(r);
                }
                break;
            case 5:
                if (!model_.empty()) {
                    Item* victim = model_[pick(static_cast<unsigned>(model_.size()))];
                    auto it = t_.begin();
                    while (&*it != victim) ++it;
                    t_.erase(it);
                    members_.erase(victim);
                }
                break;
            case 6: {
                const Seq gone = in_range(4, k, k);
                EXPECT_EQ(t_.erase(k), gone.size()) << "erase(" << k << ")";
                take(gone);
                break;
            }
            case 7: {
                const Seq gone = in_range(kind, k, k2);
                Seq disposed;
                with_range(kind, k, k2, [&](const auto& range) {
                    t_.erase_and_dispose(range, [&](Item* d) { disposed.push_back(d); });
                    return 0;
                });
                EXPECT_TRUE(same_records(gone, disposed)) << "erase_and_dispose, range " << kind;
                take(gone);
                break;
            }
            case 8: {  // cut, then merged back
                const Seq inside = in_range(kind, k, k2);
                Tr piece = with_range(kind, k, k2, [&](const auto& range) { return t_.cut(range); });
                take(inside);
                check_piece(piece, inside, op);
                check_tree(t_, members_, op);
                t_.merge(std::move(piece));
                members_.insert(inside.begin(), inside.end());
                break;
            }
            case 9:  // given to the C functions' layout and taken back: every summary recomputed
                if (Item* root = t_.release()) {
                    for (Item& p : pool_) p.size = {7, 7}, p.reach = -7, p.sum = -7;
                    t_ = Tr::adopt(root);
                }
                break;
            case 10:
                if (r) {
                    if (!model_.empty()) r->key = std::max(r->key, model_.back()->key);
                    r->high = r->key + 2;
                    t_.push_back(*r);
                    members_.insert(r);
                }
                break;
            case 17:  // a run of pops at the ends along the kept spines
                for (unsigned n = pick(6); n > 0 && !model_.empty(); --n) {
                    const bool front = pick(2) == 0;
                    Item* const want = front ? model_.front() : model_.back();
                    ASSERT_EQ(front ? t_.pop_front() : t_.pop_back(), want) << (front ? "pop_front" : "pop_back");
                    members_.erase(want);
                    check_tree(t_, members_, op);
                }
                break;
            case 18:
                if (r) {
                    if (!model_.empty()) r->key = std::min(r->key, model_.front()->key);
                    r->high = r->key + 2;
                    t_.push_front(*r);
                    members_.insert(r);
                }
                break;
            case 19:
                if (!model_.empty()) {
                    Item* victim = model_[pick(static_cast<unsigned>(model_.size()))];
                    t_.unlink(*victim);
                    members_.erase(victim);
                }
                break;
            case 20: {  // a run through an appender at either end; spare records hold stale summaries
                const bool back = pick(2) == 0;
                const int key = model_.empty() ? k : back ? model_.back()->key : model_.front()->key;
                auto appender = back ? t_.back_appender() : t_.front_appender();
                for (int i = 0, n = 1 + static_cast<int>(pick(8)); i < n; ++i) {
                    Item* a = spare();
                    if (a == nullptr) break;
                    a->key = key;
                    a->high = key + static_cast<int>(pick(4));
                    appender.push(*a);
                    members_.insert(a);
                }
                break;
            }
            case 11:
                if (r) {  // a hint that is right about half of the time
                    auto hint = t_.lower_bound(pick(2) ? r->key : k);
                    t_.insert_equal(hint, *r);
                    members_.insert(r);
                }
                break;
            case 12: {  // records in order built into a tree of their own and merged
                Seq added;
                for (int i = 0; i < 5; ++i)
                    if (Item* a = spare(); a && std::find(added.begin(), added.end(), a) == added.end()) added.push_back(a);
                std::sort(added.begin(), added.end(), [](Item* a, Item* b) { return a->key < b->key; });
                Tr other = Tr::from_sorted(added.begin(), added.end());
                check_piece(other, added, op);
                t_.merge(std::move(other));
                members_.insert(added.begin(), added.end());
                break;
            }
            case 13: {  // the records of some keys kept, the others returned, then merged back
                Tr filter;
                Item probes[3];
                for (Item& p : probes) p.key = any_key(), filter.insert_equal(p);
                const bool keep = pick(2) == 0;
                Seq gone;
                for (Item* m : model_) {
                    const bool found = std::any_of(std::begin(probes), std::end(probes), [&](const Item& p) { return p.key == m->key; });
                    if (found != keep) gone.push_back(m);
                }
                Tr out = keep ? t_.intersect(filter) : t_.subtract(filter);
                take(gone);
                check_piece(out, gone, op);
                check_tree(t_, members_, op);
                t_.merge(std::move(out));
                members_.insert(gone.begin(), gone.end());
                filter.clear();
                break;
            }
            case 14:
                if constexpr (std::is_same_v<S, SizeSummary>) {  // split by index, joined back
                    const std::size_t i = pick(static_cast<unsigned>(model_.size() + 1));
                    const Seq after(model_.begin() + static_cast<std::ptrdiff_t>(i), model_.end());
                    Tr rest = t_.cut_at(i);
                    take(after);
                    check_piece(rest, after, op);
                    check_tree(t_, members_, op);
                    t_.join_after(std::move(rest));
                    members_.insert(after.begin(), after.end());
                }
                break;
            case 15:
                if constexpr (std::is_same_v<S, SizeSummary>) {
                    const std::size_t i = pick(static_cast<unsigned>(model_.size() + 2));
                    Item* got = t_.erase_nth(i);
                    EXPECT_EQ(got, i < model_.size() ? model_[i] : nullptr) << "erase_nth " << i;
                    members_.erase(got);
                }
                break;
            default: {  // a piece cut off an end and joined back on
                const bool low = pick(2) == 0;
                const Seq part = in_range(low ? 0 : 3, k, k);
                Tr piece = low ? t_.cut(avlpath::less(k)) : t_.cut(avlpath::greater_equal(k));
                take(part);
                check_piece(piece, part, op);
                if (low)
                    t_.join_before(std::move(piece));
                else
                    t_.join_after(std::move(piece));
                members_.insert(part.begin(), part.end());
            }
        }
    }

    void query() {
        const int k = any_key(), k2 = any_key();
        const unsigned kind = pick(10);
        if constexpr (std::is_same_v<S, SizeSummary>) {
            ASSERT_EQ(t_.size(), model_.size());
            EXPECT_TRUE(t_.nth(~std::size_t{0}) == t_.end());
            for (std::size_t i = 0; i <= model_.size(); i += 1 + pick(7)) {
                const auto it = t_.nth(i);
                ASSERT_EQ(it == t_.end() ? nullptr : &*it, i < model_.size() ? model_[i] : nullptr) << "nth " << i;
                ASSERT_EQ(t_.rank(it), i);
            }
            if (!model_.empty()) {  // rank from an iterator a descent by key made, and a stepped one
                const std::size_t i = pick(static_cast<unsigned>(model_.size()));
                auto it = t_.lower_bound(model_[i]->key);
                const std::size_t first = t_.rank(it);
                EXPECT_TRUE(first <= i && model_[first]->key == model_[i]->key &&
                            (first == 0 || model_[first - 1]->key < model_[i]->key));
                ++it;
                EXPECT_EQ(t_.rank(it), first + 1);
                // From the record itself: a descent by key, which must give
                // way to the path when records of its key send it past.
                EXPECT_EQ(t_.rank(t_.iterator_to(*model_[i])), i);
                EXPECT_EQ(&*std::as_const(t_).iterator_to(*model_[i]), model_[i]);
            }
            const std::size_t want = in_range(kind, k, k2).size();
            EXPECT_EQ(with_range(kind, k, k2, [&](const auto& range) { return t_.count(range); }), want)
                << "count, range " << kind << " " << k << " " << k2;
            EXPECT_EQ(t_.count(k), in_range(4, k, k).size());
        } else if constexpr (std::is_same_v<S, ReachSummary>) {
            const int lo = std::min(k, k2), hi = std::max(k, k2) - static_cast<int>(pick(3));
            Seq want;
            for (Item* r : model_)
                if (r->key <= hi && r->high >= lo) want.push_back(r);
            Seq got;
            for (Item& r : t_.overlaps(lo, hi)) got.push_back(&r);
            EXPECT_EQ(got, want) << "overlaps " << lo << " " << hi;
            const auto first = t_.first_overlap(lo, hi);
            EXPECT_EQ(first == t_.end() ? nullptr : &*first, want.empty() ? nullptr : want.front());
            Seq at_point;
            for (Item* r : model_)
                if (r->key <= k && r->high >= k) at_point.push_back(r);
            got.clear();
            for (Item& r : t_.overlaps(k)) got.push_back(&r);
            EXPECT_EQ(got, at_point) << "overlaps at " << k;
        } else {
            std::optional<long> want;
            for (Item* r : in_range(kind, k, k2)) want = want.value_or(0) + r->weight;
            EXPECT_EQ(with_range(kind, k, k2, [&](const auto& range) { return t_.summary_of(range); }), want)
                << "summary_of, range " << kind << " " << k << " " << k2;
            // The first record where the running sum reaches a bound.
            const long bound = 1 + static_cast<long>(pick(static_cast<unsigned>(model_.size()) * 5 + 1));
            const Item* first = nullptr;
            long running = 0;
            for (Item* r : model_)
                if ((running += r->weight) >= bound) {
                    first = r;
                    break;
                }
            const auto it = t_.search([&](long s) { return s >= bound; });
            EXPECT_EQ(it == t_.end() ? nullptr : &*it, first) << "search " << bound;
        }
    }

    static constexpr unsigned kKeys = 40;
    std::mt19937 rng_;
    std::vector<Item> pool_;
    Tr t_;
    std::set<Item*> members_;
    Seq model_;
};

TEST(TreeSummaryModel, SubtreeSizesStayRightThroughEveryOperation) {
    for (std::uint32_t seed = 1; seed <= 6 && !HasFailure(); ++seed) Driver<Sized, SizeSummary>(seed).run(1500);
}

TEST(TreeSummaryModel, IntervalMaximaStayRightThroughEveryOperation) {
    for (std::uint32_t seed = 1; seed <= 6 && !HasFailure(); ++seed) Driver<Intervals, ReachSummary>(seed).run(1500);
}

TEST(TreeSummaryModel, ACallersSumStaysRightThroughEveryOperation) {
    for (std::uint32_t seed = 1; seed <= 6 && !HasFailure(); ++seed) Driver<Weighted, SumSummary>(seed).run(1500);
    for (std::uint32_t seed = 1; seed <= 6 && !HasFailure(); ++seed)
        Driver<DeltaWeighted, DeltaSumSummary>(seed).run(1500);
}

// ---- summary_of under an order-sensitive fold ------------------------------
// The fold of a record is its id: a summary_of that joins its parts out of
// order, or takes a record twice or not at all, gives another string.  Keys
// repeat, so that every range form meets runs of equal records at its
// bounds.
struct Tagged {
    int key = 0;
    int id = 0;
    avlpath::links hook;
    std::string ids;
};
struct TaggedKey {
    int operator()(const Tagged& r) const noexcept { return r.key; }
};
struct IdsInOrder {
    static std::string of(const Tagged& r) noexcept { return std::to_string(r.id) + " "; }
    static std::string combine(const std::string& a, const std::string& b) noexcept { return a + b; }
};
using IdTree = avlpath::tree<Tagged, &Tagged::hook, TaggedKey, std::less<>, avlpath::summary<&Tagged::ids, IdsInOrder>>;

TEST(TreeSummaryOrder, SummaryOfEveryRangeFormFoldsItsRecordsInOrder) {
    constexpr int kKeys = 12;
    std::mt19937 rng(13);
    for (int n = 0; n <= 40 && !HasFailure(); ++n) {
        std::vector<Tagged> records(static_cast<std::size_t>(n));
        IdTree t;
        for (int i = 0; i < n; ++i) {
            Tagged& r = records[static_cast<std::size_t>(i)];
            r.key = static_cast<int>(rng() % kKeys);
            r.id = i;
            t.insert_equal(r);
        }
        for (unsigned kind = 0; kind < fixture::kRanges; ++kind) {
            for (int lo = -1; lo <= kKeys; ++lo) {
                for (int hi = -1; hi <= kKeys; ++hi) {
                    std::optional<std::string> want;
                    for (const Tagged& r : t)
                        if (selects(kind, lo, hi, r.key)) want = want.value_or("") + IdsInOrder::of(r);
                    EXPECT_EQ(with_range(kind, lo, hi, [&](const auto& range) { return t.summary_of(range); }), want)
                        << fixture::kRangeNames[kind] << " " << lo << " " << hi << ", " << n << " records";
                }
            }
        }
        t.clear();
    }
}

// ---- copies of iterators ---------------------------------------------------
// Every kind of iterator, copied and assigned partway through a walk: the
// copy, the assigned one and the original each step through the same
// records, each on its own path.
template <class It>
Seq steps_to_end(It& it, const It& end) {
    Seq out;
    for (; it != end; ++it) out.push_back(const_cast<Item*>(&*it));
    return out;
}

// other is a position to assign over: one of another walk where the kind
// has one (an overlap query with another low end).
template <class It>
void copies_step_alike(const It& begin, const It& end, const It& other, const char* kind) {
    It walker = begin;
    const Seq all = steps_to_end(walker, end);
    ASSERT_GT(all.size(), 2U) << kind;
    for (std::size_t at = 0; at < all.size(); ++at) {
        It it = begin;
        for (std::size_t i = 0; i < at; ++i) ++it;
        It copied(it);
        It assigned = other;
        assigned = it;
        const Seq want(all.begin() + static_cast<std::ptrdiff_t>(at), all.end());
        EXPECT_EQ(steps_to_end(copied, end), want) << kind << ", copied after " << at << " steps";
        EXPECT_EQ(steps_to_end(assigned, end), want) << kind << ", assigned after " << at << " steps";
        EXPECT_EQ(steps_to_end(it, end), want) << kind << ", the original after " << at << " steps";
    }
}

template <avlpath::walk_order W>
void walk_copies_step_alike(Intervals& t, const char* kind) {
    const auto order = t.walk<W>();
    copies_step_alike(order.begin(), order.end(), order.end(), kind);
}

TEST(TreeIterators, CopiesAndAssignmentsPartwayStepThroughTheSameRecords) {
    std::mt19937 rng(17);
    std::vector<Item> items(60);
    Intervals t;
    for (Item& r : items) {  // intervals of very different lengths, so that the overlaps skip records
        r.key = static_cast<int>(rng() % 100);
        r.high = r.key + static_cast<int>(rng() % 30);
        t.insert_equal(r);
    }
    const Intervals& c = t;
    copies_step_alike(t.begin(), t.end(), t.end(), "iterator");
    copies_step_alike(c.begin(), c.end(), c.end(), "const_iterator");
    copies_step_alike(t.rbegin(), t.rend(), t.rend(), "reverse_iterator");
    copies_step_alike(c.rbegin(), c.rend(), c.rend(), "const_reverse_iterator");
    walk_copies_step_alike<avlpath::walk_order::inorder>(t, "walk inorder");
    walk_copies_step_alike<avlpath::walk_order::reverse_inorder>(t, "walk reverse_inorder");
    walk_copies_step_alike<avlpath::walk_order::preorder>(t, "walk preorder");
    walk_copies_step_alike<avlpath::walk_order::reverse_preorder>(t, "walk reverse_preorder");
    walk_copies_step_alike<avlpath::walk_order::postorder>(t, "walk postorder");
    walk_copies_step_alike<avlpath::walk_order::reverse_postorder>(t, "walk reverse_postorder");
    const auto query = t.overlaps(50, 70);
    copies_step_alike(query.begin(), query.end(), t.overlaps(-100, 70).begin(), "overlap_iterator");
    t.clear();
}

}  // namespace

// ---- first fit: the general search over a summary of gaps -------------------
// Blocks [start, end) of an address space, keyed by start; the summary is a
// run's first start, last end and largest gap between two of its blocks.
struct Block {
    long start = 0, end = 0;
    avlpath::links hook;
    struct Span {
        long first, last, gap;
        bool operator==(const Span& o) const { return first == o.first && last == o.last && gap == o.gap; }
    } span{};
};
struct StartOf {
    long operator()(const Block& b) const noexcept { return b.start; }
};
struct MaxGap {
    static Block::Span of(const Block& b) noexcept { return {b.start, b.end, 0}; }
    static Block::Span combine(const Block::Span& a, const Block::Span& b) noexcept {
        return {a.first, b.last, std::max({a.gap, b.gap, b.first - a.last})};
    }
};
using Blocks = avlpath::tree<Block, &Block::hook, StartOf, std::less<>, avlpath::summary<&Block::span, MaxGap>>;

TEST(TreeSummarySearch, FirstFitFindsTheBlockAfterTheFirstGapLargeEnough) {
    std::mt19937 rng(5);
    std::vector<Block> blocks(2000);
    Blocks t;
    long at = 0;
    for (Block& b : blocks) {  // adjacent blocks, then every third one freed
        b.start = at;
        b.end = at += 1 + static_cast<long>(rng() % 9);
        t.insert_equal(b);
    }
    for (std::size_t i = 0; i < blocks.size(); i += 3) t.erase(blocks[i].start);
    for (long size = 1; size < 40; ++size) {
        const Block* want = nullptr;  // the first block whose gap before it is large enough
        const Block* prev = nullptr;
        for (const Block& b : t) {
            if (prev != nullptr && b.start - prev->end >= size) {
                want = &b;
                break;
            }
            prev = &b;
        }
        const auto got = t.search([&](const Block::Span& s) { return s.gap >= size; });
        EXPECT_EQ(got == t.end() ? nullptr : &*got, want) << "a gap of " << size;
    }
}

// ---- what the queries visit ----------------------------------------------
// Every read of a record's key, high end or summary is counted: a query
// reads each record it visits at least once and at most a few times, so
// the count bounds the records visited.
struct Reads {
    static inline long count = 0;
};
struct CountedKey {
    int operator()(const Item& r) const noexcept { return ++Reads::count, r.key; }
};
struct CountedHigh {
    int operator()(const Item& r) const noexcept { return ++Reads::count, r.high; }
};
template <class Base>
struct CountedSummary : Base {
    static decltype(auto) of(void* n) noexcept { return ++Reads::count, Base::of(n); }
    template <class B = Base>
    static std::size_t below(void* n, avlpath::core::Side s) noexcept { return ++Reads::count, B::below(n, s); }
};
using CountedSizes = avlpath::tree<Item, &Item::hook, CountedKey, std::less<>, CountedSummary<SizeSummary>>;
using CountedIntervals = avlpath::tree<Item, &Item::hook, CountedKey, std::less<>,
                                       CountedSummary<avlpath::summary<&Item::reach, avlpath::interval_max<CountedHigh>>>>;

template <class F>
long reads_of(F&& f) {
    Reads::count = 0;
    f();
    return Reads::count;
}

TEST(TreeSummaryCost, IndexQueriesReadAFewRecordsPerLevel) {
    std::mt19937 rng(7);
    std::vector<Item> items(20000);
    CountedSizes t;
    for (Item& r : items) r.key = static_cast<int>(rng() % 100000), t.insert_equal(r);
    const long h = t.height();
    for (int q = 0; q < 200; ++q) {
        const std::size_t i = rng() % items.size();
        const int lo = static_cast<int>(rng() % 100000), hi = lo + static_cast<int>(rng() % 5000);
        auto it = t.nth(i);
        EXPECT_LE(reads_of([&] { it = t.nth(i); }), h);
        auto found = t.find(it->key);
        EXPECT_LE(reads_of([&] { t.rank(found); }), 4 * h);
        // Two descents below the root at most; the one that counts from the
        // right reads a record's key and both its counts.
        EXPECT_LE(reads_of([&] { t.count(avlpath::between(lo, hi)); }), 5 * h);
        EXPECT_LE(reads_of([&] { t.count(avlpath::outside_open(lo, hi)); }), 5 * h);
        EXPECT_LE(reads_of([&] { t.search([&](std::size_t n) { return n > i; }); }), 2 * h);
    }
}

TEST(TreeSummaryCost, OverlapQueriesReadAFewRecordsPerLevelAndPerRecordFound) {
    std::mt19937 rng(11);
    std::vector<Item> items(20000);
    CountedIntervals t;
    for (Item& r : items) {
        r.key = static_cast<int>(rng() % 1000000);
        r.high = r.key + static_cast<int>(rng() % 200);
        t.insert_equal(r);
    }
    const long h = t.height();
    long worst = 0;  // reads per (height + k), in hundredths
    for (int q = 0; q < 300; ++q) {
        const int lo = static_cast<int>(rng() % 1000000), hi = lo + static_cast<int>(rng() % (q % 3 == 0 ? 10 : 3000));
        long k = 0;
        const long reads = reads_of([&] {
            for (auto it = t.overlaps(lo, hi).begin(), end = t.overlaps(lo, hi).end(); it != end; ++it) ++k;
        });
        worst = std::max(worst, 100 * reads / (h + k));
        EXPECT_LE(reads_of([&] { t.first_overlap(lo, hi); }), 3 * h);
    }
    EXPECT_LE(worst, 500) << "reads per level and record found, in hundredths";
}

// While it lives, reports are counted (avlpath::reports()) and go nowhere
// else: the damage tests make them on purpose, also in checked mode.
struct QuietReports {
    std::size_t before = avlpath::reports();
    avlpath::report_handler old = avlpath::set_report_handler([](const avlpath::report&) {});
    ~QuietReports() { avlpath::set_report_handler(old); }
    std::size_t made() const { return avlpath::reports() - before; }
};

// A damaged tree whose root links to itself on the right: an insertion after
// it descends as deep as a stack may reach, then gives up, linking nothing,
// returning end() and reporting it.
// A tree keeping sizes by deltas has added the new record along its way and
// must take every addition back.
template <class Tree>
void insert_into_a_cycle_links_nothing() {
    Item root, extra;
    root.key = 1;
    extra.key = 2;
    Tree t;
    t.insert_equal(root);
    root.hook.Right = &root;
    const avlpath::subtree_counts before = root.size;
    const QuietReports reports;
    EXPECT_TRUE(t.insert_equal(extra) == t.end());
    EXPECT_EQ(root.hook.Right, &root);
    EXPECT_EQ(root.hook.Left, nullptr);
    EXPECT_EQ(root.hook.Balance, 0);
    EXPECT_EQ(root.size.left, before.left);
    EXPECT_EQ(root.size.right, before.right);
    EXPECT_FALSE(t.insert_unique(extra).second);
    EXPECT_EQ(root.hook.Right, &root);
    EXPECT_EQ(root.size.left, before.left);
    EXPECT_EQ(root.size.right, before.right);
    EXPECT_EQ(reports.made(), 2U);
    t.clear();
}

// A record whose balance is out of range cannot be unlinked: a removal
// leaves the tree as it is, and the counts its descent had already taken
// the record from are given back; each removal says so.
TEST(TreeSummaryDamage, ARemovalThatCannotUnlinkLeavesTheCounts) {
    std::array<Item, 3> r;
    Sized t;
    for (int i = 0; i < 3; ++i) {
        r[i].key = i;
        t.insert_equal(r[i]);
    }
    ASSERT_EQ(t.root(), &r[1]);
    r[2].hook.Balance = 3;
    const QuietReports reports;
    EXPECT_EQ(t.erase(2), 0U);
    EXPECT_EQ(t.erase_nth(2), nullptr);
    EXPECT_EQ(reports.made(), 2U);
    EXPECT_EQ(r[1].hook.Right, &r[2]);
    EXPECT_EQ(r[1].size.left, 1U);
    EXPECT_EQ(r[1].size.right, 1U);
    EXPECT_EQ(t.size(), 3U);
    r[2].hook.Balance = 0;
    EXPECT_EQ(t.erase_nth(2), &r[2]);
    EXPECT_EQ(t.size(), 2U);
    t.clear();
}

TEST(TreeSummaryDamage, AnInsertionIntoACycleLinksNothing) {
    insert_into_a_cycle_links_nothing<Sized>();
    insert_into_a_cycle_links_nothing<avlpath::tree<Item, &Item::hook, KeyOf>>();
}
