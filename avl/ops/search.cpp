// Read-only searches: one descent from the root, one comparison per level,
// writing nothing (so a position held on the path stack survives them).
// Each descent is bounded by the deepest path a handle's stack can hold, so
// a damaged shape (a cycle) cannot keep it going.
#include "core/path.hpp"

namespace avl {

namespace {

// The last record on side toward (Left: the minimum) of the subtree at n.
Node extreme_below(Links L, Node n, Side toward) noexcept {
    for (int level = 0; level < kHandleDepth; ++level) {
        const Node next = L.child(n, toward);
        if (next == nullptr) break;
        n = next;
    }
    return n;
}

}  // namespace

void* search_key(AVL_Handle* h, void* key) noexcept {
    const Links L(h);
    const KeyOrder order(h);
    Node n = h->Root;
    for (int level = 0; n != nullptr && level < kHandleDepth; ++level) {
        const Children below = L.children(n);
        below.prefetch();
        const int side = order(n, key);
        if (side == 0) return n;
        n = below.toward(side);
    }
    return nullptr;
}

void* search_extreme(AVL_Handle* h, Side toward) noexcept {
    return h->Root ? extreme_below(Links(h), h->Root, toward) : nullptr;
}

// The nearest record on side toward of the key (Right: greater), or with
// inclusive of the run of equal records, its first member on that side.
void* search_bound(AVL_Handle* h, void* key, Side toward, bool inclusive) noexcept {
    const Links L(h);
    const KeyOrder order(h);
    // An equal record steps towards the run's end on side toward, or, when it
    // counts, away from it to find the run's first member on that side.
    const int on_equal = inclusive ? -sign(toward) : sign(toward);
    Node candidate = nullptr;
    Node n = h->Root;
    for (int level = 0; n != nullptr && level < kHandleDepth; ++level) {
        const Children below = L.children(n);
        int side = order(n, key);
        if (side == 0) {
            if (inclusive) candidate = n;
            side = on_equal;
        } else if (side == -sign(toward)) {
            candidate = n;  // n lies on side toward of the key
        }
        n = below.toward(side);
    }
    return candidate;
}

// The in-order neighbour on side toward of the first equal record met, or
// without one (unless need_equal), the nearest record on that side of key.
void* search_neighbour(AVL_Handle* h, void* key, Side toward, bool need_equal) noexcept {
    const Links L(h);
    const KeyOrder order(h);
    Node candidate = nullptr;
    Node n = h->Root;
    for (int level = 0; n != nullptr && level < kHandleDepth; ++level) {
        const Children below = L.children(n);
        const int side = order(n, key);
        if (side == 0) {
            const Node inner = below.toward(sign(toward));
            return inner ? extreme_below(L, inner, opposite(toward)) : candidate;
        }
        if (side == -sign(toward)) candidate = n;
        n = below.toward(side);
    }
    return need_equal ? nullptr : candidate;
}

}  // namespace avl

using avl::Side;

extern "C" {

AVL_API void* AVL_CALL AVL_SearchKey(AVL_Handle* tree, void* key) { return avl::search_key(tree, key); }
AVL_API void* AVL_CALL AVL_SearchMin(AVL_Handle* tree) { return avl::search_extreme(tree, Side::Left); }
AVL_API void* AVL_CALL AVL_SearchMax(AVL_Handle* tree) { return avl::search_extreme(tree, Side::Right); }
AVL_API void* AVL_CALL AVL_SearchGreater(AVL_Handle* tree, void* key) { return avl::search_bound(tree, key, Side::Right, false); }
AVL_API void* AVL_CALL AVL_SearchGreaterEqual(AVL_Handle* tree, void* key) { return avl::search_bound(tree, key, Side::Right, true); }
AVL_API void* AVL_CALL AVL_SearchLess(AVL_Handle* tree, void* key) { return avl::search_bound(tree, key, Side::Left, false); }
AVL_API void* AVL_CALL AVL_SearchLessEqual(AVL_Handle* tree, void* key) { return avl::search_bound(tree, key, Side::Left, true); }
AVL_API void* AVL_CALL AVL_SearchPred(AVL_Handle* tree, void* key) { return avl::search_neighbour(tree, key, Side::Left, false); }
AVL_API void* AVL_CALL AVL_SearchPredKey(AVL_Handle* tree, void* key) { return avl::search_neighbour(tree, key, Side::Left, true); }
AVL_API void* AVL_CALL AVL_SearchSucc(AVL_Handle* tree, void* key) { return avl::search_neighbour(tree, key, Side::Right, false); }
AVL_API void* AVL_CALL AVL_SearchSuccKey(AVL_Handle* tree, void* key) { return avl::search_neighbour(tree, key, Side::Right, true); }

}  // extern "C"
