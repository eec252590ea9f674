// avlpath::tree as a C++17 program uses it: random operation sequences over
// every member against a model of the in-order sequence, with records handed
// to the C functions and back on the way.  After every change the links must
// pass a validator of their own, and iterators made afresh, several at once,
// and the six walks must agree with the model and with orders computed from
// the links.
#include <gtest/gtest.h>

#include <avlpath/tree.h>
#include <avlpath/tree.hpp>

#include "support/c_walks.hpp"
#include "support/key_ranges.hpp"
#include "support/tree_shape.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

struct Item {
    int key = 0;
    avlpath::links hook;  // after the key, so the C handle's offset is not 0
};
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
using Tree = avlpath::tree<Item, &Item::hook, KeyOf>;
// Equal keys in address order, so a record's path is one descent.
using AddressTree = avlpath::tree<Item, &Item::hook, KeyOf, avlpath::ties_by_address<>>;
using Seq = std::vector<Item*>;
using avlpath::walk_order;

static_assert(std::is_same_v<std::iterator_traits<Tree::iterator>::iterator_category, std::bidirectional_iterator_tag>);
static_assert(std::is_same_v<decltype(*std::declval<Tree::const_iterator>()), const Item&>);
static_assert(std::is_same_v<decltype(*std::declval<Tree::const_reverse_iterator>()), const Item&>);
static_assert(std::is_convertible_v<Tree::iterator, Tree::const_iterator>);
static_assert(!std::is_convertible_v<Tree::const_iterator, Tree::iterator>);
static_assert(!std::is_copy_constructible_v<Tree> && !std::is_copy_assignable_v<Tree>);
static_assert(std::is_nothrow_move_constructible_v<Tree> && std::is_nothrow_move_assignable_v<Tree>);
static_assert(noexcept(std::declval<Tree&>().insert_equal(std::declval<Item&>())));
static_assert(noexcept(std::declval<Tree&>().cut(avlpath::between(1, 2))));
// The C link block, so the C functions can take the records over.
static_assert(sizeof(avlpath::links) == sizeof(AVL_LinkRecord));
static_assert(offsetof(AVL_LinkRecord, Right) == sizeof(void*) &&
              offsetof(AVL_LinkRecord, Balance) == 2 * sizeof(void*));

Item* child(const Item* n, bool right) { return static_cast<Item*>(right ? n->hook.Right : n->hook.Left); }

// What the links say, measured without the library: every height
// recomputed, every balance compared with it.
struct Verdict {
    Seq inorder;
    int height = 0;
    std::string problem;  // empty while the tree is sound
};

Verdict validate(Item* root) {
    Verdict v;
    std::size_t count = 0;
    v.height = fixture::measure_shape<&Item::hook>(root, v.inorder, v.problem, count);
    return v;
}

// The three visiting orders, recursively on the links of a validated tree;
// a backward walk visits its forward order reversed.
using fixture::Visit;

void visit(Item* n, Visit when, Seq& out) {
    if (n == nullptr) return;
    if (when == Visit::Pre) out.push_back(n);
    visit(child(n, false), when, out);
    if (when == Visit::In) out.push_back(n);
    visit(child(n, true), when, out);
    if (when == Visit::Post) out.push_back(n);
}

Seq order_of(Item* root, Visit when, bool backward) {
    Seq out;
    visit(root, when, out);
    if (backward) std::reverse(out.begin(), out.end());
    return out;
}

template <walk_order W, class Tree>
Seq walked(Tree& t, std::size_t limit) {
    Seq out;
    for (Item& r : t.template walk<W>()) {
        if (out.size() > limit) break;
        out.push_back(&r);
    }
    return out;
}

// One walk of order W against the links; two iterators of it, one a copy
// made halfway, then go on in turns and must see the same records.
template <walk_order W, class Tree>
std::string check_walk(Tree& t, Visit when, bool backward, const char* name) {
    const Seq want = order_of(t.root(), when, backward);
    if (walked<W>(t, want.size()) != want) return std::string(name) + ": not the order the links give";
    auto it = t.template walk<W>().begin();
    std::advance(it, static_cast<std::ptrdiff_t>(want.size() / 2));
    auto copy = it;
    for (std::size_t k = want.size() / 2; k < want.size(); ++k, ++it, copy++)
        if (&*it != want[k] || &*copy != want[k]) return std::string(name) + ": a copied walk went astray";
    if (it != t.template walk<W>().end() || copy != t.template walk<W>().end()) return std::string(name) + ": does not end";
    return {};
}

template <class Tree>
std::string check_walks(Tree& t) {
    const std::string problems[] = {
        check_walk<walk_order::inorder>(t, Visit::In, false, "inorder"),
        check_walk<walk_order::reverse_inorder>(t, Visit::In, true, "reverse_inorder"),
        check_walk<walk_order::preorder>(t, Visit::Pre, false, "preorder"),
        check_walk<walk_order::reverse_preorder>(t, Visit::Pre, true, "reverse_preorder"),
        check_walk<walk_order::postorder>(t, Visit::Post, false, "postorder"),
        check_walk<walk_order::reverse_postorder>(t, Visit::Post, true, "reverse_postorder"),
    };
    for (const std::string& p : problems)
        if (!p.empty()) return p;
    return {};
}

