// Taking single records out: the record at a position just made, or the
// first or last record.  Get hands the record back; Del asks the Free
// callback, whose answer removes the record, keeps it, or puts a substitute
// carrying its link block in its place.
#include "ops/position.hpp"

namespace avl {

namespace {

// Unlinks the record whose links are saved (the caller may have released
// it already) and repairs the path back to the root.
void unlink_at(AVL_Handle* h, Links L, Entry* e, LinkCopy& links) noexcept {
    retrace(L, h->Stack, e, stack_last(h), unlink_path(L, e, stack_last(h), links));
    h->Root = h->Stack->Node;
}

}  // namespace

void* get_path(AVL_Handle* h, Entry* e) noexcept {
    const Node record = e->Node;
    if (record == nullptr) return nullptr;
    const Links L(h);
    LinkCopy links = L.save(record);
    unlink_at(h, L, e, links);
    return record;
}

void del_path(AVL_Handle* h, Entry* e, void* key, void* data) noexcept {
    const Node record = e->Node;
    if (record == nullptr) return;
    const Links L(h);
    LinkCopy links = L.save(record);  // before Free, which may release the record
    e->Node = h->Virtuals->Free(record, key, data);
    if (e->Node == record) return;
    if (e->Node == nullptr) {
        unlink_at(h, L, e, links);
    } else {
        retrace(L, h->Stack, e, stack_last(h), 0);
        h->Root = h->Stack->Node;
    }
}

void* get_extreme(AVL_Handle* h, Side toward) noexcept {
    int change = 0;
    return unlink_extreme(Links(h), toward, h->Stack, stack_last(h), h->Root, change);
}

void del_extreme(AVL_Handle* h, Side toward, void* data) noexcept {
    if (h->Root == nullptr) return;
    const Links L(h);
    Entry* const base = h->Stack;
    Entry* e = descend_extreme(L, toward, base, stack_last(h), h->Root);
    const Node record = e->Node;
    const Node child = L.child(record, opposite(toward));  // before Free
    e->Node = h->Virtuals->Free(record, nullptr, data);
    if (e->Node == record) return;
    int change = 0;
    if (e->Node == nullptr) {
        e->Node = child;
        change = -1;
    }
    climb_from_extreme(L, toward, base, e, change);
    h->Root = base->Node;
}

}  // namespace avl

using avl::Side;

extern "C" {

AVL_API void* AVL_CALL AVL_GetPfad(AVL_Handle* tree, AVL_StackEntry* position) { return avl::get_path(tree, position); }
AVL_API void AVL_CALL AVL_DelPfad(AVL_Handle* tree, AVL_StackEntry* position, void* key, void* data) {
    avl::del_path(tree, position, key, data);
}
AVL_API void* AVL_CALL AVL_GetMin(AVL_Handle* tree) { return avl::get_extreme(tree, Side::Left); }
AVL_API void* AVL_CALL AVL_GetMax(AVL_Handle* tree) { return avl::get_extreme(tree, Side::Right); }
AVL_API void AVL_CALL AVL_DelMin(AVL_Handle* tree, void* data) { avl::del_extreme(tree, Side::Left, data); }
AVL_API void AVL_CALL AVL_DelMax(AVL_Handle* tree, void* data) { avl::del_extreme(tree, Side::Right, data); }

}  // extern "C"
