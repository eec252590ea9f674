// Must not compile: with THROWING_KEY_OF a KeyOf that may throw, with
// WRONG_HOOK a hook that is not a links member, with FOREIGN_HOOK the links
// of a class that is not T nor a base of it, with WRONG_COUNTS record
// counts in a plain std::size_t, with THREE_WAY a Compare returning int, with
// IS_LINKED is_linked outside checked mode, with OVERLAPS, NTH and
// SUMMARY_OF a stock summary's query on a tree without that summary, else a
// Compare that cannot order two keys (and in C++14, nothing at all).
#include <avlpath/tree.hpp>

struct Item {
    avlpath::links hook;
    int key;
    std::size_t count;
    int high;
};

#if defined(WRONG_HOOK)
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
avlpath::tree<Item, &Item::key, KeyOf> wrong;
#elif defined(FOREIGN_HOOK)
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
struct Other {
    avlpath::links hook;
};
avlpath::tree<Item, &Other::hook, KeyOf> wrong;
#elif defined(WRONG_COUNTS)
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, avlpath::summary<&Item::count, avlpath::subtree_size>> wrong;
#elif defined(THREE_WAY)
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
struct ThreeWay {
    int operator()(int a, int b) const noexcept { return a < b ? -1 : a > b; }
};
avlpath::tree<Item, &Item::hook, KeyOf, ThreeWay> wrong;
#elif defined(IS_LINKED)
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
bool wrong(const Item& r) { return avlpath::tree<Item, &Item::hook, KeyOf>::is_linked(r); }
#elif defined(OVERLAPS) || defined(NTH) || defined(SUMMARY_OF)
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
struct HighOf {
    int operator()(const Item& r) const noexcept { return r.high; }
};
using Plain = avlpath::tree<Item, &Item::hook, KeyOf>;
using Intervals =
    avlpath::tree<Item, &Item::hook, KeyOf, std::less<>, avlpath::summary<&Item::high, avlpath::interval_max<HighOf>>>;
#if defined(OVERLAPS)
int wrong(Plain& t) {
    int n = 0;
    for (Item& r : t.overlaps(1, 2)) n += r.key;
    return n;
}
#elif defined(NTH)
Item& wrong(Intervals& t) { return *t.nth(1); }
#else
bool wrong(const Plain& t) { return t.summary_of(avlpath::less(3)).has_value(); }
#endif
#elif defined(THROWING_KEY_OF)
struct KeyOf {
    int operator()(const Item& r) const { return r.key; }
};
avlpath::tree<Item, &Item::hook, KeyOf> wrong;
#else
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
struct Unordered {};
avlpath::tree<Item, &Item::hook, KeyOf, Unordered> wrong;
#endif