// The C functions' view of the same records and order.
std::int32_t AVL_CALL compare_key(void* field, void* key) {
    const int have = *static_cast<const int*>(field), want = *static_cast<const int*>(key);
    return (want > have) - (want < have);
}

int c_errors = 0;
void AVL_CALL count_error(std::int32_t, std::int32_t) { ++c_errors; }

std::string check_c_walks(AVL_Handle* h, std::size_t count) {
    for (const fixture::CWalk& w : fixture::kCWalks) {
        Seq got;
        for (AVL_StackEntry* at = w.step(h, nullptr); at && at->Node && got.size() <= count; at = w.step(h, at))
            got.push_back(static_cast<Item*>(at->Node));
        if (got != order_of(static_cast<Item*>(h->Root), w.when, w.backward))
            return std::string(w.name) + ": not the order the links give";
    }
    return {};
}

using fixture::kRangeNames;
using fixture::kRanges;
using fixture::selects;
using fixture::with_range;

// A record the tree has let go of must not be read by it again: its links
// are made to address nothing.
void poison(Item* r) {
    void* const nowhere = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xC3C3C3C0u));
    // A balance no linked record has; in checked mode the unlinked mark, so
    // that the record may be inserted again.
    const std::int16_t bad = avlpath::checked_mode ? avlpath::links::unlinked_balance : 99;
    static_cast<AVL_LinkRecord&>(r->hook) = AVL_LinkRecord{nowhere, nowhere, bad};
}

