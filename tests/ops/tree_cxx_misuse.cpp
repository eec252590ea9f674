// Must not compile: with THROWING_KEY_OF a KeyOf that may throw, with
// WRONG_HOOK a hook that is not a links member, else a Compare that cannot
// order two keys.
#include <avlpath/tree.hpp>

struct Item {
    avlpath::links hook;
    int key;
};

#if defined(WRONG_HOOK)
struct KeyOf {
    int operator()(const Item& r) const noexcept { return r.key; }
};
avlpath::tree<Item, &Item::key, KeyOf> wrong;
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
