// The list's link accessor: the only code that knows where a record keeps
// its links towards the head and the tail.  The two ends are indexed by End,
// so each mirror pair of list operations is written once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "avlpath/list.h"
#include "core/links.hpp"

namespace avl {

enum class End : std::uint8_t { Head = 0, Tail = 1 };

constexpr std::size_t ix(End e) noexcept { return static_cast<std::size_t>(e); }
constexpr End opposite(End e) noexcept { return e == End::Head ? End::Tail : End::Head; }

class ListLinks {
public:
    explicit ListLinks(const LIST_Handle* h) noexcept : off_{h->PrevOffset, h->NextOffset} {}

    // n's neighbour towards end e: its predecessor towards the head, its
    // successor towards the tail.
    Node neighbour(Node n, End e) const noexcept { return load<Node>(n, off_[ix(e)]); }
    void set_neighbour(Node n, End e, Node m) const noexcept { store(n, off_[ix(e)], m); }

private:
    std::uint16_t off_[2];
};

// The record at end e of a list body.
inline Node& end_of(LIST_Body& b, End e) noexcept { return e == End::Head ? b.Head : b.Tail; }

}  // namespace avl