// The same records, each as often, in any order.
bool same_records(Seq a, Seq b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The C functions take a record whose links are null and balance 0; a
// copy of links holds no links, but assigning one leaves them as they are.
void unlink(Item* r) { static_cast<AVL_LinkRecord&>(r->hook) = AVL_LinkRecord{nullptr, nullptr, 0}; }
// A record the C functions take out keeps its links; checked mode (where
// this file also runs) wants it marked as in no tree before a C++ insertion.
void mark_unlinked(Item* r) {
    static_cast<AVL_LinkRecord&>(r->hook) = AVL_LinkRecord{nullptr, nullptr, avlpath::links::unlinked_balance};
}

struct Config {
    std::uint32_t seed;
    int records;  // the pool; the tree holds some of them
    int keys;     // keys are drawn from 0 .. keys - 1
    int steps;
};

// A tree and its model, the records of the tree in order; a C handle on the
// same records for the steps that pass the tree to the C functions and back.
// With ties_by_address the records of a key lie in address order, which
// insertions keep and the C functions do not: their insertions are left
// out there.
template <class Tree>
class ModelTree {
    static constexpr bool by_address = std::is_same_v<Tree, AddressTree>;

public:
    explicit ModelTree(const Config& c)
        : items_(static_cast<std::size_t>(c.records)), linked_(items_.size(), false), keys_(c.keys), rng_(c.seed) {
        c_ = AVL_Konstruktor(offsetof(Item, hook), &lend_, offsetof(Item, key), compare_key, count_error);
    }
    ~ModelTree() { AVL_Destruktor(c_); }
    ModelTree(const ModelTree&) = delete;
    ModelTree& operator=(const ModelTree&) = delete;

    std::size_t size() const { return model_.size(); }

    // One random operation; empty when everything agrees after it, else
    // what went wrong.
    std::string step() {
        if (c_ == nullptr) return "no C handle";
        if (model_.size() < items_.size() / 2 && rng_() % 2 == 0) return fill_step();
        const unsigned pick = rng_() % 23;
        if (pick >= 20) return ends_step();
        if (pick < 7) return insert_step();
        if (pick < 10) return erase_step();
        if (pick < 12) return erase_range_step();
        if (pick < 15) return cut_step();
        if (pick < 17) return lookup_step();
        if (pick < 18) return c_step();
        if (pick < 19) return move_step();
        return rng_() % 4 == 0 ? clear_step() : lookup_step();
    }

private:
    std::size_t index(const Item* r) const { return static_cast<std::size_t>(r - items_.data()); }
    void add(std::size_t at, Item* r) {
        model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(at), r);
        linked_[index(r)] = true;
    }
    void forget(const Item* r) { linked_[index(r)] = false; }
    void remove(std::size_t at) {
        forget(model_[at]);
        model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // The index of the first record of the model with a key not less than k
    // (lower) or greater than k (upper).
    std::size_t lower(int k) const { return bound(k, false); }
    std::size_t upper(int k) const { return bound(k, true); }
    std::size_t bound(int k, bool past) const {
        const auto before = [=](const Item* r) { return past ? r->key <= k : r->key < k; };
        return static_cast<std::size_t>(std::partition_point(model_.begin(), model_.end(), before) - model_.begin());
    }
    // Where insert_equal puts r: after its key's records, or with
    // ties_by_address among them by address.
    std::size_t place(const Item* r) const {
        if (!by_address) return upper(r->key);
        const auto before = [=](const Item* o) { return o->key < r->key || (o->key == r->key && o < r); };
        return static_cast<std::size_t>(std::partition_point(model_.begin(), model_.end(), before) - model_.begin());
    }
    // Collects the records disposed of, and poisons them.
    static auto disposer(Seq& into) {
        return [&into](Item* r) {
            into.push_back(r);
            poison(r);
        };
    }
    std::size_t position(const Seq& s, const Item* r) const {
        return static_cast<std::size_t>(std::find(s.begin(), s.end(), r) - s.begin());
    }

    Item* random_free() {
        std::vector<Item*> free;
        for (Item& r : items_)
            if (!linked_[index(&r)]) free.push_back(&r);
        if (free.empty()) return nullptr;
        Item* r = free[rng_() % free.size()];
        r->key = static_cast<int>(rng_() % static_cast<unsigned>(keys_));
        return r;
    }
    // Keys and bounds reach one past either end of the keys in use.
    int random_key() { return static_cast<int>(rng_() % static_cast<unsigned>(keys_ + 2)) - 1; }
    std::pair<int, int> random_bounds() {
        int lo = random_key(), hi = random_key();
        // Mostly ordered, but reversed and equal bounds too.
        if (lo > hi && rng_() % 4 != 0) std::swap(lo, hi);
        if (rng_() % 8 == 0) hi = lo;
        return {lo, hi};
    }

    // An iterator at want[i] (end for i == size), made from a random start:
    // begin or end and steps, or a search and steps along the run of the key.
    typename Tree::iterator iterator_at(Tree& t, const Seq& want, std::size_t i, std::string& problem) {
        const std::size_t n = want.size();
        const auto d = [](std::size_t a, std::size_t b) {
            return static_cast<std::ptrdiff_t>(a) - static_cast<std::ptrdiff_t>(b);
        };
        const unsigned how = i == n ? rng_() % 2 : rng_() % 4;
        if (how == 0) return std::next(t.begin(), d(i, 0));
        if (how == 1) return std::prev(t.end(), d(n, i));
        typename Tree::iterator it = how == 2 ? t.lower_bound(want[i]->key) : t.find(want[i]->key);
        const std::size_t at = it == t.end() ? n : position(want, &*it);
        if (at == n || want[at]->key != want[i]->key) {
            problem =
                how == 2 ? "lower_bound found no record of a present key" : "find found no record of a present key";
            return t.end();
        }
        return std::next(it, d(i, at));
    }

    // it is at want[i] (end for i == size), and copies of it step to both
    // neighbours.
    std::string check_at(const std::string& done, Tree& t, const Seq& want, typename Tree::iterator it, std::size_t i) const {
        const std::size_t n = want.size();
        if (i == n) {
            if (it != t.end()) return done + ": not the end";
            if (n > 0 && &*std::prev(it) != want.back()) return done + ": the end does not step back to the last";
            return {};
        }
        if (it == t.end() || &*it != want[i]) return done + ": not at the model's record";
        typename Tree::iterator next = it, prev = it;
        ++next;
        if (i + 1 == n ? next != t.end() : (next == t.end() || &*next != want[i + 1]))
            return done + ": steps forward to another record";
        if (i > 0 && &*--prev != want[i - 1]) return done + ": steps back to another record";
        return {};
    }

    // The tree t holds want, in order and sound; iterators made afresh and
    // the walks agree.
    std::string check(const std::string& done, Tree& t, const Seq& want) {
        const Verdict v = validate(t.root());
        if (!v.problem.empty()) return done + ": " + v.problem;
        if (v.inorder != want) return done + ": the links hold another sequence than the model";
        if (t.size() != want.size() || t.empty() != want.empty())
            return done + ": size " + std::to_string(t.size()) + ", not " + std::to_string(want.size());
        if (t.height() != v.height)
            return done + ": height " + std::to_string(t.height()) + ", not " + std::to_string(v.height);
        if (!t.check()) return done + ": check() fails a sound tree";
        if (!want.empty() && (&t.front() != want.front() || &t.back() != want.back()))
            return done + ": front() or back() is not the model's end";
        if (!want.empty() && (&*t.begin() != want.front() || &*t.rbegin() != want.back()))
            return done + ": begin() or rbegin() is not at the model's end";
        if (std::string p = check_iteration(t, want); !p.empty()) return done + ": " + p;
        if (std::string p = check_walks(t); !p.empty()) return done + ": " + p;
        return {};
    }
    std::string check(const std::string& done) { return check(done, tree_, model_); }

    std::string check_iteration(Tree& t, const Seq& want) {
        const std::size_t n = want.size();
        Seq forward, backward;
        for (Item& r : t) {
            if (forward.size() > n) break;
            forward.push_back(&r);
        }
        const Tree& ct = t;
        for (auto it = ct.rbegin(); it != ct.rend() && backward.size() <= n; ++it)
            backward.push_back(const_cast<Item*>(&*it));
        if (forward != want) return "iterating gives another order";
        if (!std::equal(backward.begin(), backward.end(), want.rbegin(), want.rend()))
            return "reverse iterating gives another order";
        if (n == 0) return t.begin() == t.end() && t.rbegin() == t.rend() ? "" : "an empty tree's begin is not its end";
        if (&*--t.end() != want.back() || &*--t.rend() != want.front() || &*t.rbegin() != want.back())
            return "--end(), --rend() or rbegin() is at another record";

        // Several iterators, one of them a copy and one reverse, stepping in
        // turns both ways, each checked at every step.  Positions count from
        // the first record of the iterator's direction; size is the end.
        std::string problem;
        std::size_t at[3] = {rng_() % (n + 1), rng_() % (n + 1), 0};
        typename Tree::iterator its[3] = {iterator_at(t, want, at[0], problem), iterator_at(t, want, at[1], problem), {}};
        if (!problem.empty()) return problem;
        its[2] = its[0];
        at[2] = at[0];
        std::size_t rat = rng_() % (n + 1);
        typename Tree::reverse_iterator rit = std::next(t.rbegin(), static_cast<std::ptrdiff_t>(rat));
        const Seq reversed(want.rbegin(), want.rend());
        for (int k = 0; k < 12; ++k) {
            const bool forth = rng_() % 2 == 0, post = rng_() % 2 == 0;
            const auto turn = [&](auto& it, std::size_t& i, const Seq& order, const auto& end) -> std::string {
                if (forth ? i == n : i == 0) return {};
                const std::size_t was = i;
                auto old = it;
                if (post)
                    old = forth ? it++ : it--;
                else if (forth)
                    ++it;
                else
                    --it;
                i = forth ? i + 1 : i - 1;
                const auto is_at = [&](const auto& x, std::size_t j) {
                    return j == n ? x == end : x != end && &*x == order[j];
                };
                if (!is_at(it, i)) return "an iterator stepping in turns went astray";
                if (!is_at(old, was)) return "a copy or a post-step's result moved with the iterator";
                return {};
            };
            const std::size_t which = rng_() % 4;
            problem = which == 3 ? turn(rit, rat, reversed, t.rend()) : turn(its[which], at[which], want, t.end());
            if (!problem.empty()) return problem;
        }
        return {};
    }

    std::string insert_step() {
        Item* const r = random_free();
        if (r == nullptr) return check("no free record");
        const std::size_t lo = lower(r->key), hi = upper(r->key);
        const bool present = lo != hi;
        switch (rng_() % 4) {
            case 0: {
                const std::size_t at = place(r);
                const typename Tree::iterator it = tree_.insert_equal(*r);
                add(at, r);
                return check_all("insert_equal", it, at);
            }
            case 1: {
                const std::size_t want = place(r);
                const typename Tree::iterator it = tree_.insert_beside(*r);
                const std::size_t at = position(validate(tree_.root()).inorder, r);
                if (at < lo || at > hi) return "insert_beside: not next to a record of its key";
                if (by_address && at != want) return "insert_beside: not in address order";
                add(at, r);
                return check_all("insert_beside", it, at);
            }
            case 2: {
                const auto [it, inserted] = tree_.insert_unique(*r);
                if (inserted == present)
                    return present ? "insert_unique: inserted a present key" : "insert_unique: refused a new key";
                if (present) {
                    const std::size_t at = position(model_, &*it);
                    if (at < lo || at >= hi) return "insert_unique: not a record of the key";
                    return check_all("insert_unique of a present key", it, at);
                }
                add(lo, r);
                return check_all("insert_unique", it, lo);
            }
            default: {
                // Both give back the record of the key that leaves; replace
                // puts r in its place.
                const bool replace = rng_() % 2 == 0;
                const std::string done = replace ? "insert_or_replace" : "insert_or_take";
                Item* const old = replace ? tree_.insert_or_replace(*r) : tree_.insert_or_take(*r);
                if (!present) {
                    if (old != nullptr) return done + ": gave back a record for a new key";
                    add(lo, r);
                    return check(done + " of a new key");
                }
                const std::size_t at = position(model_, old);
                if (at < lo || at >= hi) return done + ": gave back no record of the key";
                remove(at);
                if (replace) add(by_address ? place(r) : at, r);
                return check(done);
            }
        }
    }
    // Many records at once, after the records of their keys: through
    // insert_equal, or through the C functions on the released tree.
    std::string fill_step() {
        const bool c = !by_address && rng_() % 3 == 0;
        if (c) c_->Root = tree_.release();
        for (std::size_t n = 1 + rng_() % (items_.size() / 4); n > 0; --n) {
            Item* const r = random_free();
            if (r == nullptr) break;
            const std::size_t at = place(r);
            if (c) {
                unlink(r);
                if (AVL_InsertStabil(c_, &r->key, r) != r) return "AVL_InsertStabil: not the record";
            } else if (&*tree_.insert_equal(*r) != r) {
                return "insert_equal: the iterator is at another record";
            }
            add(at, r);
        }
        if (c) tree_ = Tree::adopt(static_cast<Item*>(AVL_GetTree(c_)));
        return check(c ? "AVL_InsertStabil, adopt" : "insert_equal");
    }

    // The tree, then an iterator an operation returned, at model_[i].
    std::string check_all(const std::string& done, typename Tree::iterator it, std::size_t i) {
        if (std::string p = check(done); !p.empty()) return p;
        return check_at(done + ", the iterator returned", tree_, model_, it, i);
    }

    std::string erase_step() {
        if (model_.empty()) return check("nothing to erase");
        const std::size_t i = rng_() % model_.size();
        if (rng_() % 3 == 0) {
            // By key, a present one or any.
            const int k = rng_() % 2 == 0 ? model_[i]->key : random_key();
            const std::size_t lo = lower(k), hi = upper(k);
            if (tree_.erase(static_cast<long>(k)) != hi - lo) return "erase(key): another count than the model's";
            while (lower(k) != upper(k)) remove(lower(k));
            return check("erase(key)");
        }
        std::string problem;
        const typename Tree::iterator it = iterator_at(tree_, model_, i, problem);
        if (!problem.empty()) return problem;
        Item* const doomed = model_[i];
        Seq disposed;
        const bool dispose = rng_() % 2 == 0;
        const typename Tree::iterator next = dispose ? tree_.erase_and_dispose(it, disposer(disposed)) : tree_.erase(it);
        if (dispose && disposed != Seq{doomed}) return "erase_and_dispose(iterator): disposed of other records";
        remove(i);
        return check_all(dispose ? "erase_and_dispose(iterator)" : "erase(iterator)", next, i);
    }

    // The records of the model a range selects (or does not), in order.
    Seq selected(unsigned kind, int lo, int hi, bool want) const {
        Seq out;
        for (Item* r : model_)
            if (selects(kind, lo, hi, r->key) == want) out.push_back(r);
        return out;
    }

    std::string erase_range_step() {
        const unsigned kind = rng_() % kRanges;
        const auto [lo, hi] = random_bounds();
        const std::string done = std::string("erase_and_dispose(") + kRangeNames[kind] + "(" + std::to_string(lo) +
                                 ", " + std::to_string(hi) + "))";
        Seq disposed;
        const Seq doomed = selected(kind, lo, hi, true);
        with_range(kind, lo, hi, [&](const auto& range) { tree_.erase_and_dispose(range, disposer(disposed)); });
        if (!same_records(disposed, doomed))
            return done + ": did not dispose of exactly the model's records, once each";
        for (Item* r : doomed) forget(r);
        model_ = selected(kind, lo, hi, false);
        return check(done);
    }

    // Joins two trees, the records of back after those of front, through
    // either of the two joins.
    Tree joined(Tree front, Tree back) {
        if (rng_() % 2 == 0) {
            front.join_after(std::move(back));
            return front;
        }
        back.join_before(std::move(front));
        return back;
    }
    // The records of t after bound (open: from bound on) leave as a tree.
    static Tree cut_after(Tree& t, const int& bound, bool open) {
        return open ? t.cut(avlpath::greater_equal(bound)) : t.cut(avlpath::greater(bound));
    }

    std::string cut_step() {
        const unsigned kind = rng_() % kRanges;
        const auto [lo, hi] = random_bounds();
        const std::string done =
            std::string("cut(") + kRangeNames[kind] + "(" + std::to_string(lo) + ", " + std::to_string(hi) + "))";
        const Seq before = model_, inside = selected(kind, lo, hi, true);
        Tree piece = with_range(kind, lo, hi, [&](const auto& range) { return tree_.cut(range); });
        model_ = selected(kind, lo, hi, false);
        if (std::string p = check(done + ", the tree cut out", piece, inside); !p.empty()) return p;
        if (std::string p = check(done); !p.empty()) return p;

        if (rng_() % 4 == 0) {  // kept apart: the records leave the model
            for (Item* r : inside) forget(r);
            return {};
        }
        const int upper_bound = kind == 4 || kind == 5 ? lo : hi;
        const bool open = kind == 7 || kind == 9;
        if (kind < 2) {
            tree_ = joined(std::move(piece), std::move(tree_));
        } else if (kind < 4) {
            tree_ = joined(std::move(tree_), std::move(piece));
        } else if (kind == 4 || kind == 6 || kind == 7) {  // the piece goes between
            Tree after = cut_after(tree_, upper_bound, open);
            tree_ = joined(joined(std::move(tree_), std::move(piece)), std::move(after));
        } else {  // the piece goes round
            Tree after = cut_after(piece, upper_bound, open);
            tree_ = joined(joined(std::move(piece), std::move(tree_)), std::move(after));
        }
        model_ = before;
        return check(done + ", joined back");
    }

    std::string lookup_step() {
        Tree& t = tree_;
        const Tree& ct = tree_;
        for (int round = 0; round < 3; ++round) {
            const int k = random_key();
            const std::size_t lo = lower(k), hi = upper(k);
            const std::string done = "key " + std::to_string(k);
            if (ct.contains(k) != (lo != hi)) return done + ": contains disagrees";
            if (ct.count(k) != hi - lo) return done + ": count disagrees";
            if (std::string p = check_at(done + ", lower_bound", t, model_, t.lower_bound(k), lo); !p.empty()) return p;
            if (std::string p = check_at(done + ", upper_bound", t, model_, t.upper_bound(k), hi); !p.empty()) return p;
            const auto [first, last] = t.equal_range(k);
            if (std::string p = check_at(done + ", equal_range", t, model_, first, lo); !p.empty()) return p;
            if (std::string p = check_at(done + ", equal_range", t, model_, last, hi); !p.empty()) return p;
            const typename Tree::iterator found = t.find(k);
            const typename Tree::const_iterator cfound = ct.find(k);
            if (found != cfound) return done + ": find and const find disagree";
            if (lo == hi) {
                if (found != t.end()) return done + ": find found an absent key";
                continue;
            }
            const std::size_t at = found == t.end() ? model_.size() : position(model_, &*found);
            if (at < lo || at >= hi) return done + ": find found no record of the key";
            if (std::string p = check_at(done + ", find", t, model_, found, at); !p.empty()) return p;
        }
        return {};
    }

    // The tree goes to the C functions, which check it, walk it and change
    // it, and comes back.
    std::string c_step() {
        c_->Root = tree_.release();
        if (!tree_.empty() || tree_.root() != nullptr) return "release left records in the tree";
        if (AVL_CheckBalance(c_) != 1) return "AVL_CheckBalance fails the released tree";
        if (AVL_CountNode(c_) != model_.size()) return "AVL_CountNode disagrees";
        if (std::string p = check_c_walks(c_, model_.size()); !p.empty()) return p;
        std::string done;
        Item* const r = random_free();
        switch (r == nullptr || by_address ? 2 + rng_() % 2 : rng_() % 4) {
            case 0:
            case 1: {
                unlink(r);
                const std::size_t lo = lower(r->key), hi = upper(r->key);
                const bool stable = rng_() % 2 == 0;
                done = stable ? "AVL_InsertStabil" : "AVL_Insert";
                if ((stable ? AVL_InsertStabil : AVL_Insert)(c_, &r->key, r) != r) return done + ": not the record";
                const std::size_t at = stable ? hi : position(validate(static_cast<Item*>(c_->Root)).inorder, r);
                if (at < lo || at > hi) return done + ": not next to a record of its key";
                add(at, r);
                break;
            }
            default: {
                const bool min = rng_() % 2 == 0;
                done = min ? "AVL_GetMin" : "AVL_GetMax";
                Item* const taken = static_cast<Item*>(min ? AVL_GetMin(c_) : AVL_GetMax(c_));
                if (model_.empty() ? taken != nullptr : taken != (min ? model_.front() : model_.back()))
                    return done + ": another record";
                if (taken != nullptr) {
                    remove(min ? 0 : model_.size() - 1);
                    mark_unlinked(taken);
                }
            }
        }
        tree_ = Tree::adopt(static_cast<Item*>(AVL_GetTree(c_)));
        if (c_errors != 0) return done + ": the C functions reported an error";
        return check("release, " + done + ", adopt");
    }

    // A run of changes at the ends, as a queue, a window or a drain makes
    // them, each checked: pops, pushes beyond an end, a record taken out
    // by unlink or by erase(iterator_to(r)).
    std::string ends_step() {
        for (int n = 1 + static_cast<int>(rng_() % 8); n > 0; --n) {
            const unsigned pick = rng_() % 6;
            std::string done;
            if (pick < 2) {
                const bool front = pick == 0;
                done = front ? "pop_front" : "pop_back";
                Item* const taken = front ? tree_.pop_front() : tree_.pop_back();
                if (model_.empty() ? taken != nullptr : taken != (front ? model_.front() : model_.back()))
                    return done + ": another record";
                if (taken != nullptr) remove(front ? 0 : model_.size() - 1);
            } else if (pick < 4) {
                const bool back = pick == 2;
                done = back ? "push_back" : "push_front";
                Item* const r = random_free();
                if (r == nullptr) continue;
                // Beyond the end, or equal to it where the order allows.
                if (!model_.empty()) {
                    const Item* end = back ? model_.back() : model_.front();
                    const bool equal = rng_() % 2 == 0 && (!by_address || (back ? end < r : r < end));
                    r->key = end->key + (equal ? 0 : back ? 1 : -1);
                }
                if (back) {
                    tree_.push_back(*r);
                    add(model_.size(), r);
                } else {
                    tree_.push_front(*r);
                    add(0, r);
                }
            } else {
                if (model_.empty()) continue;
                const std::size_t i = rng_() % model_.size();
                Item* const r = model_[i];
                if (pick == 4) {
                    done = "unlink";
                    tree_.unlink(*r);
                } else {
                    done = "erase(iterator_to(r))";
                    const typename Tree::iterator next = tree_.erase(tree_.iterator_to(*r));
                    remove(i);
                    if (std::string p = check_all(done, next, i); !p.empty()) return p;
                    continue;
                }
                remove(i);
            }
            if (std::string p = check(done); !p.empty()) return p;
        }
        return {};
    }

    std::string move_step() {
        Tree moved(std::move(tree_));
        if (!tree_.empty()) return "a moved-from tree is not empty";
        if (std::string p = check("moved out", moved, model_); !p.empty()) return p;
        tree_ = std::move(moved);
        if (!moved.empty()) return "a tree moved from by assignment is not empty";
        return check("moved back");
    }

    std::string clear_step() {
        if (rng_() % 2 == 0) {
            tree_.clear();
        } else {
            Seq disposed;
            tree_.clear_and_dispose(disposer(disposed));
            if (!same_records(disposed, model_)) return "clear_and_dispose: did not dispose of every record once";
        }
        for (Item* r : model_) forget(r);
        model_.clear();
        return check("clear");
    }

    std::vector<Item> items_;  // before the tree, which must not outlive its records
    Tree tree_;
    Seq model_;
    std::vector<bool> linked_;  // by record: in the tree
    int keys_;
    // The handle keeps a pointer to its table; the records are lent to it.
    AVL_VirtualTable lend_{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_Ret};
    AVL_Handle* c_ = nullptr;
    std::mt19937 rng_;
};

template <class T>
std::vector<int> keys(const T& t) {
    std::vector<int> k;
    for (const Item& r : t) k.push_back(r.key);
    return k;
}

// Keys 0 .. count - 1 into the records, and the records into t.
template <class T>
void fill(T& t, Item* items, int count) {
    for (int k = 0; k < count; ++k) {
        items[k].key = k;
        t.insert_equal(items[k]);
    }
}

// Orders that grow a tree at its ends, evenly, or with runs of equal keys
// take every way an insertion's growth can end: at the root with nothing
// leaning above, right below the leaning record, or by a rotation at the
// root or further down.  Removing the keys again in the same order takes
// as many ways a shrink can end.  Each tree is validated after every
// change.
// A less-than of its own, so its tree compares as any comparator does
// (std::less<> on integer keys takes a shorter way).
struct OwnLess {
    bool operator()(int a, int b) const noexcept { return a < b; }
};

template <class Tr>
void insert_and_remove_in_patterns() {
    constexpr int n = 300;
    const struct {
        const char* name;
        int (*key)(int i);
    } patterns[] = {
        {"ascending", [](int i) { return i; }},
        {"descending", [](int i) { return n - i; }},
        {"ends in turn", [](int i) { return i % 2 == 0 ? i : -i; }},
        {"inward from both ends", [](int i) { return i % 2 == 0 ? i : 2 * n - i; }},
        {"runs of five equal keys", [](int i) { return i / 5; }},
        {"one key", [](int) { return 7; }},
        {"bit-reversed, filling levels in turn", [](int i) {
             int r = 0;
             for (int b = 0; b < 9; ++b) r |= ((i >> b) & 1) << (8 - b);
             return r;
         }},
    };
    for (const auto& p : patterns) {
        for (const bool unique : {false, true}) {
            std::vector<Item> items(n);
            Tr t;
            std::multiset<int> model;
            for (int i = 0; i < n; ++i) {
                items[i].key = p.key(i);
                const bool fresh = model.count(items[i].key) == 0;
                if (unique) {
                    const auto [it, inserted] = t.insert_unique(items[i]);
                    ASSERT_EQ(inserted, fresh) << p.name << ", record " << i;
                    ASSERT_EQ(it->key, items[i].key) << p.name << ", record " << i;
                    if (inserted) model.insert(items[i].key);
                } else {
                    ASSERT_EQ(&*t.insert_equal(items[i]), &items[i]) << p.name << ", record " << i;
                    model.insert(items[i].key);
                }
                const Verdict v = validate(t.root());
                ASSERT_EQ(v.problem, "") << p.name << (unique ? ", unique" : "") << ", record " << i;
                ASSERT_EQ(keys(t), std::vector<int>(model.begin(), model.end())) << p.name << ", record " << i;
            }
            if (!unique) {
                // Equal keys in the order they came.
                Seq want;
                for (Item& r : items) want.push_back(&r);
                std::stable_sort(want.begin(), want.end(),
                                 [](const Item* a, const Item* b) { return a->key < b->key; });
                EXPECT_EQ(validate(t.root()).inorder, want) << p.name;
            }
            for (int i = 0; i < n; ++i) {
                const int key = p.key(i);
                ASSERT_EQ(t.erase(key), model.count(key)) << p.name << ", removing record " << i;
                model.erase(key);
                const Verdict v = validate(t.root());
                ASSERT_EQ(v.problem, "") << p.name << (unique ? ", unique" : "") << ", removing record " << i;
                ASSERT_EQ(keys(t), std::vector<int>(model.begin(), model.end())) << p.name << ", removing " << i;
            }
            EXPECT_EQ(t.root(), nullptr) << p.name;
        }
    }
}

TEST(TreeCxx, InsertionsAndRemovalsInOrderedPatternsKeepTheTreeBalanced) {
    insert_and_remove_in_patterns<Tree>();
    insert_and_remove_in_patterns<avlpath::tree<Item, &Item::hook, KeyOf, OwnLess>>();
}

// std::less<> orders the tree's int keys against keys of other types, which
// every key-taking member accepts.
TEST(TreeCxx, KeysOfAnotherTypeThanTheTreesKey) {
    Item items[10];
    Tree t;
    fill(t, items, 10);
    EXPECT_EQ(t.erase(3L), 1u);
    Tree middle = t.cut(avlpath::between(short{2}, short{5}));
    EXPECT_EQ(keys(middle), (std::vector<int>{2, 4, 5}));
    std::vector<int> gone;
    t.erase_and_dispose(avlpath::outside_open(1LL, 8LL), [&](Item* r) { gone.push_back(r->key); });
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (std::vector<int>{0, 1, 8, 9}));
    t.join_before(std::move(middle));
    EXPECT_EQ(keys(t), (std::vector<int>{2, 4, 5, 6, 7}));
    EXPECT_EQ(t.count(5L), 1u);
    EXPECT_EQ(t.lower_bound(short{3})->key, 4);
    EXPECT_TRUE(t.check());
}

