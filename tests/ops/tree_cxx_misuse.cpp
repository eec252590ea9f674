// Must not compile: with THROWING_KEY_OF a KeyOf that may throw, with
// WRONG_HOOK a hook that is not a links member, with FOREIGN_HOOK the links
// of a class that is not T nor a base of it, with WRONG_COUNTS record
// counts in a plain std::size_t, with THREE_WAY a Compare returning int, with
// IS_LINKED is_linked outside checked mode, else a Compare that cannot order
// two keys (and in C++14, nothing at all).
#include <avlpath/tree.hpp>

struct Item {
    avlpath::links hook;
    int key;
    std::size_t count;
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
