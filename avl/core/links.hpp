// The link accessor layer: the only code that knows where a record keeps its
// left link, right link and balance.  Every other file goes through Links
// (and the list's records through ListLinks, built on the same field access).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "avlpath/tree.h"

namespace avl {

using Node = void*;  // a caller's record; the library never looks inside it

enum class Side : std::uint8_t { Left = 0, Right = 1 };

constexpr std::size_t ix(Side s) noexcept { return static_cast<std::size_t>(s); }
constexpr Side opposite(Side s) noexcept { return s == Side::Left ? Side::Right : Side::Left; }
// Balance is height(right) - height(left): when the subtree on side s grows by
// one level, its parent's balance moves by sign(s).  It is also the path
// direction that leads into side s.
constexpr int sign(Side s) noexcept { return s == Side::Left ? -1 : +1; }

// Both children of a record, read together: a descent reads them before it
// calls the comparator, so the step to the next record waits on the
// comparison alone, not on a load after it.
struct Children {
    Node left, right;
    Node toward(int side) const noexcept { return side < 0 ? left : right; }
    // Starts loading both while the comparator runs; in a tree larger than
    // the caches the next level's miss then begins a comparison earlier.
    // Null is skipped: prefetching it costs a page walk at every leaf.
    void prefetch() const noexcept {
        if (left) __builtin_prefetch(left);
        if (right) __builtin_prefetch(right);
    }
};

// A field at a byte offset inside a record.  Offsets are the caller's choice,
// so nothing promises alignment; memcpy is always defined and compiles to a
// single load or store.  Only the link accessors (Links here, ListLinks for
// the list) call these.
template <class T>
T load(Node n, std::uint16_t off) noexcept {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(n) + off, sizeof v);
    return v;
}
template <class T>
void store(Node n, std::uint16_t off, T v) noexcept {
    std::memcpy(static_cast<unsigned char*>(n) + off, &v, sizeof v);
}

// A record's link block, copied out while the record is away from its place.
using LinkCopy = AVL_LinkRecord;

class Links {
public:
    constexpr Links(std::uint16_t left, std::uint16_t right, std::uint16_t balance) noexcept
        : off_{left, right}, bal_(balance) {}
    explicit Links(const AVL_Handle* h) noexcept
        : Links(h->LeftOffset, h->RightOffset, h->BalanceOffset) {}

    Node child(Node n, Side s) const noexcept { return load<Node>(n, off_[ix(s)]); }
    void set_child(Node n, Side s, Node c) const noexcept { store(n, off_[ix(s)], c); }
    Children children(Node n) const noexcept { return {child(n, Side::Left), child(n, Side::Right)}; }
    int balance(Node n) const noexcept { return load<std::int16_t>(n, bal_); }
    void set_balance(Node n, int b) const noexcept { store(n, bal_, static_cast<std::int16_t>(b)); }

    LinkCopy save(Node n) const noexcept {
        return {child(n, Side::Left), child(n, Side::Right), static_cast<std::int16_t>(balance(n))};
    }
    Node restore(Node n, const LinkCopy& c) const noexcept {
        set_child(n, Side::Left, c.Left);
        set_child(n, Side::Right, c.Right);
        set_balance(n, c.Balance);
        return n;
    }

private:
    std::uint16_t off_[2];
    std::uint16_t bal_;
};

// The child fields of a saved link block, by side.
inline Node& child_of(LinkCopy& c, Side s) noexcept { return s == Side::Left ? c.Left : c.Right; }

}  // namespace avl
