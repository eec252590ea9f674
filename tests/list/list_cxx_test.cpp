// avlpath::list as a C++17 program uses it: its types, records passed to and
// from the LIST_ functions, and random operation sequences against a
// std::list model with every link no operation may touch guarded.
#include <gtest/gtest.h>

#include <avlpath/list.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr char kTag = 0x5A;

struct Item {
    char tag = kTag;  // before the links, so they sit at an offset other than 0
    avlpath::list_links links;
    int key = 0;
};
using List = avlpath::list<Item, &Item::links>;

static_assert(std::is_same_v<std::iterator_traits<List::iterator>::iterator_category, std::bidirectional_iterator_tag>);
static_assert(std::is_same_v<decltype(*std::declval<List::const_iterator>()), const Item&>);
static_assert(std::is_convertible_v<List::iterator, List::const_iterator>);
static_assert(!std::is_convertible_v<List::const_iterator, List::iterator>);
static_assert(!std::is_copy_constructible_v<List> && !std::is_copy_assignable_v<List>);
static_assert(std::is_nothrow_move_constructible_v<List> && std::is_nothrow_move_assignable_v<List>);
static_assert(noexcept(std::declval<List&>().insert(std::declval<List::const_iterator>(), std::declval<Item&>())));
static_assert(noexcept(std::declval<List&>().splice_back(std::declval<List&>())));
static_assert(noexcept(std::declval<List&>().adopt(std::declval<LIST_Body&>())));
// The C list's link block: towards the head at o, towards the tail a pointer on.
static_assert(sizeof(avlpath::list_links) == 2 * sizeof(void*));
static_assert(offsetof(avlpath::list_links, towards_tail) == sizeof(void*));

