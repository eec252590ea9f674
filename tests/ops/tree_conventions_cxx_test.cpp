// The container conventions of avlpath::tree a std::multiset or
// Boost.Intrusive user relies on: string literals for string keys, erasing
// through reverse iterators and ranges, base(), clone_from, comparison,
// swap, base hooks.  Each against a std::vector or std::multiset of the
// keys, with check() after every change.
#include <gtest/gtest.h>

#include <avlpath/tree.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

struct Named {
    avlpath::links hook;
    std::string name;
};
struct NameOf {
    const std::string& operator()(const Named& r) const noexcept { return r.name; }
};
using Names = avlpath::tree<Named, &Named::hook, NameOf>;

struct Item {
    int key = 0;
    avlpath::links hook;
    avlpath::subtree_counts counts;
};
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
using Tree = avlpath::tree<Item, &Item::hook, KeyOf>;
using Sized = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, avlpath::summary<&Item::counts, avlpath::subtree_size>>;

static_assert(std::is_same_v<decltype(*std::declval<const Tree&>().lower_bound(1)), const Item&>);
static_assert(std::is_same_v<decltype(*std::declval<const Tree&>().equal_range(1).second), const Item&>);
static_assert(std::is_same_v<decltype(*std::declval<const Tree&>().walk<avlpath::walk_order::preorder>().begin()),
                             const Item&>);
static_assert(std::is_same_v<decltype(std::declval<Tree&>().erase(std::declval<Tree&>().rbegin())),
                             Tree::reverse_iterator>);
static_assert(std::is_same_v<decltype(std::declval<Tree::reverse_iterator>().base()), Tree::iterator>);
static_assert(noexcept(std::declval<Tree&>().swap(std::declval<Tree&>())));
static_assert(noexcept(swap(std::declval<Tree&>(), std::declval<Tree&>())));

template <class T>
std::vector<int> keys(const T& t) {
    std::vector<int> out;
    for (const Item& r : t) out.push_back(r.key);
    return out;
}

// n records with keys 0 .. n/2, each twice (so that erasing by position is
// not erasing by key), shuffled.
std::vector<Item> pairs(int n, unsigned seed) {
    std::vector<Item> items(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) items[static_cast<std::size_t>(i)].key = i / 2;
    std::mt19937 rng(seed);
    std::shuffle(items.begin(), items.end(), rng);
    return items;
}

TEST(TreeConventions, StringLiteralsAreKeysOfAStringTree) {
    std::vector<Named> records{{{}, "a"}, {{}, "b"}, {{}, "b"}, {{}, "c"}, {{}, "d"}};
    Names t;
    t.insert(records.begin(), records.end());
    const Names& ct = t;
    EXPECT_EQ(ct.find("c")->name, "c");
    EXPECT_TRUE(ct.contains("a"));
    EXPECT_FALSE(ct.contains("e"));
    EXPECT_EQ(ct.count("b"), 2u);
    EXPECT_EQ(ct.lower_bound("b")->name, "b");
    EXPECT_EQ(ct.upper_bound("b")->name, "c");
    EXPECT_EQ(t.erase("a"), 1u);
    Names low = t.cut(avlpath::less("c"));
    EXPECT_EQ(low.size(), 2u);
    Names mid = t.cut(avlpath::between("c", "d"));
    EXPECT_EQ(mid.size(), 2u);
    EXPECT_TRUE(t.empty() && low.check() && mid.check());
}

// Every position of a tree with equal keys, erased through a reverse
// iterator: the record erased is the iterator's own, and the iterator
// returned is at the record before it in key order.
TEST(TreeConventions, EraseThroughAReverseIteratorTakesItsOwnRecord) {
    for (int n = 1; n <= 12; ++n) {
        for (int at = 0; at < n; ++at) {
            std::vector<Item> items = pairs(n, static_cast<unsigned>(n * 31 + at));
            Tree t;
            t.insert(items.begin(), items.end());
            std::vector<const Item*> order;
            for (const Item& r : t) order.push_back(&r);
            Tree::reverse_iterator it = std::next(t.rbegin(), at);
            const std::size_t index = order.size() - 1 - static_cast<std::size_t>(at);
            ASSERT_EQ(&*it, order[index]);
            Tree::reverse_iterator next = t.erase(it);
            if (index == 0)
                EXPECT_TRUE(next == t.rend());
            else
                EXPECT_EQ(&*next, order[index - 1]);
            order.erase(order.begin() + static_cast<std::ptrdiff_t>(index));
            std::vector<const Item*> now;
            for (const Item& r : t) now.push_back(&r);
            EXPECT_EQ(now, order) << n << " records, erased at " << at;
            EXPECT_TRUE(t.check());
        }
    }
}

