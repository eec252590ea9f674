// Positioning by structure: paths to the root, to the first or last record,
// and to the in-order neighbour of a key's place.  A position is the top
// entry of a path recorded from the base entry; every entry below it names
// the side its path takes, and a position at a record holds Direction 0.
#include "ops/position.hpp"

namespace avl {

Entry* make_root(AVL_Handle* h) noexcept {
    *h->Stack = Entry{h->Root, kPathEnd};
    return h->Stack;
}

Entry* make_extreme(AVL_Handle* h, Side toward) noexcept {
    const Links L(h);
    h->Stack->Node = h->Root;
    if (h->Root == nullptr) {
        h->Stack->Direction = kPathEnd;
        return h->Stack;
    }
    return record_extreme(L, toward, h->Stack, stack_last(h));
}

Entry* make_neighbour(AVL_Handle* h, void* key, Side toward, bool need_equal) noexcept {
    const Links L(h);
    Entry* const base = h->Stack;
    Entry* const last = stack_last(h);
    base->Node = h->Root;
    if (base->Node == nullptr) {
        base->Direction = kPathEnd;
        return base;
    }
    const KeyOrder order(h);
    // The nearest entry so far whose record lies on side toward of the key.
    Entry* candidate = nullptr;
    bool equal = false;
    for (Entry* e = base; e != last;) {
        const int side = order(e->Node, key);
        if (side == 0) {
            // The neighbour of the equal record: the extreme of its subtree
            // on side toward, if it has one.
            equal = true;
            e->Direction = sign(toward);
            e[1].Node = L.child(e->Node, toward);
            if (e[1].Node == nullptr) break;
            return record_extreme(L, opposite(toward), e + 1, last);
        }
        e->Direction = side;
        if (side == -sign(toward)) candidate = e;
        e[1].Node = L.child(e->Node, side_of(side));
        ++e;
        if (e->Node == nullptr) break;
    }
    if (candidate != nullptr && (equal || !need_equal)) {
        candidate->Direction = kPathEnd;
        return candidate;
    }
    base->Node = nullptr;
    return base;
}

}  // namespace avl

using avl::Side;

extern "C" {

AVL_API AVL_StackEntry* AVL_CALL AVL_MakeRoot(AVL_Handle* tree) { return avl::make_root(tree); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeMin(AVL_Handle* tree) { return avl::make_extreme(tree, Side::Left); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeMax(AVL_Handle* tree) { return avl::make_extreme(tree, Side::Right); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakePred(AVL_Handle* tree, void* key) { return avl::make_neighbour(tree, key, Side::Left, false); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeSucc(AVL_Handle* tree, void* key) { return avl::make_neighbour(tree, key, Side::Right, false); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakePredKey(AVL_Handle* tree, void* key) { return avl::make_neighbour(tree, key, Side::Left, true); }
AVL_API AVL_StackEntry* AVL_CALL AVL_MakeSuccKey(AVL_Handle* tree, void* key) { return avl::make_neighbour(tree, key, Side::Right, true); }

}  // extern "C"
