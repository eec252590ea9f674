// Drives avlpath::tree, plain and with each stock summary and a caller's
// own, with every operation that changes its shape, against a model: the
// set of records the tree must hold.  After each operation the links are
// validated (heights, balances, order) and every summary recomputed from
// them; the queries the summaries answer are held to a scan in order.
// Input: [op, a, b] triples; the same input drives all four trees.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

#include "avlpath/tree.hpp"
#include "fuzz/support.hpp"

namespace {

struct Item {
    int key = 0;
    int high = 0;
    long weight = 0;
    avlpath::links hook;
    std::size_t size = 0;
    int reach = 0;
    long sum = 0;
};
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
struct HighOf {
    int operator()(const Item& r) const noexcept { return r.high; }
};
struct WeightSum {
    static long of(const Item& r) noexcept { return r.weight; }
    static long combine(long a, long b) noexcept { return a + b; }
};
using SizeSummary = avlpath::summary<&Item::size, avlpath::subtree_size>;
using ReachSummary = avlpath::summary<&Item::reach, avlpath::interval_max<HighOf>>;
using SumSummary = avlpath::summary<&Item::sum, WeightSum>;
using Seq = std::vector<Item*>;

Item* child(const Item* n, bool right) { return static_cast<Item*>(right ? n->hook.Right : n->hook.Left); }

// The height of the subtree at n, with its records appended to out in order;
// aborts on a wrong balance or summary.
template <class S>
int validate(Item* n, int depth, Seq& out) {
    if (n == nullptr) return 0;
    fuzz::check(depth < 64, "deeper than any balanced tree");
    const int left = validate<S>(child(n, false), depth + 1, out);
    out.push_back(n);
    const int right = validate<S>(child(n, true), depth + 1, out);
    fuzz::check(n->hook.Balance == right - left && right - left >= -1 && right - left <= 1, "a wrong balance");
    if constexpr (!std::is_same_v<S, avlpath::no_summary>) {
        typename S::value_type want = S::monoid::of(*n);
        if (Item* l = child(n, false)) want = S::monoid::combine(S::of(l), want);
        if (Item* r = child(n, true)) want = S::monoid::combine(want, S::of(r));
        fuzz::check(want == S::of(n), "a summary that its subtree does not give");
    }
    return 1 + std::max(left, right);
}

bool selects(unsigned kind, int lo, int hi, int k) {
    switch (kind) {
        case 0: return k < lo;
        case 1: return k <= lo;
        case 2: return k > lo;
        case 3: return k >= lo;
        case 4: return k == lo;
        case 5: return k != lo;
        case 6: return lo <= k && k <= hi;
        case 7: return lo < k && k < hi;
        case 8: return hi < lo || k < lo || k > hi;
        default: return !(lo < hi) || k <= lo || k >= hi;
    }
}

template <class F>
auto with_range(unsigned kind, const int& lo, const int& hi, F&& f) {
    switch (kind) {
        case 0: return f(avlpath::less(lo));
        case 1: return f(avlpath::less_equal(lo));
        case 2: return f(avlpath::greater(lo));
        case 3: return f(avlpath::greater_equal(lo));
        case 4: return f(avlpath::equal(lo));
        case 5: return f(avlpath::unequal(lo));
        case 6: return f(avlpath::between(lo, hi));
        case 7: return f(avlpath::between_open(lo, hi));
        case 8: return f(avlpath::outside(lo, hi));
        default: return f(avlpath::outside_open(lo, hi));
    }
}

template <class S>
class Driver {
    using Tree = avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, S>;
    static constexpr bool sized = std::is_same_v<S, SizeSummary>;

public:
    void run(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i + 3 <= size; i += 3) {
            step(data[i], data[i + 1], data[i + 2]);
            check_tree(t_, members_);
            query(data[i + 1], data[i + 2]);
        }
        t_.clear();
    }

private:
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
    void check_tree(const Tree& t, const std::set<Item*>& want) {
        Seq got;
        validate<S>(t.root(), 0, got);
        for (std::size_t i = 1; i < got.size(); ++i) fuzz::check(got[i - 1]->key <= got[i]->key, "records out of order");
        fuzz::check(std::set<Item*>(got.begin(), got.end()) == want && got.size() == want.size(), "not the model's records");
        if (&t == &t_) model_ = got;
    }
    void check_piece(const Tree& t, const Seq& want) { check_tree(t, std::set<Item*>(want.begin(), want.end())); }

    void step(std::uint8_t op, std::uint8_t a, std::uint8_t b) {
        const int lo = key_of_byte(a), hi = key_of_byte(b);
        const unsigned kind = b % 10;
        Item* r = spare(a, b);
        switch (op % 16) {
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
            case 5:
                take(in_range(4, lo, lo));
                t_.erase(lo);
                break;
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
                    for (Item& p : pool_) p.size = 3, p.reach = -3, p.sum = -3;
                    t_ = Tree::adopt(root);
                }
                break;
            case 11:
                if (r) {
                    if (!model_.empty()) r->key = std::max(r->key, model_.back()->key);
                    r->high = r->key + 1;
                    t_.push_back(*r);
                    members_.insert(r);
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
            default:
                if constexpr (sized) {
                    const std::size_t i = a % (model_.size() + 2);
                    Item* got = t_.erase_nth(i);
                    fuzz::check(got == (i < model_.size() ? model_[i] : nullptr), "erase_nth took another record");
                    members_.erase(got);
                }
        }
    }

    void query(std::uint8_t a, std::uint8_t b) {
        const int lo = key_of_byte(a), hi = key_of_byte(b);
        const unsigned kind = a % 10;
        fuzz::check(t_.size() == model_.size(), "size");
        if constexpr (sized) {
            const std::size_t i = b % (model_.size() + 1);
            const auto it = t_.nth(i);
            fuzz::check((it == t_.end() ? nullptr : &*it) == (i < model_.size() ? model_[i] : nullptr), "nth");
            fuzz::check(t_.rank(it) == i, "rank");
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

    static constexpr unsigned kPool = 48;
    Item pool_[kPool];
    Tree t_;
    std::set<Item*> members_;
    Seq model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 3 * 400) return 0;
    Driver<avlpath::no_summary>().run(data, size);
    Driver<SizeSummary>().run(data, size);
    Driver<ReachSummary>().run(data, size);
    Driver<SumSummary>().run(data, size);
    return 0;
}