// An order with state, which a tree moved into another takes along.
struct Flip {
    bool descending = false;
    bool operator()(int a, int b) const noexcept { return descending ? b < a : a < b; }
};

TEST(TreeCxx, MoveAssignmentTakesTheOrderAlong) {
    using FlipTree = avlpath::tree<Item, &Item::hook, KeyOf, Flip>;
    Item items[6];
    FlipTree down(KeyOf{}, Flip{true}), t;
    fill(down, items, 5);
    t = std::move(down);
    items[5].key = 2;
    t.insert_equal(items[5]);
    EXPECT_EQ(keys(t), (std::vector<int>{4, 3, 2, 2, 1, 0}));
    EXPECT_TRUE(t.check());
    EXPECT_EQ(&*std::prev(t.end()), &items[0]);
}

TEST(TreeCxx, CheckFailsABadBalanceAndRecordsOutOfOrder) {
    Item items[3];
    Tree t;
    fill(t, items, 3);
    ASSERT_EQ(t.root(), &items[1]);
    items[1].hook.Balance = 1;
    EXPECT_FALSE(t.check());
    items[1].hook.Balance = 0;
    EXPECT_TRUE(t.check());
    std::swap(items[0].key, items[2].key);
    EXPECT_FALSE(t.check());
}

// Fixed iterator cases that the random test meets only by chance.
TEST(TreeCxx, IteratorsStepFromWhatPostfixInsertionAndEraseReturn) {
    Item items[9];
    Tree t;
    fill(t, items, 8);  // 3(1(0,2),5(4,6(-,7)))
    ASSERT_EQ(t.root(), &items[3]);

    // Postfix -- answers the old position, from a record and from end().
    Tree::iterator it = t.find(3);
    const Tree::iterator old = it--;
    EXPECT_EQ(old->key, 3);
    EXPECT_EQ(it->key, 2);
    Tree::iterator e = t.end();
    const Tree::iterator was_end = e--;
    EXPECT_TRUE(was_end == t.end());
    EXPECT_EQ(e->key, 7);

    // Erasing 4 leaves 5 two levels light on the left: 5 is rotated below
    // 6.  The iterator erase returns stands on 5 and steps both ways.
    Tree::iterator next = t.erase(t.find(4));
    ASSERT_EQ(items[6].hook.Left, &items[5]) << "no rotation: not the case meant";
    ASSERT_EQ(&*next, &items[5]);
    Tree::iterator before = next;
    EXPECT_EQ((++next)->key, 6);
    EXPECT_EQ((++next)->key, 7);
    EXPECT_TRUE(++next == t.end());
    EXPECT_EQ((--before)->key, 3);
    EXPECT_EQ((--before)->key, 2);

    // An insertion's iterator, as a const_iterator, steps both ways.
    items[8].key = 4;
    Tree::const_iterator c = t.insert_equal(items[8]);
    EXPECT_EQ(&*c, &items[8]);
    Tree::const_iterator back = c;
    EXPECT_EQ((++c)->key, 5);
    EXPECT_EQ((++c)->key, 6);
    EXPECT_EQ((--back)->key, 3);
    EXPECT_EQ((--back)->key, 2);
    EXPECT_TRUE(t.check());
}

template <class Tree>
void random_operations_agree_with_the_model() {
    const Config configs[] = {
        {1, 40, 6, 3000},         // a few keys, many records of each
        {2, 300, 40, 2000},       // runs of a few records
        {3, 300, 1000000, 2000},  // keys mostly unique
        {4, 3000, 500, 300},      // a deeper tree
    };
    for (const Config& c : configs) {
        ModelTree<Tree> m(c);
        std::size_t largest = 0;
        for (int i = 0; i < c.steps; ++i) {
            const std::string problem = m.step();
            ASSERT_EQ(problem, "") << "seed " << c.seed << ", step " << i;
            largest = std::max(largest, m.size());
        }
        EXPECT_GT(largest, static_cast<std::size_t>(c.records) / 3) << "seed " << c.seed << ": the tree stayed small";
    }
}

TEST(TreeCxxModel, RandomOperationsAgreeWithTheModel) { random_operations_agree_with_the_model<Tree>(); }
TEST(TreeCxxModel, RandomOperationsAgreeWithTheModelWithTiesByAddress) {
    random_operations_agree_with_the_model<AddressTree>();
}

}  // namespace
