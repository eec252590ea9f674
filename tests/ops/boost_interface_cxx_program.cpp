// A program written against Boost.Intrusive's avl_multiset: only the
// declarations in the #if differ between the two builds.  Built against
// avlpath in C++17 and C++20 (where <=> stands for the orderings), and
// against Boost.Intrusive itself (AGAINST_BOOST) where its headers are
// found, to show that the rest is Boost's interface.  Exits nonzero on the
// first check that fails.
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

struct key_of;

#if defined(AGAINST_BOOST)
#include <boost/intrusive/avl_set.hpp>
using base_hook = boost::intrusive::avl_set_base_hook<>;
#else
#include <avlpath/tree.hpp>
using base_hook = avlpath::base_hook<>;
#endif

struct item : base_hook {
    explicit item(std::string k) : key(std::move(k)) {}
    std::string key;
    // Boost compares trees by their values.
    friend bool operator==(const item& a, const item& b) { return a.key == b.key; }
    friend bool operator<(const item& a, const item& b) { return a.key < b.key; }
};

struct key_of {
    using type = std::string;
    const std::string& operator()(const item& r) const noexcept { return r.key; }
};

#if defined(AGAINST_BOOST)
using set = boost::intrusive::avl_multiset<item, boost::intrusive::key_of_value<key_of>,
                                           boost::intrusive::compare<std::less<std::string>>>;
#else
using set = avlpath::tree<item, &avlpath::base_hook<>::hook, key_of>;
#endif

static int failures = 0;
#define CHECK(cond)                                                         \
    do {                                                                    \
        if (!(cond)) {                                                      \
            std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

static std::string keys(const set& s) {
    std::string out;
    for (set::const_iterator it = s.cbegin(); it != s.cend(); ++it) out += it->key;
    return out;
}

int main() {
    std::vector<item> items;
    for (const char* k : {"d", "b", "a", "c", "b", "e"}) items.emplace_back(k);
    set s;
    s.insert(items.begin(), items.end());
    CHECK(keys(s) == "abbcde");
    CHECK(s.size() == 6 && !s.empty());

    // String literals for std::string keys.
    CHECK(s.find("c") != s.end() && s.find("c")->key == "c");
    CHECK(s.find("z") == s.end());
    CHECK(s.count("b") == 2);

    // The const lookups and the const and reverse iterators.
    const set& cs = s;
    set::const_iterator lb = cs.lower_bound("b");
    set::const_iterator ub = cs.upper_bound("b");
    CHECK(lb->key == "b" && ub->key == "c");
    std::pair<set::const_iterator, set::const_iterator> eq = cs.equal_range("b");
    CHECK(std::distance(eq.first, eq.second) == 2);
    set::const_reverse_iterator last = cs.crbegin();
    CHECK(last->key == "e" && std::distance(cs.crbegin(), cs.crend()) == 6);
    CHECK(cs.rbegin().base() == cs.end());
    CHECK(std::next(cs.rbegin()).base()->key == "e");

    // The orders.
    const std::string a = "a", b = "b";
    CHECK(s.key_comp()(a, b) && !s.key_comp()(b, a));
    CHECK(s.value_comp()(items[2], items[0]));

    // Comparison between trees, and swap.
    std::vector<item> more;
    for (const char* k : {"a", "b", "b", "c", "d", "e"}) more.emplace_back(k);
    set t;
    t.insert(more.begin(), more.end());
    CHECK(s == t && !(s != t) && !(s < t) && s <= t && s >= t);
    t.erase(t.find("e"));
    CHECK(s != t && t < s && s > t);
    s.swap(t);
    CHECK(keys(s) == "abbcd" && keys(t) == "abbcde");
    swap(s, t);
    CHECK(keys(s) == "abbcde" && keys(t) == "abbcd");
    t.clear();

    // Erasing by key, by position and by range.
    CHECK(s.erase("b") == 2);
    CHECK(keys(s) == "acde");
    set::iterator next = s.erase(s.begin());
    CHECK(next->key == "c" && keys(s) == "cde");
    next = s.erase(s.iterator_to(items[0]), s.end());  // "d" to the end
    CHECK(next == s.end() && keys(s) == "c");

    // clone_from: the records disposed of are the clones.
    int disposed = 0;
    s.clear();
    s.insert(items.begin(), items.end());
    set copy;
    copy.clone_from(
        s, [](const item& r) { return new item(r.key); },
        [&](item* r) {
            ++disposed;
            delete r;
        });
    CHECK(keys(copy) == "abbcde" && copy == s && disposed == 0);
    CHECK(copy.erase_and_dispose("b", [&](item* r) {
        ++disposed;
        delete r;
    }) == 2);
    copy.clear_and_dispose([&](item* r) {
        ++disposed;
        delete r;
    });
    CHECK(disposed == 6 && copy.empty());
    s.clear();
    return failures == 0 ? 0 : 1;
}
