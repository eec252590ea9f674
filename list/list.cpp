// The list operations.  Each mirror pair is one core taking the end it works
// at.  What every operation keeps true: Head and Tail are both null or both
// records; Count - 1 steps towards the tail lead from Head to Tail; between
// two neighbours the links agree both ways.  The ends' outer links (the
// head's towards the head, the tail's towards the tail) are never read or
// written, so a record needs no cleared links to enter and its links stay as
// they were when it leaves.
#include <initializer_list>

#include "list/list_links.hpp"

namespace avl {

namespace {

void clear(LIST_Body& b) noexcept { b = LIST_Body{nullptr, nullptr, 0}; }

// Links r in as the record at end `at`.
void insert_at(LIST_Handle* h, Node r, End at) noexcept {
    if (r == nullptr) return;
    LIST_Body& b = h->Body;
    Node& end = end_of(b, at);
    if (end == nullptr) {
        b = LIST_Body{r, r, 1};
        return;
    }
    const ListLinks L(h);
    L.set_neighbour(end, at, r);
    L.set_neighbour(r, opposite(at), end);
    ++b.Count;
    end = r;
}

// Takes the record at end `at` out; its inner neighbour keeps its link to it.
Node take_at(LIST_Handle* h, End at) noexcept {
    LIST_Body& b = h->Body;
    Node& end = end_of(b, at);
    const Node taken = end;
    if (taken == nullptr) return nullptr;
    if (b.Head == b.Tail) {
        clear(b);
    } else {
        end = ListLinks(h).neighbour(taken, opposite(at));
        --b.Count;
    }
    return taken;
}

// Unlinks r and returns its neighbour towards end `toward`, null when r was
// at that end (or alone).
Node unlink(LIST_Handle* h, Node r, End toward) noexcept {
    if (r == nullptr) return nullptr;
    LIST_Body& b = h->Body;
    if (r == b.Head && r == b.Tail) {
        clear(b);
        return nullptr;
    }
    const ListLinks L(h);
    for (End at : {End::Head, End::Tail}) {
        if (Node& end = end_of(b, at); r == end) {
            end = L.neighbour(r, opposite(at));
            --b.Count;
            return at == toward ? nullptr : end;
        }
    }
    const Node towards_head = L.neighbour(r, End::Head);
    const Node towards_tail = L.neighbour(r, End::Tail);
    L.set_neighbour(towards_head, End::Tail, towards_tail);
    L.set_neighbour(towards_tail, End::Head, towards_head);
    --b.Count;
    return toward == End::Head ? towards_head : towards_tail;
}

void concat_tail(LIST_Handle* h, const LIST_Body* other) noexcept {
    LIST_Body& b = h->Body;
    if (b.Tail == nullptr) {
        b = *other;
        return;
    }
    if (other->Head == nullptr) return;
    const ListLinks L(h);
    L.set_neighbour(b.Tail, End::Tail, other->Head);
    L.set_neighbour(other->Head, End::Head, b.Tail);
    b.Tail = other->Tail;
    b.Count += other->Count;
}

// Walks from end `from` to the other one, which it reaches but reads no
// link of.
std::int32_t contains(LIST_Handle* h, Node r, End from) noexcept {
    LIST_Body& b = h->Body;
    Node c = end_of(b, from);
    if (c == nullptr) return 0;
    const ListLinks L(h);
    const End toward = opposite(from);
    const Node last = end_of(b, toward);
    for (;;) {
        if (c == r) return 1;
        if (c == last) return 0;
        c = L.neighbour(c, toward);
    }
}

// One step towards end `toward`; null starts at the other end.
Node step(LIST_Handle* h, Node r, End toward) noexcept {
    LIST_Body& b = h->Body;
    if (r == nullptr) return end_of(b, opposite(toward));
    if (r == end_of(b, toward)) return nullptr;
    return ListLinks(h).neighbour(r, toward);
}

}  // namespace

}  // namespace avl

using avl::End;

extern "C" {

AVL_API void AVL_CALL LIST_InsertHead(LIST_Handle* list, void* record) { avl::insert_at(list, record, End::Head); }
AVL_API void AVL_CALL LIST_InsertTail(LIST_Handle* list, void* record) { avl::insert_at(list, record, End::Tail); }
AVL_API void AVL_CALL LIST_ConcatTail(LIST_Handle* list, LIST_Body* body) { avl::concat_tail(list, body); }
AVL_API void* AVL_CALL LIST_GetHead(LIST_Handle* list) { return avl::take_at(list, End::Head); }
AVL_API void* AVL_CALL LIST_GetTail(LIST_Handle* list) { return avl::take_at(list, End::Tail); }
AVL_API void AVL_CALL LIST_DelNode(LIST_Handle* list, void* record) { avl::unlink(list, record, End::Tail); }
AVL_API void* AVL_CALL LIST_DelNodePrev(LIST_Handle* list, void* record) { return avl::unlink(list, record, End::Head); }
AVL_API void* AVL_CALL LIST_DelNodeSucc(LIST_Handle* list, void* record) { return avl::unlink(list, record, End::Tail); }
AVL_API std::int32_t AVL_CALL LIST_TestNodefromHead(LIST_Handle* list, void* record) { return avl::contains(list, record, End::Head); }
AVL_API std::int32_t AVL_CALL LIST_TestNodefromTail(LIST_Handle* list, void* record) { return avl::contains(list, record, End::Tail); }
AVL_API void* AVL_CALL LIST_WalkSucc(LIST_Handle* list, void* record) { return avl::step(list, record, End::Tail); }
AVL_API void* AVL_CALL LIST_WalkPred(LIST_Handle* list, void* record) { return avl::step(list, record, End::Head); }

}  // extern "C"
