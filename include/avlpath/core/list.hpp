// The list's algorithms, over a list body (Head, Tail, Count) and a link
// policy with this interface:
//   neighbour(n, end), set_neighbour(n, end, m)
// n's neighbour towards the head is its predecessor, towards the tail its
// successor.  ListLinks reads offsets held at run time (the C functions,
// whose offsets come from the handle); ListMemberLinks a link block that is
// a member of the record's type (the C++ list), at an offset the compiler
// knows.
//
// What every operation keeps true: Head and Tail are both null or both
// records; Count - 1 steps towards the tail lead from Head to Tail; between
// two neighbours the links agree both ways.  The ends' outer links (the
// head's towards the head, the tail's towards the tail) are never read or
// written, so a record needs no cleared links to enter and its links stay as
// they were when it leaves.  Each mirror pair is one algorithm taking the
// end it works at.
#ifndef AVLPATH_CORE_LIST_HPP
#define AVLPATH_CORE_LIST_HPP

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "avlpath/core/field.hpp"
#include "avlpath/list.h"

namespace avlpath::core {

enum class End : std::uint8_t { Head = 0, Tail = 1 };

constexpr std::size_t ix(End e) noexcept { return static_cast<std::size_t>(e); }
constexpr End opposite(End e) noexcept { return e == End::Head ? End::Tail : End::Head; }

// Offsets known at run time, in any alignment.
class ListLinks {
public:
    explicit ListLinks(const LIST_Handle* h) noexcept : off_{h->PrevOffset, h->NextOffset} {}

    Node neighbour(Node n, End e) const noexcept { return load<Node>(n, off_[ix(e)]); }
    void set_neighbour(Node n, End e, Node m) const noexcept { store(n, off_[ix(e)], m); }

private:
    std::uint16_t off_[2];
};

// A link block laid out as a handle's offsets describe it (the link towards
// the head, then the one towards the tail, a pointer apart) that is the
// member Hook of every record of type T.
template <class T, class Block, Block T::*Hook>
class ListMemberLinks {
    static_assert(sizeof(Block) == 2 * sizeof(Node), "a list link block is two pointers");

public:
    Node neighbour(Node n, End e) const noexcept { return load<Node>(&block(n), ix(e) * sizeof(Node)); }
    void set_neighbour(Node n, End e, Node m) const noexcept { store(&block(n), ix(e) * sizeof(Node), m); }

private:
    static Block& block(Node n) noexcept { return static_cast<T*>(n)->*Hook; }
};

// The record at end e of a list body.
inline Node& end_of(LIST_Body& b, End e) noexcept { return e == End::Head ? b.Head : b.Tail; }
inline Node end_of(const LIST_Body& b, End e) noexcept { return e == End::Head ? b.Head : b.Tail; }

inline void list_clear(LIST_Body& b) noexcept { b = LIST_Body{nullptr, nullptr, 0}; }

// Links r in as the record at end `at`; a null r changes nothing.
template <class LP>
void list_insert(const LP& L, LIST_Body& b, Node r, End at) noexcept {
    if (r == nullptr) return;
    Node& end = end_of(b, at);
    if (end == nullptr) {
        b = LIST_Body{r, r, 1};
        return;
    }
    L.set_neighbour(end, at, r);
    L.set_neighbour(r, opposite(at), end);
    ++b.Count;
    end = r;
}

// Links r in next to the member `at`, on its side towards end `toward`.  A
// null `at` is the place beyond the other end (as for list_step), so r
// becomes the record at that end.
template <class LP>
void list_insert_beside(const LP& L, LIST_Body& b, Node at, Node r, End toward) noexcept {
    if (at == nullptr) {
        list_insert(L, b, r, opposite(toward));
    } else if (at == end_of(b, toward)) {
        list_insert(L, b, r, toward);
    } else {
        const Node beyond = L.neighbour(at, toward);
        L.set_neighbour(at, toward, r);
        L.set_neighbour(r, opposite(toward), at);
        L.set_neighbour(r, toward, beyond);
        L.set_neighbour(beyond, opposite(toward), r);
        ++b.Count;
    }
}

// Takes the record at end `at` out and returns it, null for an empty list;
// its inner neighbour keeps its link to it.
template <class LP>
Node list_take(const LP& L, LIST_Body& b, End at) noexcept {
    Node& end = end_of(b, at);
    const Node taken = end;
    if (taken == nullptr) return nullptr;
    if (b.Head == b.Tail) {
        list_clear(b);
    } else {
        end = L.neighbour(taken, opposite(at));
        --b.Count;
    }
    return taken;
}

// Unlinks the member r and returns its neighbour towards end `toward`, null
// when r was at that end (or alone); a null r changes nothing.
template <class LP>
Node list_unlink(const LP& L, LIST_Body& b, Node r, End toward) noexcept {
    if (r == nullptr) return nullptr;
    if (r == b.Head && r == b.Tail) {
        list_clear(b);
        return nullptr;
    }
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

// Appends the records of another body after the tail.  `other` is not
// changed: its records now belong to this body too.
template <class LP>
void list_concat_tail(const LP& L, LIST_Body& b, const LIST_Body& other) noexcept {
    if (b.Tail == nullptr) {
        b = other;
        return;
    }
    if (other.Head == nullptr) return;
    L.set_neighbour(b.Tail, End::Tail, other.Head);
    L.set_neighbour(other.Head, End::Head, b.Tail);
    b.Tail = other.Tail;
    b.Count += other.Count;
}

// Whether r is a member, walking from end `from` to the other one, which
// it reaches but reads no link of.
template <class LP>
bool list_contains(const LP& L, const LIST_Body& b, Node r, End from) noexcept {
    Node c = end_of(b, from);
    if (c == nullptr) return false;
    const End toward = opposite(from);
    const Node last = end_of(b, toward);
    for (;;) {
        if (c == r) return true;
        if (c == last) return false;
        c = L.neighbour(c, toward);
    }
}

// One step from the member r towards end `toward`: null past that end, and
// a null r starts at the other end.
template <class LP>
Node list_step(const LP& L, const LIST_Body& b, Node r, End toward) noexcept {
    if (r == nullptr) return end_of(b, opposite(toward));
    if (r == end_of(b, toward)) return nullptr;
    return L.neighbour(r, toward);
}

}  // namespace avlpath::core

#endif
