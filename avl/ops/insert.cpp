// The insertion family: one descent by key that records its way, then the
// record Malloc supplies is linked at the empty place and the path retraced
// for one level of growth.  The operations differ only in what an equal key
// does to the descent.
#include "balance/balance.hpp"

namespace avl {

enum class OnEqual {
    Beside,   // a duplicate becomes the equal record's neighbour
    After,    // a duplicate goes after every equal record
    Refuse,   // nothing is inserted; null
    Found,    // nothing is inserted; the equal record
    Replace,  // Realloc settles the equal record
    Take,     // the equal record leaves the tree
};

namespace {

// From the equal record's entry, records the way to its in-order neighbour:
// its predecessor when its right side is the taller, else its successor.
// The empty place next to that neighbour is where the duplicate goes.  Returns that place's entry, or null when the path would
// run past the stack.
Entry* way_to_neighbour(Links L, Entry* e, Entry* last) noexcept {
    const Side first = L.balance(e->Node) > 0 ? Side::Left : Side::Right;
    const Side then = opposite(first);
    Side go = first;
    for (;;) {
        if (e == last) return nullptr;
        e->Direction = sign(go);
        e[1].Node = L.child(e->Node, go);
        ++e;
        if (e->Node == nullptr) return e;
        go = then;
    }
}

void* settle_equal(AVL_Handle* h, Links L, Entry* e, void* key, void* data) noexcept {
    const Node found = e->Node;
    const Node kept = h->Virtuals->Realloc(found, key, data);
    if (kept == found || kept == nullptr) return kept;
    e->Node = kept;
    if (e == h->Stack)
        h->Root = kept;
    else
        reattach(L, e[-1], kept);
    return kept;
}

void* take_equal(AVL_Handle* h, Links L, Entry* e) noexcept {
    const Node found = e->Node;
    LinkCopy links = L.save(found);
    retrace(L, h->Stack, e, stack_last(h), unlink_path(L, e, stack_last(h), links));
    h->Root = h->Stack->Node;
    return found;
}

}  // namespace

void* insert(AVL_Handle* h, void* key, void* data, OnEqual policy) noexcept {
    const Links L(h);
    const KeyOrder order(h);
    Entry* const base = h->Stack;
    Entry* const last = stack_last(h);
    Entry* e = base;
    e->Node = h->Root;

    // Invariant: e->Node is the root of the subtree the key belongs in, and
    // the entries before e hold its path with the sides taken.
    while (e->Node != nullptr) {
        if (e == last) return nullptr;  // deeper than any tree: a damaged shape
        const Children below = L.children(e->Node);
        below.prefetch();
        int side = order(e->Node, key);
        if (side == 0) {
            if (policy == OnEqual::Beside) {
                e = way_to_neighbour(L, e, last);
                if (e == nullptr) return nullptr;
                break;
            }
            if (policy != OnEqual::After) {
                e->Direction = kPathEnd;
                switch (policy) {
                    case OnEqual::Refuse: return nullptr;
                    case OnEqual::Replace: return settle_equal(h, L, e, key, data);
                    case OnEqual::Take: return take_equal(h, L, e);
                    default: return e->Node;
                }
            }
            side = kGoRight;
        }
        e->Direction = side;
        e[1].Node = below.toward(side);
        ++e;
    }

    const Node record = h->Virtuals->Malloc(key, data);
    if (record == nullptr) return nullptr;
    e->Node = record;
    retrace(L, base, e, last, +1);
    h->Root = base->Node;
    return policy == OnEqual::Take ? nullptr : record;
}

}  // namespace avl

using avl::OnEqual;

extern "C" {

AVL_API void* AVL_CALL AVL_Insert(AVL_Handle* tree, void* key, void* data) { return avl::insert(tree, key, data, OnEqual::Beside); }
AVL_API void* AVL_CALL AVL_InsertStabil(AVL_Handle* tree, void* key, void* data) { return avl::insert(tree, key, data, OnEqual::After); }
AVL_API void* AVL_CALL AVL_InsertUnique(AVL_Handle* tree, void* key, void* data) { return avl::insert(tree, key, data, OnEqual::Refuse); }
AVL_API void* AVL_CALL AVL_InsertSearchKey(AVL_Handle* tree, void* key, void* data) { return avl::insert(tree, key, data, OnEqual::Found); }
AVL_API void* AVL_CALL AVL_InsertKey(AVL_Handle* tree, void* key, void* data) { return avl::insert(tree, key, data, OnEqual::Replace); }
AVL_API void* AVL_CALL AVL_InsertGetKey(AVL_Handle* tree, void* key, void* data) { return avl::insert(tree, key, data, OnEqual::Take); }

}  // extern "C"
