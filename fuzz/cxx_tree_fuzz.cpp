// Drives avlpath::tree, plain and with each stock summary and a caller's
// own, with every operation that changes its shape, against a model: the
// set of records the tree must hold.  After each operation the links are
// validated (heights, balances, order) and every summary recomputed from
// them; the queries the summaries answer are held to a scan in order.
// The batch lookups, held to loops of one-key lookups, run on the tree
// each input leaves and after each operation whose op byte is 240 or more:
// over many keys they cost more than all the rest of a step.  Input:
// [op, a, b] triples; the same input drives all four trees.  An input
// whose length is no multiple of three and whose first byte is odd runs
// the rest with a hostile comparator instead (HostileDriver below).
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "avlpath/tree.hpp"
#include "fuzz/support.hpp"
#include "tests/support/key_ranges.hpp"
#include "tests/support/summary_items.hpp"

namespace {

using fixture::Item;
using fixture::KeyOf;
using fixture::ReachSummary;
using fixture::Seq;
using fixture::SizeSummary;
using fixture::SumSummary;

using fixture::selects;
using fixture::with_range;

constexpr unsigned kPool = 48;

// A set of the records of one pool, a bit each: the checks after every
// step build and compare these without allocating, where a std::set would
// allocate a node a record (and AddressSanitizer records a stack at each).
// A pointer outside the pool is in no set; inserting one fails the input.
class PoolSet {
public:
    explicit PoolSet(Item* pool) noexcept : pool_(pool) {}

    std::size_t count(const Item* r) const noexcept { return in_pool(r) && bits_.test(index(r)) ? 1 : 0; }
    void insert(Item* r) {
        fuzz::check(in_pool(r), "a record of no pool in a tree");
        bits_.set(index(r));
    }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first) insert(*first);
    }
    std::size_t erase(const Item* r) noexcept {
        if (count(r) == 0) return 0;
        bits_.reset(index(r));
        return 1;
    }
    std::size_t size() const noexcept { return bits_.count(); }
    bool empty() const noexcept { return bits_.none(); }
    bool operator==(const PoolSet& o) const noexcept { return pool_ == o.pool_ && bits_ == o.bits_; }

    // The members in pool order.
    class iterator {
    public:
        iterator(const PoolSet* set, std::size_t i) noexcept : set_(set), i_(i) { skip(); }
        Item* operator*() const noexcept { return set_->pool_ + i_; }
        iterator& operator++() noexcept {
            ++i_;
            skip();
            return *this;
        }
        bool operator!=(const iterator& o) const noexcept { return i_ != o.i_; }

    private:
        void skip() noexcept {
            while (i_ < kPool && !set_->bits_.test(i_)) ++i_;
        }
        const PoolSet* set_;
        std::size_t i_;
    };
    iterator begin() const noexcept { return {this, 0}; }
    iterator end() const noexcept { return {this, kPool}; }

private:
    bool in_pool(const Item* r) const noexcept {
        const std::less<const Item*> before;
        return !before(r, pool_) && before(r, pool_ + kPool);
    }
    std::size_t index(const Item* r) const noexcept { return static_cast<std::size_t>(r - pool_); }

    Item* pool_;
    std::bitset<kPool> bits_;
};

template <class S>
class Driver {
    using Tree = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, S>;
    static constexpr bool sized = std::is_same_v<S, SizeSummary>;

public:
    void run(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i + 3 <= size; i += 3) {
            step(data[i], data[i + 1], data[i + 2]);
            check_tree(t_, members_);
            const bool last = i + 6 > size;
            query(data[i + 1], data[i + 2], data[i] >= kBatchOps || last);
        }
        t_.clear();
    }