// base() of a reverse iterator is the forward iterator at the record after
// it in key order, as std::reverse_iterator's: std::reverse_iterator built
// on a forward iterator and the tree's own reverse iterator agree.
TEST(TreeConventions, BaseOfAReverseIteratorIsTheRecordAfterIt) {
    std::vector<Item> items = pairs(9, 5);
    Tree t;
    t.insert(items.begin(), items.end());
    const Tree& ct = t;
    std::reverse_iterator<Tree::const_iterator> model(ct.end());
    for (Tree::const_reverse_iterator it = ct.rbegin();; ++it, ++model) {
        EXPECT_TRUE(it.base() == model.base());
        if (it == ct.rend()) break;
        EXPECT_EQ(&*it, &*model);
    }
    EXPECT_TRUE(ct.rend().base() == ct.begin());
}

TEST(TreeConventions, EraseARangeOfPositions) {
    constexpr int n = 10;
    for (int first = 0; first <= n; ++first) {
        for (int last = first; last <= n; ++last) {
            std::vector<Item> items = pairs(n, static_cast<unsigned>(first * 11 + last));
            Tree t;
            t.insert(items.begin(), items.end());
            std::vector<int> model = keys(t);
            model.erase(model.begin() + first, model.begin() + last);
            const Tree::const_iterator end = std::next(t.cbegin(), last);
            const Item* const at_end = end == t.cend() ? nullptr : &*end;
            std::vector<Item*> disposed;
            Tree::iterator after;
            if (last % 2 == 0) {
                after = t.erase(std::next(t.cbegin(), first), end);
            } else {
                after = t.erase_and_dispose(std::next(t.cbegin(), first), end, [&](Item* r) { disposed.push_back(r); });
                EXPECT_EQ(disposed.size(), static_cast<std::size_t>(last - first));
            }
            EXPECT_TRUE(at_end == nullptr ? after == t.end() : &*after == at_end);
            EXPECT_EQ(keys(t), model) << "[" << first << ", " << last << ")";
            EXPECT_TRUE(t.check());
        }
    }
}

TEST(TreeConventions, EraseAndDisposeByKeyCountsTheRecords) {
    std::vector<Item> items = pairs(10, 3);
    Tree t;
    t.insert(items.begin(), items.end());
    int disposed = 0;
    EXPECT_EQ(t.erase_and_dispose(2, [&](Item* r) { disposed += r->key == 2; }), 2u);
    EXPECT_EQ(t.erase_and_dispose(7, [&](Item*) { ++disposed; }), 0u);
    EXPECT_EQ(disposed, 2);
    EXPECT_EQ(keys(t), (std::vector<int>{0, 0, 1, 1, 3, 3, 4, 4}));
}

