// Must not compile: the hook is a member of another type than list_links.
#include <avlpath/list.hpp>

struct Item {
    avlpath::list_links links;
    int key;
};

avlpath::list<Item, &Item::key> wrong;
