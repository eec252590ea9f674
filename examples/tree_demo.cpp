// A small tour of avlpath from C++: orders kept in the caller's own records,
// found by price, cut out by range, handed to the C functions and back.  The
// tree never allocates, copies or frees a record.
#include <avlpath/tree.h>

#include <avlpath/tree.hpp>
#include <cstddef>
#include <cstdio>
#include <vector>

struct order {
    avlpath::links hook;  // the tree's link block, in the C layout
    int price;
    int quantity;
};

struct by_price {
    int operator()(const order& o) const noexcept { return o.price; }
};

using book = avlpath::tree<order, &order::hook, by_price>;

// The same order for the C functions: negative when the key comes first.
static int32_t AVL_CALL compare_price(void* field, void* key) {
    const int have = *static_cast<const int*>(field), want = *static_cast<const int*>(key);
    return (want > have) - (want < have);
}

static void show(const char* title, const book& b) {
    std::printf("%-22s", title);
    for (const order& o : b) std::printf(" %d@%d", o.quantity, o.price);
    std::printf("\n");
}

int main() {
    std::vector<order> orders;
    for (int price : {105, 98, 101, 99, 103, 100, 101, 97, 104, 102}) orders.push_back({{}, price, price % 7 + 1});

    book b;
    for (order& o : orders) b.insert_equal(o);
    std::printf("%zu orders, height %d, sound %d\n", b.size(), b.height(), b.check());
    show("by price:", b);
    std::printf("first at 101 or more: %d; orders at 101: %zu; highest: %d\n", b.lower_bound(101)->price,
                b.count(101), b.rbegin()->price);

    // The orders from 99 to 102 leave as a tree of their own.
    book middle = b.cut(avlpath::between(99, 102));
    show("cut 99..102:", middle);
    show("left behind:", b);

    // The cut goes to a C handle over the same records and comes back.
    AVL_VirtualTable lend = {AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_Ret};
    AVL_Handle* h = AVL_Konstruktor(offsetof(order, hook), &lend, offsetof(order, price), compare_price, nullptr);
    if (h == nullptr) return 1;
    h->Root = middle.release();
    int price = 100;
    const auto* at_100 = static_cast<const order*>(AVL_SearchKey(h, &price));
    std::printf("C functions: %u orders, the one at 100 for %d\n", static_cast<unsigned>(AVL_CountNode(h)),
                at_100 ? at_100->quantity : 0);
    middle = book::adopt(static_cast<order*>(AVL_GetTree(h)));
    AVL_Destruktor(h);

    // Joined back: every price of the cut lies between the two rests.
    book high = b.cut(avlpath::greater(102));
    b.join_after(std::move(middle));
    b.join_after(std::move(high));
    show("joined again:", b);

    b.erase_and_dispose(avlpath::greater(103), [](order* o) { std::printf("dropped %d@%d\n", o->quantity, o->price); });
    show("after dropping > 103:", b);
    return b.check() ? 0 : 1;
}