// clone_from over a counting summary: the copies' counts are right (size()
// and nth read them), the source is untouched, this tree's own records are
// disposed of first; a cloner that throws leaves no copy behind.
TEST(TreeConventions, CloneFromCopiesInOrderAndDisposesOnAThrow) {
    for (const int n : {0, 1, 2, 7, 100}) {
        std::vector<Item> items = pairs(n, static_cast<unsigned>(n));
        Sized src;
        src.insert(items.begin(), items.end());
        std::vector<Item> own = pairs(3, 1);
        Sized t;
        t.insert(own.begin(), own.end());
        int live = 0, disposed_own = 0;
        auto clone = [&](const Item& r) {
            ++live;
            return new Item(r);
        };
        auto dispose = [&](Item* r) {
            if (r >= own.data() && r < own.data() + own.size()) {
                ++disposed_own;
                return;
            }
            --live;
            delete r;
        };
        t.clone_from(src, clone, dispose);
        EXPECT_EQ(disposed_own, 3);
        EXPECT_EQ(keys(t), keys(src));
        EXPECT_EQ(t.size(), static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(t.nth(static_cast<std::size_t>(i))->key, i / 2);
        EXPECT_TRUE(t.check() && src.check() && t == src);
        t.clone_from(t, clone, dispose);  // from itself: nothing changes
        EXPECT_EQ(live, n);
        if (n > 2) {
            int made = 0;
            auto fails = [&](const Item& r) -> Item* {
                if (++made == n / 2) throw std::runtime_error("no memory");
                return clone(r);
            };
            EXPECT_THROW(t.clone_from(src, fails, dispose), std::runtime_error);
            EXPECT_TRUE(t.empty());
            EXPECT_EQ(live, 0);
        }
        t.clear_and_dispose(dispose);
        EXPECT_EQ(live, 0);
        src.clear();
    }
}

// Under ties_by_address the copies' own addresses order equal keys, which
// need not be the order of their originals'.
TEST(TreeConventions, CloneFromKeepsTheAddressOrderOfTheCopies) {
    using ByAddress = avlpath::tree<Item, &Item::hook, KeyOf, avlpath::ties_by_address<>>;
    std::vector<Item> items(40);
    for (std::size_t i = 0; i < items.size(); ++i) items[i].key = static_cast<int>(i % 3);
    ByAddress src;
    src.insert(items.begin(), items.end());
    std::vector<Item> copies(items.size());
    std::size_t made = 0;
    ByAddress t;  // copies made from the back of their vector: equal keys in falling address order
    t.clone_from(src, [&](const Item& r) { return &(copies[copies.size() - ++made] = r); }, [](Item*) {});
    EXPECT_TRUE(t.check());
    EXPECT_EQ(keys(t), keys(src));
    for (Item& r : copies) t.unlink(r);  // one descent to each copy's own place
    EXPECT_TRUE(t.empty() && t.check());
    src.clear();
}

// Trees compare as std::lexicographical_compare compares their keys.
TEST(TreeConventions, ComparisonIsLexicographicByKey) {
    const std::vector<std::vector<int>> cases{{}, {1}, {1, 1}, {1, 2}, {2}, {1, 2, 3}, {0, 5}};
    for (const auto& a : cases) {
        for (const auto& b : cases) {
            std::vector<Item> ra(a.size()), rb(b.size());
            for (std::size_t i = 0; i < a.size(); ++i) ra[i].key = a[i];
            for (std::size_t i = 0; i < b.size(); ++i) rb[i].key = b[i];
            Tree ta, tb;
            ta.insert(ra.begin(), ra.end());
            tb.insert(rb.begin(), rb.end());
            const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
            const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
            EXPECT_EQ(ta == tb, a == b);
            EXPECT_EQ(ta != tb, a != b);
            EXPECT_EQ(ta < tb, less);
            EXPECT_EQ(ta > tb, greater);
            EXPECT_EQ(ta <= tb, !greater);
            EXPECT_EQ(ta >= tb, !less);
        }
    }
}

// After a swap each tree's ends and spines are its own: pops and pushes at
// both ends go on right.
TEST(TreeConventions, SwapExchangesRecordsAndEnds) {
    std::vector<Item> a = pairs(20, 1), b = pairs(6, 2);
    for (Item& r : b) r.key += 100;
    Tree ta, tb;
    ta.insert(a.begin(), a.end());
    tb.insert(b.begin(), b.end());
    ta.pop_front();  // both spines kept before the swap
    tb.pop_back();
    using std::swap;
    swap(ta, tb);
    EXPECT_EQ(keys(ta), (std::vector<int>{100, 100, 101, 101, 102}));
    EXPECT_EQ(ta.pop_front()->key, 100);
    EXPECT_EQ(ta.pop_back()->key, 102);
    EXPECT_EQ(tb.pop_front()->key, 0);
    EXPECT_EQ(tb.pop_back()->key, 9);
    ta.swap(ta);
    EXPECT_EQ(keys(ta), (std::vector<int>{100, 101, 101}));
    EXPECT_EQ(tb.size(), 17u);
    EXPECT_TRUE(ta.check() && tb.check());
}

TEST(TreeConventions, InsertUniqueOfARunLeavesEqualKeysOut) {
    std::vector<Item> items = pairs(12, 9);
    std::vector<Item*> pointers;
    for (Item& r : items) pointers.push_back(&r);
    Tree t;
    t.insert_unique(pointers.begin(), pointers.end());
    EXPECT_EQ(keys(t), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(t.key_comp()(1, 2) && !t.key_comp()(2, 1));
    EXPECT_TRUE(t.value_comp()(t.front(), t.back()) && !t.value_comp()(t.back(), t.front()));
}

// Base hooks: a record in two trees through two base_hook tags, after a
// base of its own so that no hook is at offset 0, and a tree through the
// links member of a base class.
struct Padding {
    double pad[3];
};
struct First {};
struct Second {};
struct Twice : Padding, avlpath::base_hook<First>, avlpath::base_hook<Second> {
    int key = 0;
};
struct TwiceKey {
    int operator()(const Twice& r) const noexcept { return r.key; }
};
struct Linked {
    avlpath::links hook;
};
struct Derived : Padding, Linked {
    int key = 0;
};
struct DerivedKey {
    int operator()(const Derived& r) const noexcept { return r.key; }
};

TEST(TreeConventions, BaseHooksAndHooksOfABaseClass) {
    std::vector<Twice> twice(50);
    avlpath::tree<Twice, &avlpath::base_hook<First>::hook, TwiceKey> up;
    avlpath::tree<Twice, &avlpath::base_hook<Second>::hook, TwiceKey, std::greater<>> down;
    std::multiset<int> model;
    for (std::size_t i = 0; i < twice.size(); ++i) {
        twice[i].key = static_cast<int>((i * 37) % 50);
        up.insert(twice[i]);
        down.insert(twice[i]);
        model.insert(twice[i].key);
    }
    for (std::size_t i = 0; i < twice.size(); i += 3) {
        up.erase(up.iterator_to(twice[i]));
        model.erase(model.find(twice[i].key));
    }
    std::vector<int> ups, downs;
    for (const Twice& r : up) ups.push_back(r.key);
    for (auto it = down.rbegin(); it != down.rend(); ++it) downs.push_back(it->key);
    EXPECT_EQ(ups, std::vector<int>(model.begin(), model.end()));
    EXPECT_EQ(downs.size(), 50u);
    EXPECT_TRUE(up.check() && down.check() && std::is_sorted(downs.begin(), downs.end()));

    std::vector<Derived> derived(20);
    avlpath::tree<Derived, &Derived::hook, DerivedKey> t;  // &Derived::hook is a links Linked::*
    for (std::size_t i = 0; i < derived.size(); ++i) {
        derived[i].key = static_cast<int>(19 - i);
        t.insert(derived[i]);
    }
    EXPECT_EQ(t.front().key, 0);
    EXPECT_EQ(t.back().key, 19);
    EXPECT_TRUE(t.check());
}

}  // namespace

namespace {

// Two folds in one tree: a sum, which can be undone (so both has remove and
// the tree keeps the pair by deltas), and a largest value, which cannot
// (refreshed): both agree with folds over a model after every change.
struct Weighed {
    avlpath::links hook;
    int key = 0;
    long weight = 0;
    std::pair<long, long> below;
};
struct WeighedKey {
    int operator()(const Weighed& r) const noexcept { return r.key; }
};
struct Sum {
    static long of(const Weighed& r) noexcept { return r.weight; }
    static long combine(long a, long b) noexcept { return a + b; }
    static long remove(long a, long b) noexcept { return a - b; }
};
struct Squares {
    static long of(const Weighed& r) noexcept { return r.weight * r.weight; }
    static long combine(long a, long b) noexcept { return a + b; }
    static long remove(long a, long b) noexcept { return a - b; }
};
struct Heaviest {
    static long of(const Weighed& r) noexcept { return r.weight; }
    static long combine(long a, long b) noexcept { return a < b ? b : a; }
};
template <class Second>
using Both = avlpath::tree<Weighed, &Weighed::hook, WeighedKey, std::less<>,
                           avlpath::summary<&Weighed::below, avlpath::both<Sum, Second>>>;
static_assert(avlpath::summary<&Weighed::below, avlpath::both<Sum, Squares>>::invertible);
static_assert(!avlpath::summary<&Weighed::below, avlpath::both<Sum, Heaviest>>::invertible);

template <class Second>
void both_folds_agree_with_the_model() {
    std::vector<Weighed> records(200);
    std::mt19937 rng(7);
    Both<Second> t;
    std::vector<Weighed*> in;
    for (int step = 0; step < 600; ++step) {
        Weighed& r = records[rng() % records.size()];
        const auto at = std::find(in.begin(), in.end(), &r);
        if (at == in.end()) {
            r.key = static_cast<int>(rng() % 50);
            r.weight = static_cast<long>(rng() % 100);
            t.insert_equal(r);
            in.push_back(&r);
        } else {
            t.erase(t.iterator_to(r));
            in.erase(at);
        }
        const int lo = static_cast<int>(rng() % 50), hi = lo + static_cast<int>(rng() % 20);
        long sum = 0, second = 0;
        bool any = false;
        for (const Weighed* w : in) {
            if (w->key < lo || w->key > hi) continue;
            second = any ? Second::combine(second, Second::of(*w)) : Second::of(*w);
            sum += w->weight;
            any = true;
        }
        const auto fold = t.summary_of(avlpath::between(lo, hi));
        ASSERT_EQ(fold.has_value(), any);
        if (any) {
            ASSERT_EQ(fold->first, sum) << step;
            ASSERT_EQ(fold->second, second) << step;
        }
    }
    EXPECT_TRUE(t.check());
}

TEST(TreeConventions, BothKeepsTwoFoldsByDeltas) { both_folds_agree_with_the_model<Squares>(); }
TEST(TreeConventions, BothKeepsTwoFoldsByRefreshing) { both_folds_agree_with_the_model<Heaviest>(); }

}  // namespace
