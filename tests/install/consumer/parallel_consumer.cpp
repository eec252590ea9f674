// A C++17 program on the installed parallel.hpp and oneTBB: two trees
// united on all threads, and a third built from records in any order.
#include <cstdio>
#include <execution>
#include <vector>

#include <avlpath/parallel.hpp>

struct Item {
    avlpath::links hook;
    int key;
};
struct key_of {
    int operator()(const Item& r) const noexcept { return r.key; }
};
using items = avlpath::tree<Item, &Item::hook, key_of>;

int main() {
    std::vector<Item> records(100000);
    std::vector<Item*> a, b;
    for (int i = 0; i < 100000; ++i) {
        records[static_cast<std::size_t>(i)].key = (i * 7919) % 100000;
        (i % 2 ? a : b).push_back(&records[static_cast<std::size_t>(i)]);
    }
    items first = avlpath::build<items>(std::execution::par, a.begin(), a.end());
    items second = avlpath::build<items>(std::execution::par, b.begin(), b.end());
    avlpath::merge(std::execution::par, first, std::move(second));
    std::printf("%zu records, first %d, last %d, %s\n", first.size(), first.begin()->key, first.rbegin()->key,
                first.check() ? "balanced" : "broken");
}