// A handle the LIST_ functions link Items with.
struct CList {
    CList() : h(LIST_KonstruktorHandle(offsetof(Item, links), nullptr)) {}
    ~CList() { LIST_Destruktor(h); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    LIST_Handle* h;
};

std::vector<int> keys(const List& l) {
    std::vector<int> k;
    for (const Item& i : l) k.push_back(i.key);
    return k;
}

std::vector<int> c_keys(LIST_Handle* h) {
    std::vector<int> k;
    for (void* r = LIST_WalkSucc(h, nullptr); r != nullptr; r = LIST_WalkSucc(h, r)) k.push_back(static_cast<Item*>(r)->key);
    return k;
}

TEST(ListCxx, AdoptsTheRecordsOfTheCFunctionsAndReleasesThemBack) {
    Item items[5];
    for (int k = 0; k < 5; ++k) items[k].key = k;
    CList c;
    LIST_InsertTail(c.h, &items[1]);
    LIST_InsertTail(c.h, &items[2]);
    LIST_InsertHead(c.h, &items[0]);

    List l;
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(l.begin(), l.end());
    EXPECT_EQ(l.rbegin(), l.rend());
    l.push_back(items[4]);
    l.adopt(c.h->Body);  // after the list's own records; the body is emptied
    EXPECT_EQ(keys(l), (std::vector<int>{4, 0, 1, 2}));
    EXPECT_EQ(l.size(), 4u);
    EXPECT_EQ(c.h->Body.Head, nullptr);
    EXPECT_EQ(c.h->Body.Tail, nullptr);
    EXPECT_EQ(c.h->Body.Count, 0u);

    l.splice_back(l);  // into itself: nothing changes
    EXPECT_EQ(keys(l), (std::vector<int>{4, 0, 1, 2}));
    l.insert(l.iterator_to(items[2]), items[3]);
    l.pop_front();
    c.h->Body = l.release();
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(l.size(), 0u);
    EXPECT_EQ(c_keys(c.h), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(c.h->Body.Count, 4u);
    EXPECT_EQ(LIST_TestNodefromTail(c.h, &items[0]), 1);
    EXPECT_EQ(LIST_GetTail(c.h), &items[2]);

    l.adopt(c.h->Body);
    EXPECT_EQ(keys(l), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(&l.back(), &items[3]);
    for (const Item& i : items) EXPECT_EQ(i.tag, kTag);
}

// A list and a std::list model that every operation is applied to, with a
// LIST_Handle on the same records for the operations that pass them to the
// C functions and back.  Before each step the links no operation may touch
// (the ends' outer links, both links of a record in no list) hold a guard
// that addresses nothing; after it, every link that is not between two
// neighbours must be as it was before the step.
class ModelList {
public:
    ModelList(std::uint32_t seed, int records) : items_(static_cast<std::size_t>(records)), rng_(seed) {
        for (std::size_t k = 0; k < items_.size(); ++k) items_[k].key = static_cast<int>(k);
        std::memset(&guard_, 0xC3, sizeof guard_);
    }

    // One random operation; empty when the list agrees with the model after
    // it, else what went wrong (the operation named).
    std::string step() {
        guard();
        switch (rng_() % 13) {
        case 0: case 1: {
            Item* const r = random_free();
            if (r == nullptr) return check("no free record");
            const bool front = rng_() % 2 == 0;
            if (front) {
                list_.push_front(*r);
                model_.push_front(r);
            } else {
                list_.push_back(*r);
                model_.push_back(r);
            }
            return check(front ? "push_front" : "push_back");
        }
        case 2: {
            if (model_.empty()) return check("nothing to pop");
            const bool front = rng_() % 2 == 0;
            if (front) {
                list_.pop_front();
                model_.pop_front();
            } else {
                list_.pop_back();
                model_.pop_back();
            }
            return check(front ? "pop_front" : "pop_back");
        }
        case 3: case 4: {
            Item* const r = random_free();
            if (r == nullptr) return check("no free record");
            const auto [place, before] = random_place();
            const List::iterator it = list_.insert(before, *r);
            model_.insert(place, r);
            return &*it == r ? check("insert") : "insert returned another record";
        }
        case 5: case 6: {
            if (model_.empty()) return check("nothing to erase");
            auto [place, at] = random_place();
            if (place == model_.end()) {
                --place;
                --at;
            }
            const List::iterator next = list_.erase(at);
            place = model_.erase(place);
            if (next != (place == model_.end() ? list_.end() : list_.iterator_to(**place)))
                return "erase returned another iterator";
            return check("erase");
        }
        case 7: {
            // Every record of one key parity erased while walking on from
            // what each erase returns, each erase guarded and checked.
            const int parity = static_cast<int>(rng_() % 2);
            for (List::iterator it = list_.begin(); it != list_.end();) {
                if (it->key % 2 != parity) {
                    ++it;
                    continue;
                }
                guard();
                const List::iterator next = std::next(it);
                model_.remove(&*it);
                if (list_.erase(it) != next) return "erase while walking returned another iterator";
                it = next;
                if (std::string problem = check("erase while walking"); !problem.empty()) return problem;
            }
            return check("erase while walking");
        }
        case 8: {
            // Another list of up to four free records, spliced in and left
            // empty.
            List other;
            for (Item* r : some_free()) other.push_back(*r);
            for (Item& r : other) model_.push_back(&r);
            list_.splice_back(other);
            return other.empty() && other.size() == 0 ? check("splice_back") : "the spliced list is not empty";
        }
        case 9: {
            // A C list of up to four free records, adopted after the tail.
            for (Item* r : some_free()) {
                LIST_InsertTail(c_.h, r);
                model_.push_back(r);
            }
            list_.adopt(c_.h->Body);
            return c_.h->Body.Head == nullptr && c_.h->Body.Count == 0 ? check("adopt") : "the adopted body is not empty";
        }
        case 10: {
            // The records released to the C functions, which see the same
            // order and change it, then adopted back.
            c_.h->Body = list_.release();
            if (!list_.empty() || list_.size() != 0) return "release left records in the list";
            if (c_keys(c_.h) != model_keys()) return "the C walk sees another order";
            if (Item* const r = random_free(); r != nullptr && rng_() % 2 == 0) {
                LIST_InsertHead(c_.h, r);
                model_.push_front(r);
            } else if (!model_.empty()) {
                const auto place = std::next(model_.begin(), static_cast<long>(rng_() % model_.size()));
                LIST_DelNode(c_.h, *place);
                model_.erase(place);
            }
            list_.adopt(c_.h->Body);
            return check("release, a C operation, adopt");
        }
        case 11: {
            List moved(std::move(list_));
            if (!list_.empty()) return "a moved-from list is not empty";
            list_ = std::move(moved);
            return check("move");
        }
        default:
            if (rng_() % 4 != 0) return check("nothing");
            list_.clear();
            model_.clear();
            return check("clear");
        }
    }

private:
    struct Saved {
        void* towards_head;
        void* towards_tail;
    };

    bool member(const Item* r) const { return std::find(model_.begin(), model_.end(), r) != model_.end(); }

    Item* random_free() {
        std::vector<Item*> free;
        for (Item& r : items_)
            if (!member(&r)) free.push_back(&r);
        return free.empty() ? nullptr : free[rng_() % free.size()];
    }

    std::vector<Item*> some_free() {
        std::vector<Item*> picked;
        for (unsigned n = rng_() % 5; n > 0; --n)
            if (Item* r = random_free(); r != nullptr && std::find(picked.begin(), picked.end(), r) == picked.end())
                picked.push_back(r);
        return picked;
    }

    // A place in the model, end included, and the list's iterator there.
    std::pair<std::list<Item*>::iterator, List::iterator> random_place() {
        const auto place = std::next(model_.begin(), static_cast<long>(rng_() % (model_.size() + 1)));
        return {place, place == model_.end() ? list_.end() : list_.iterator_to(**place)};
    }

    std::vector<int> model_keys() const {
        std::vector<int> k;
        for (const Item* r : model_) k.push_back(r->key);
        return k;
    }

    void guard() {
        for (Item& r : items_)
            if (!member(&r)) r.links = {guard_, guard_};
        if (!model_.empty()) {
            model_.front()->links.towards_head = guard_;
            model_.back()->links.towards_tail = guard_;
        }
        before_.clear();
        for (const Item& r : items_) before_.push_back({r.links.towards_head, r.links.towards_tail});
    }

    std::string check(const std::string& done) const {
        const std::vector<int> want = model_keys();
        if (list_.size() != want.size() || list_.empty() != want.empty())
            return done + ": size " + std::to_string(list_.size()) + ", not " + std::to_string(want.size());
        if (keys(list_) != want) return done + ": iterating gives another order";
        std::vector<int> backward;
        for (auto it = list_.crbegin(); it != list_.crend() && backward.size() <= want.size(); ++it) backward.push_back(it->key);
        if (!std::equal(backward.begin(), backward.end(), want.rbegin(), want.rend()))
            return done + ": reverse iterating gives another order";
        if (!model_.empty() && (&list_.front() != model_.front() || &list_.back() != model_.back()))
            return done + ": front or back is another record";
        const long last = static_cast<long>(model_.size()) - 1;
        for (std::size_t k = 0; k < items_.size(); ++k) {
            const Item& r = items_[k];
            const auto at = std::find(model_.begin(), model_.end(), &r);
            const long pos = at == model_.end() ? -1 : std::distance(model_.begin(), at);  // -1: in no list
            const bool outer_head = pos <= 0, outer_tail = pos < 0 || pos == last;
            if ((outer_head && r.links.towards_head != before_[k].towards_head) ||
                (outer_tail && r.links.towards_tail != before_[k].towards_tail))
                return done + ": record " + std::to_string(k) + ": a link outside the list was written";
            if (r.tag != kTag || r.key != static_cast<int>(k)) return done + ": record " + std::to_string(k) + " changed";
        }
        return {};
    }

    List list_;
    CList c_;
    std::list<Item*> model_;
    std::vector<Item> items_;
    std::vector<Saved> before_;
    void* guard_;
    std::mt19937 rng_;
};

TEST(ListCxxModel, RandomOperationsAgreeWithStdList) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        ModelList m(seed, 40);
        for (int i = 0; i < 3000; ++i) {
            const std::string problem = m.step();
            ASSERT_EQ(problem, "") << "seed " << seed << ", step " << i;
        }
    }
}

}  // namespace
