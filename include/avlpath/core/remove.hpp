// Taking single records out: the record at a position just made, or the
// first or last record.  The take forms hand the record back; the free forms
// ask a callable, whose answer removes the record (null), keeps it (the
// record itself), or puts a substitute carrying its link block in its place.
#ifndef AVLPATH_CORE_REMOVE_HPP
#define AVLPATH_CORE_REMOVE_HPP

#include "avlpath/core/balance.hpp"
#include "avlpath/core/tree.hpp"

namespace avlpath::core {

// Unlinks the record whose links are saved (the caller may have released
// it already) and repairs the path back to the root.
template <class T>
void unlink_at(const T& t, Entry* e, LinkCopy& links) noexcept {
    unlink_path(t.links, t.base, e, t.last, links);
    *t.root = t.base->Node;
}

// Takes the record at position e out of the tree and returns it (null at
// an empty place).
// An invertible summary is kept by deltas: the record is still readable.
template <class T>
Node take_at(const T& t, Entry* e) noexcept {
    const Node record = e->Node;
    if (record == nullptr) return nullptr;
    LinkCopy links = t.links.save(record);
    if constexpr (decltype(t.links)::invertible) {
        unlink_path(Deltas(t.links), t.base, e, t.last, links);
        *t.root = t.base->Node;
    } else {
        unlink_at(t, e, links);
    }
    return record;
}

// As take_at, for a record that the descent to e has already taken from
// each record above it by deltas (a count, whose part is the same for every
// record, so that it could be taken before the record was found): the
// record is unlinked within e's subtree, whose height change the retrace
// then carries up, with nothing more to take above.  A record that cannot
// be unlinked (a damaged shape, left as it is) gives the counts back and
// null.
template <class T>
Node take_found(const T& t, Entry* e) noexcept {
    const Node record = e->Node;
    LinkCopy links = t.links.save(record);
    const Deltas L(t.links);
    const int change = unlink_path(L, e, e, t.last, links);
    if (e->Node == record) {
        gain_along(t.links, t.base, e, record);
        return nullptr;
    }
    retrace(L, t.base, e, t.last, change);
    *t.root = t.base->Node;
    return record;
}

// The record at position e leaves the tree as free(record) decides.
template <class T, class Free>
void free_at(const T& t, Entry* e, Free&& free) noexcept {
    const Node record = e->Node;
    if (record == nullptr) return;
    LinkCopy links = t.links.save(record);  // before free, which may release the record
    e->Node = free(record);
    if (e->Node == record) return;
    if (e->Node == nullptr) {
        unlink_at(t, e, links);
    } else {
        t.links.refresh(e->Node);
        retrace(t.links, t.base, e, t.last, 0);
        *t.root = t.base->Node;
    }
}

template <class T>
Node take_extreme(const T& t, Side toward) noexcept {
    int change = 0;
    return unlink_extreme(t.links, toward, t.base, t.last, *t.root, change);
}

template <class T, class Free>
void free_extreme(const T& t, Side toward, Free&& free) noexcept {
    if (*t.root == nullptr) return;
    const auto L = t.links;
    t.base->Node = *t.root;
    Entry* e = descend_extreme(L, toward, t.base, t.last);
    const Node record = e->Node;
    const Node child = L.child(record, opposite(toward));  // before free
    e->Node = free(record);
    if (e->Node == record) return;
    int change = 0;
    if (e->Node == nullptr) {
        e->Node = child;
        change = -1;
    } else {
        L.refresh(e->Node);
    }
    climb_from_extreme(L, toward, t.base, e, change);
    *t.root = t.base->Node;
}

}  // namespace avlpath::core

#endif