private:
    static constexpr unsigned kBatchOps = 240;  // op bytes that run the batch lookups after them
    static int key_of_byte(std::uint8_t b) { return b % 32; }
    Item* spare(std::uint8_t a, std::uint8_t b) {
        Item& r = pool_[(a * 7u + b) % kPool];
        if (members_.count(&r) != 0) return nullptr;
        r.key = key_of_byte(a);
        r.high = r.key + b % 5;
        r.weight = 1 + b % 7;
        return &r;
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
    void give(const Seq& back) { members_.insert(back.begin(), back.end()); }
    void check_tree(const Tree& t, const PoolSet& want) {
        Seq& got = inorder_;
        const std::string problem = fixture::validate<S>(t.root(), got);
        fuzz::check(problem.empty(), problem.c_str());
        PoolSet held(pool_);
        held.insert(got.begin(), got.end());
        fuzz::check(held == want && got.size() == want.size(), "not the model's records");
        fuzz::check(got.empty() || (&t.front() == got.front() && &t.back() == got.back()), "front() or back() is stale");
        if (&t == &t_) model_ = got;
    }
    void check_piece(const Tree& t, const Seq& want) {
        PoolSet records(pool_);
        records.insert(want.begin(), want.end());
        check_tree(t, records);
    }

    void step(std::uint8_t op, std::uint8_t a, std::uint8_t b) {
        const int lo = key_of_byte(a), hi = key_of_byte(b);
        const unsigned kind = b % 10;
        Item* r = spare(a, b);
        switch (op % 22) {
            case 0:
                if (r) t_.insert_equal(*r), members_.insert(r);
                break;
            case 1:
                if (r) t_.insert_beside(*r), members_.insert(r);
                break;
            case 2:
                if (r && t_.insert_unique(*r).second) members_.insert(r);
                break;
            case 3:
                if (r) {
                    if (Item* gone = t_.insert_or_replace(*r)) members_.erase(gone);
                    members_.insert(r);
                }
                break;
            case 4:
                if (r) {
                    if (Item* gone = t_.insert_or_take(*r))
                        members_.erase(gone);
                    else
                        members_.insert(r);
                }
                break;
            case 5: {
                const Seq gone = in_range(4, lo, lo);
                fuzz::check(t_.erase(lo) == gone.size(), "erase(key) counted other records");
                take(gone);
                break;
            }
            case 6:
                if (!model_.empty()) {
                    Item* victim = model_[a % model_.size()];
                    auto it = t_.lower_bound(victim->key);
                    while (&*it != victim) ++it;
                    t_.erase(it);
                    members_.erase(victim);
                }
                break;
            case 7: {
                const Seq gone = in_range(kind, lo, hi);
                Seq disposed;
                with_range(kind, lo, hi, [&](const auto& range) {
                    t_.erase_and_dispose(range, [&](Item* d) { disposed.push_back(d); });
                    return 0;
                });
                fuzz::check(std::set<Item*>(gone.begin(), gone.end()) == std::set<Item*>(disposed.begin(), disposed.end()) &&
                                gone.size() == disposed.size(),
                            "erase_and_dispose passed other records");
                take(gone);
                break;
            }
            case 8: {
                const Seq inside = in_range(kind, lo, hi);
                Tree piece = with_range(kind, lo, hi, [&](const auto& range) { return t_.cut(range); });
                take(inside);
                check_piece(piece, inside);
                check_tree(t_, members_);
                t_.merge(std::move(piece));
                give(inside);
                break;
            }
            case 9: {
                const bool low = a % 2 == 0;
                const Seq part = in_range(low ? 0 : 3, lo, lo);
                Tree piece = low ? t_.cut(avlpath::less(lo)) : t_.cut(avlpath::greater_equal(lo));
                take(part);
                check_piece(piece, part);
                if (low)
                    t_.join_before(std::move(piece));
                else
                    t_.join_after(std::move(piece));
                give(part);
                break;
            }
            case 10:
                if (Item* root = t_.release()) {
                    for (Item& p : pool_) p.size = {3, 3}, p.reach = -3, p.sum = -3;
                    t_ = Tree::adopt(root);
                }
                break;
            case 11:  // after the last record: one push_back, or a run through an appender
                if (r) {
                    if (!model_.empty()) r->key = std::max(r->key, model_.back()->key);
                    r->high = r->key + 1;
                    if (b % 2 == 0) {
                        t_.push_back(*r);
                        members_.insert(r);
                        break;
                    }
                    auto back = t_.back_appender();
                    int key = r->key;
                    for (unsigned i = 0; i <= a % 16u; ++i) {
                        Item& q = pool_[(a * 7u + b + i) % kPool];
                        if (members_.count(&q) != 0) continue;
                        q.key = key += static_cast<int>(i % 2);
                        q.high = q.key + 1;
                        back.push(q);
                        members_.insert(&q);
                    }
                }
                break;
            case 12:
                if (r) {
                    t_.insert_equal(t_.lower_bound(hi), *r);
                    members_.insert(r);
                }
                break;
            case 13: {
                Item probe;
                probe.key = lo;
                Tree filter;
                filter.insert_equal(probe);
                const bool keep = b % 2 == 0;
                Seq gone;
                for (Item* m : model_)
                    if ((m->key == lo) != keep) gone.push_back(m);
                Tree out = keep ? t_.intersect(filter) : t_.subtract(filter);
                take(gone);
                check_piece(out, gone);
                check_tree(t_, members_);
                t_.merge(std::move(out));
                give(gone);
                filter.clear();
                break;
            }
            case 14:
                if constexpr (sized) {
                    const std::size_t i = a % (model_.size() + 1);
                    const Seq after(model_.begin() + static_cast<std::ptrdiff_t>(i), model_.end());
                    Tree rest = t_.cut_at(i);
                    take(after);
                    check_piece(rest, after);
                    t_.join_after(std::move(rest));
                    give(after);
                }
                break;
            case 15:
                if constexpr (sized) {
                    const std::size_t i = a % (model_.size() + 2);
                    Item* got = t_.erase_nth(i);
                    fuzz::check(got == (i < model_.size() ? model_[i] : nullptr), "erase_nth took another record");
                    members_.erase(got);
                }
                break;
            case 16:  // at a known place, no comparison, or at a hint
                if (r) {
                    if (a % 3 == 0) {
                        if (!model_.empty()) r->key = std::min(r->key, model_.front()->key);
                        t_.push_front(*r);
                        members_.insert(r);
                    } else if (a % 3 == 1) {
                        t_.insert_before(t_.lower_bound(r->key), *r);
                        members_.insert(r);
                    } else {
                        const auto got = t_.insert_unique(t_.lower_bound(hi), *r);
                        const bool had = std::any_of(model_.begin(), model_.end(), [&](Item* m) { return m->key == r->key; });
                        fuzz::check(got.second != had && got.first->key == r->key, "hinted insert_unique");
                        if (got.second) members_.insert(r);
                    }
                }
                break;
            case 17:
                set_operation(a, b);
                break;
            case 19:  // pops at the ends, along the kept spines
                for (unsigned n = 1 + a % 4u; n > 0; --n) {
                    const bool front = (b >> n) % 2 == 0;
                    Item* const want = model_.empty() ? nullptr : front ? model_.front() : model_.back();
                    fuzz::check((front ? t_.pop_front() : t_.pop_back()) == want, "a pop took another record");
                    if (want != nullptr) {
                        members_.erase(want);
                        model_.erase(front ? model_.begin() : model_.end() - 1);
                    }
                }
                break;
            case 20:  // beyond an end
                if (r) {
                    const bool back = b % 2 == 0;
                    if (!model_.empty())
                        r->key = back ? std::max(r->key, model_.back()->key) : std::min(r->key, model_.front()->key);
                    r->high = r->key + 1;
                    if (back)
                        t_.push_back(*r);
                    else
                        t_.push_front(*r);
                    members_.insert(r);
                }
                break;
            case 21:
                if (!model_.empty()) {
                    Item* const victim = model_[(a * 31u + b) % model_.size()];
                    if (b % 2 == 0)
                        t_.unlink(*victim);
                    else
                        t_.erase(t_.iterator_to(*victim));
                    members_.erase(victim);
                }
                break;
            default: {  // built from records in order: the tree's own again, or new ones after its last
                if (a % 2 == 0) {
                    const Seq all = model_;
                    t_.clear();
                    t_.assign_sorted(all.begin(), all.end());
                    break;
                }
                Seq added = spares(a, b);
                const int last = model_.empty() ? 0 : model_.back()->key;
                for (Item* x : added) {
                    x->key = std::max(x->key, last);
                    x->high = x->key + 1;
                }
                std::sort(added.begin(), added.end(), [](Item* x, Item* y) { return x->key < y->key; });
                t_.append_sorted(added.begin(), added.end());
                give(added);
            }
        }
    }

    // Up to seven records of no tree, distinct.
    Seq spares(std::uint8_t a, std::uint8_t b) {
        Seq out;
        for (unsigned i = 0; i < b % 8u; ++i) {
            Item* x = spare(static_cast<std::uint8_t>(a + 13 * i), static_cast<std::uint8_t>(b + i));
            // The byte sums wrap at 256, so two values of i can name one slot: a = 250, b = 253
            // gives slot 35 for i = 0 and for i = 4. A record may enter a tree only once.
            if (x != nullptr && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
        }
        return out;
    }
    bool holds_key(int k) const {
        return std::any_of(model_.begin(), model_.end(), [&](Item* m) { return m->key == k; });
    }

    // A second tree of spare records meets the tree: merged in, merged
    // keeping only keys the tree lacks, or used to keep or drop the keys it
    // holds; the records that leave are checked, then go back or go free.
    void set_operation(std::uint8_t a, std::uint8_t b) {
        const Seq theirs = spares(a, b);
        Tree other;
        for (Item* x : theirs) other.insert_equal(*x);
        switch (a % 4) {
            case 0:
                t_.merge(std::move(other));
                give(theirs);
                fuzz::check(other.empty(), "merge left records behind");
                break;
            case 1: {
                Seq dups, fresh;
                // Keys are compared with the tree as it was before the merge, so two spare records
                // sharing a key it lacks are both expected to go in.
                for (Item* x : theirs) (holds_key(x->key) ? dups : fresh).push_back(x);
                Tree rest = t_.merge_unique(std::move(other));
                give(fresh);
                check_piece(rest, dups);
                rest.clear();
                break;
            }
            default: {
                const bool keep = a % 4 == 2;
                Seq gone;
                for (Item* m : model_) {
                    const bool found = std::any_of(theirs.begin(), theirs.end(), [&](Item* x) { return x->key == m->key; });
                    if (found != keep) gone.push_back(m);
                }
                Tree out = keep ? t_.intersect(other) : t_.subtract(other);
                take(gone);
                check_piece(out, gone);
                // The other tree serves only as a filter and must come out unchanged.
                check_piece(other, theirs);
                check_tree(t_, members_);
                t_.merge(std::move(out));
                give(gone);
                // These records are not in members_, so spare would hand them out again; they must
                // be unlinked first.
                other.clear();
            }
        }
    }

    // The batch lookups, through the tree (whose small size looks the keys
    // up one after another) and through the core with its lanes
    // interleaved, held to loops of find and lower_bound.
    void batches(std::uint8_t a, std::uint8_t b) {
        std::vector<int> keys;
        for (unsigned i = 0; i < a % 80u; ++i) keys.push_back(key_of_byte(static_cast<std::uint8_t>(b + i * (a | 1u))) - 1);
        if (b % 3 == 0) std::sort(keys.begin(), keys.end());
        Seq found, bound;
        std::vector<bool> has;
        for (const int k : keys) {
            const auto f = t_.find(k), lb = t_.lower_bound(k);
            found.push_back(f == t_.end() ? nullptr : &*f);
            bound.push_back(lb == t_.end() ? nullptr : &*lb);
            has.push_back(f != t_.end());
        }
        Seq got;
        std::vector<bool> got_has;
        const auto same = [&](const Seq& want, const char* what) {
            fuzz::check(got == want, what);
            got.clear();
        };
        t_.find_many(keys.begin(), keys.end(), std::back_inserter(got));
        same(found, "find_many");
        t_.find_sorted_many(keys.begin(), keys.end(), std::back_inserter(got));
        same(found, "find_sorted_many");
        t_.lower_bound_many(keys.begin(), keys.end(), std::back_inserter(got));
        same(bound, "lower_bound_many");
        t_.lower_bound_sorted_many(keys.begin(), keys.end(), std::back_inserter(got));
        same(bound, "lower_bound_sorted_many");
        t_.contains_many(keys.begin(), keys.end(), std::back_inserter(got_has));
        t_.contains_sorted_many(keys.begin(), keys.end(), std::back_inserter(got_has));
        fuzz::check(got_has.size() == 2 * has.size() && std::equal(has.begin(), has.end(), got_has.begin()) &&
                        std::equal(has.begin(), has.end(), got_has.begin() + static_cast<std::ptrdiff_t>(has.size())),
                    "contains_many");
        namespace core = avlpath::core;
        core::Node root = t_.root();
        core::Stack s;
        const core::Tree<core::MemberLinks<Item, avlpath::links, &Item::hook>, avlpath::detail::key_order<Item, KeyOf, std::less<>>>
            lanes{{}, {}, &root, s.base(), s.last(), nullptr};
        const auto into = std::back_inserter(got);
        const auto as = [](core::Node n) { return static_cast<Item*>(n); };
        core::lookup_many<core::Lookup::Find>(lanes, keys.begin(), keys.end(), true, into, as);
        same(found, "interleaved find_many");
        core::lookup_sorted_many<core::Lookup::Find>(lanes, keys.begin(), keys.end(), true, into, as);
        same(found, "interleaved find_sorted_many");
        core::lookup_many<core::Lookup::LowerBound>(lanes, keys.begin(), keys.end(), true, into, as);
        same(bound, "interleaved lower_bound_many");
        core::lookup_sorted_many<core::Lookup::LowerBound>(lanes, keys.begin(), keys.end(), true, into, as);
        same(bound, "interleaved lower_bound_sorted_many");
    }

    void query(std::uint8_t a, std::uint8_t b, bool with_batches) {
        const int lo = key_of_byte(a), hi = key_of_byte(b);
        const unsigned kind = a % 10;
        fuzz::check(t_.size() == model_.size(), "size");
        if (with_batches) batches(a, b);
        if constexpr (sized) {
            const std::size_t i = b % (model_.size() + 1);
            const auto it = t_.nth(i);
            fuzz::check((it == t_.end() ? nullptr : &*it) == (i < model_.size() ? model_[i] : nullptr), "nth");
            fuzz::check(t_.rank(it) == i, "rank");
            if (i < model_.size()) fuzz::check(t_.rank(t_.iterator_to(*model_[i])) == i, "rank of a record");
            const std::size_t want = in_range(kind, lo, hi).size();
            fuzz::check(with_range(kind, lo, hi, [&](const auto& range) { return t_.count(range); }) == want, "count");
        } else if constexpr (std::is_same_v<S, ReachSummary>) {
            Seq want, got;
            for (Item* r : model_)
                if (r->key <= hi && r->high >= lo) want.push_back(r);
            for (Item& r : t_.overlaps(lo, hi)) got.push_back(&r);
            fuzz::check(got == want, "overlaps");
        } else if constexpr (std::is_same_v<S, SumSummary>) {
            std::optional<long> want;
            for (Item* r : in_range(kind, lo, hi)) want = want.value_or(0) + r->weight;
            fuzz::check(with_range(kind, lo, hi, [&](const auto& range) { return t_.summary_of(range); }) == want,
                        "summary_of");
        }
    }

    Item pool_[kPool];
    Tree t_;
    PoolSet members_{pool_};
    Seq model_;
    Seq inorder_;  // check_tree's, kept so that its capacity is too
};


// A comparator that is no strict weak order: from the input's tape, each
// answer a bit of it, or by the keys in an order that reverses every few
// calls, so mid-operation.
struct Answers {
    bool random = false;
    const std::uint8_t* tape = nullptr;
    std::size_t size = 0, at = 0;
    bool reversed = false;
    int countdown = 1;
    unsigned next() { return size == 0 ? 0 : tape[at++ % size]; }
};
Answers answers;

struct Hostile {
    bool operator()(int a, int b) const noexcept {
        if (answers.random) return answers.next() % 2 == 1;
        if (--answers.countdown <= 0) {
            answers.reversed = !answers.reversed;
            answers.countdown = 1 + static_cast<int>(answers.next() % 8);
        }
        return answers.reversed ? b < a : a < b;
    }
};

// The tree under a Hostile comparator: no model predicts which records an
// operation finds, so each is held only to what it says it did (the
// records it returned, disposed of or counted) and to the shape.  After
// every operation the tree is a valid AVL tree with every summary right,
// of exactly the records it should keep; every iterator a query gives is
// the end or a record of the tree, and iterating from it ends within the
// tree's size.
template <class S>
class HostileDriver {
    using Tree = avlpath::tree<Item, &Item::hook, KeyOf, Hostile, S>;
    static constexpr bool sized = std::is_same_v<S, SizeSummary>;
    using Set = PoolSet;

public:
    void run(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i + 3 <= size; i += 3) {
            step(data[i], data[i + 1], data[i + 2]);
            check(t_, members_);
        }
        t_.clear();
    }

private:
    Set records_of(const Tree& t) {
        // Heights, balances and summaries; no order under this comparator.
        Seq& got = inorder_;
        got.clear();
        std::string problem;
        fixture::measure<S>(t.root(), 0, got, problem);
        fuzz::check(problem.empty(), problem.c_str());
        Set set(pool_);
        set.insert(got.begin(), got.end());
        fuzz::check(set.size() == got.size(), "a record twice in a tree");
        return set;
    }
    void check(const Tree& t, const Set& want) {
        fuzz::check(records_of(t) == want && t.size() == want.size(), "a record lost or gained");
    }
    Item* spare(std::uint8_t a, std::uint8_t b) {
        Item& r = pool_[(a * 7u + b) % kPool];
        if (members_.count(&r) != 0) return nullptr;
        r.key = a % 32;
        r.high = r.key + b % 5;
        r.weight = 1 + b % 7;
        return &r;
    }
    // The records of t leave members_ and go back in by merge; merge itself
    // must lose none.
    void merge_back(Tree& piece) {
        const Set out = records_of(piece);
        for (Item* r : out) fuzz::check(members_.erase(r) == 1, "a piece holds a record the tree did not");
        check(t_, members_);
        t_.merge(std::move(piece));
        fuzz::check(piece.empty(), "merge left records behind");
        members_.insert(out.begin(), out.end());
    }
    // The first step from an iterator that find gave finds its path by the
    // key; under this comparator it may not, and then goes on from the first
    // record: one record more than the tree holds, at most.
    template <class It>
    void in_tree(It it) {
        std::size_t steps = 0;
        for (; it != t_.end(); ++it) {
            fuzz::check(members_.count(&*it) == 1, "an iterator to a record of no tree");
            fuzz::check(++steps <= members_.size() + 1, "an iteration that does not end");
        }
    }
    // Every batch form, through the tree and interleaved through the core,
    // answers each key with a record of the tree or null.
    void batches_in_tree(std::uint8_t a, std::uint8_t b) {
        std::vector<int> keys;
        for (unsigned i = 0; i < a % 80u; ++i) keys.push_back(static_cast<int>((b + i * (a | 1u)) % 34) - 1);
        if (b % 2 == 0) std::sort(keys.begin(), keys.end());
        Seq got;
        const auto answered = [&](const char* what) {
            fuzz::check(got.size() == keys.size(), what);
            for (Item* r : got) fuzz::check(r == nullptr || members_.count(r) == 1, what);
            got.clear();
        };
        t_.find_many(keys.begin(), keys.end(), std::back_inserter(got));
        answered("find_many: not a record of the tree");
        t_.lower_bound_sorted_many(keys.begin(), keys.end(), std::back_inserter(got));
        answered("lower_bound_sorted_many: not a record of the tree");
        namespace core = avlpath::core;
        core::Node root = t_.root();
        core::Stack s;
        const core::Tree<core::MemberLinks<Item, avlpath::links, &Item::hook>, avlpath::detail::key_order<Item, KeyOf, Hostile>>
            lanes{{}, {}, &root, s.base(), s.last(), nullptr};
        const auto into = std::back_inserter(got);
        const auto as = [](core::Node n) { return static_cast<Item*>(n); };
        core::lookup_many<core::Lookup::LowerBound>(lanes, keys.begin(), keys.end(), true, into, as);
        answered("interleaved lower_bound_many: not a record of the tree");
        core::lookup_sorted_many<core::Lookup::Find>(lanes, keys.begin(), keys.end(), true, into, as);
        answered("interleaved find_sorted_many: not a record of the tree");
        core::lookup_sorted_many<core::Lookup::LowerBound>(lanes, keys.begin(), keys.end(), true, into, as);
        answered("interleaved lower_bound_sorted_many: not a record of the tree");
    }
    Item* at_index(std::size_t i) {
        auto it = t_.begin();
        for (; i > 0; --i) ++it;
        return &*it;
    }

    void step(std::uint8_t op, std::uint8_t a, std::uint8_t b) {
        const int lo = a % 32, hi = b % 32;
        Item* r = spare(a, b);
        switch (op % 14) {
            case 0:
                if (r) t_.insert_equal(*r), members_.insert(r);
                break;
            case 1:
                if (r) t_.insert_beside(*r), members_.insert(r);
                break;
            case 2:
                if (r) {
                    const auto got = t_.insert_unique(*r);
                    fuzz::check(got.second == (&*got.first == r), "insert_unique: not the record it says");
                    if (got.second) members_.insert(r);
                    else fuzz::check(members_.count(&*got.first) == 1, "insert_unique: not a record of the tree");
                }
                break;
            case 3:
                if (r) {
                    if (Item* gone = t_.insert_or_replace(*r)) fuzz::check(members_.erase(gone) == 1, "insert_or_replace gave back no record of the tree");
                    members_.insert(r);
                }
                break;
            case 4:
                if (r) {
                    if (Item* gone = t_.insert_or_take(*r)) fuzz::check(members_.erase(gone) == 1, "insert_or_take took no record of the tree");
                    else members_.insert(r);
                }
                break;
            case 5: {
                const std::size_t said = t_.erase(lo);
                const Set now = records_of(t_);
                for (Item* m : now) fuzz::check(members_.count(m) == 1, "erase(key) brought a record in");
                fuzz::check(members_.size() - now.size() == said, "erase(key) took other than it counted");
                members_ = now;
                break;
            }
            case 6:
                // A stepped iterator holds its path and its record goes; one
                // made from a record finds its path by the key, which under
                // this comparator it may not, and the record stays.
                if (!members_.empty()) {
                    const bool stepped = b % 2 == 1;
                    Item* victim = at_index(a % members_.size());
                    t_.erase(stepped ? std::next(t_.begin(), a % members_.size()) : t_.iterator_to(*victim));
                    const bool gone = records_of(t_).count(victim) == 0;
                    fuzz::check(gone || !stepped, "erase(it) left the record of a stepped iterator");
                    if (gone) members_.erase(victim);
                }
                break;
            case 7: {
                Seq disposed;
                with_range(b % 10, lo, hi, [&](const auto& range) {
                    t_.erase_and_dispose(range, [&](Item* d) { disposed.push_back(d); });
                    return 0;
                });
                for (Item* d : disposed) fuzz::check(members_.erase(d) == 1, "erase_and_dispose passed a record twice, or of no tree");
                break;
            }
            case 8: {
                Tree piece = with_range(b % 10, lo, hi, [&](const auto& range) { return t_.cut(range); });
                merge_back(piece);
                break;
            }
            case 9: {
                const bool low = a % 2 == 0;
                Tree piece = low ? t_.cut(avlpath::less(lo)) : t_.cut(avlpath::greater_equal(lo));
                records_of(piece);  // a valid tree of its own
                if (low) t_.join_before(std::move(piece));
                else t_.join_after(std::move(piece));
                fuzz::check(piece.empty(), "a join left records behind");
                break;
            }
            case 10:
                if (r) {
                    if (a % 3 == 0) t_.insert_equal(t_.lower_bound(hi), *r), members_.insert(r);
                    else if (a % 3 == 1) t_.insert_before(t_.upper_bound(hi), *r), members_.insert(r);
                    else if (t_.insert_unique(t_.find(hi), *r).second) members_.insert(r);
                }
                break;
            case 11: {  // a second tree of spares meets this one
                Set theirs(pool_);  // all chosen (and given their keys) before any is linked
                for (unsigned i = 0; i < b % 8u; ++i)
                    if (Item* x = spare(static_cast<std::uint8_t>(a + 13 * i), static_cast<std::uint8_t>(b + i))) theirs.insert(x);
                Tree other;
                for (Item* x : theirs) other.insert_equal(*x);
                switch (a % 4) {
                    case 0:
                        t_.merge(std::move(other));
                        fuzz::check(other.empty(), "merge left records behind");
                        members_.insert(theirs.begin(), theirs.end());
                        break;
                    case 1: {
                        Tree rest = t_.merge_unique(std::move(other));
                        const Set back = records_of(rest);
                        for (Item* x : theirs)
                            if (back.count(x) == 0) members_.insert(x);
                        for (Item* x : back) fuzz::check(theirs.count(x) == 1, "merge_unique gave back a record not its own");
                        rest.clear();
                        break;
                    }
                    default: {
                        Tree out = a % 4 == 2 ? t_.intersect(other) : t_.subtract(other);
                        check(other, theirs);
                        merge_back(out);
                        other.clear();
                    }
                }
                break;
            }
            case 12:  // queries
                in_tree(t_.find(lo));
                in_tree(t_.lower_bound(lo));
                in_tree(t_.upper_bound(hi));
                in_tree(t_.equal_range(lo).first);
                fuzz::check(t_.count(lo) <= members_.size(), "count past the size");
                (void)t_.contains(hi);
                batches_in_tree(a, b);
                if constexpr (sized) {
                    // An outside range counts a prefix and a suffix, which
                    // this comparator may make overlap.
                    fuzz::check(with_range(b % 10, lo, hi, [&](const auto& range) { return t_.count(range); }) <= 2 * members_.size(),
                                "count of a range past the size");
                    // rank finds a record by its key too: when it cannot, size().
                    if (!members_.empty()) fuzz::check(t_.rank(t_.iterator_to(*at_index(b % members_.size()))) <= members_.size(), "rank past the size");
                }
                break;
            default:
                if constexpr (sized) {
                    if (a % 2 == 0) {
                        Tree rest = t_.cut_at(b % (members_.size() + 1));
                        t_.join_after(std::move(rest));
                    } else if (Item* got = t_.erase_nth(b % (members_.size() + 2))) {
                        fuzz::check(members_.erase(got) == 1, "erase_nth took a record of no tree");
                    }
                }
                break;
        }
    }

    Item pool_[kPool];
    Tree t_;
    Set members_{pool_};
    Seq inorder_;  // records_of's, kept so that its capacity is too
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 3 * 400) return 0;
    if (size % 3 != 0 && data[0] % 2 == 1) {
        // [mode, tape length, tape..., triples]: mode bit 1 answers from the tape.
        const std::size_t tape = size > 1 ? 1 + data[1] % 32u : 0;
        const std::size_t ops = std::min(size, 2 + tape);
        answers = Answers{data[0] / 2 % 2 == 1, data + std::min<std::size_t>(size, 2), ops - std::min<std::size_t>(size, 2), 0, false, 1};
        HostileDriver<avlpath::no_summary>().run(data + ops, size - ops);
        HostileDriver<SizeSummary>().run(data + ops, size - ops);
        HostileDriver<ReachSummary>().run(data + ops, size - ops);
        HostileDriver<SumSummary>().run(data + ops, size - ops);
        return 0;
    }
    if (fuzz::hostile_only()) return 0;
    Driver<avlpath::no_summary>().run(data, size);
    Driver<SizeSummary>().run(data, size);
    Driver<ReachSummary>().run(data, size);
    Driver<SumSummary>().run(data, size);
    return 0;
}
