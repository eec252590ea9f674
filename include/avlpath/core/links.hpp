// The link accessors: the only code that knows where a record keeps its left
// link, right link and balance.  Every algorithm takes a link policy with
// this interface:
//   child(n, side), set_child(n, side, c), children(n),
//   balance(n), set_balance(n, b), save(n), restore(n, copy),
//   summarised, refresh(n).
// A policy may keep a summary in each record, computed from the record and
// its children's summaries (Summarised below); the algorithms call
// refresh(n) wherever n's children changed, bottom-up.  The plain policies
// keep none: their refresh is empty, and every loop that only refreshes is
// compiled out by `summarised`.
// Links reads offsets held at run time (the C functions, whose offsets come
// from the handle); a C++ tree supplies one whose offsets are constants.
#ifndef AVLPATH_CORE_LINKS_HPP
#define AVLPATH_CORE_LINKS_HPP

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "avlpath/core/field.hpp"
#include "avlpath/core/select.hpp"
#include "avlpath/links.h"

namespace avlpath::core {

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
    // The child on the side a comparison gave (negative: left).  The
    // compiler selects it with a conditional move: both children are loaded
    // (and, deep down, prefetched) by then, so the next level waits on the
    // comparison alone, never on a mispredicted guess.
    Node toward(int side) const noexcept { return side < 0 ? left : right; }
    // The same choice made by a conditional move whatever the optimiser
    // would do, for a side just returned by a call (the caller's
    // comparator), which it can see no pattern in: GCC otherwise duplicates
    // the end of a descent's loop for each side (path splitting, jump
    // threading) and branches on the sign.
    Node toward_unseen(int side) const noexcept {
        return select::if_negative(side, left, right);
    }
    // A counting descent's step: the child on side s, and total taken up
    // to with, when c holds; else the other child and total as it is.  Both
    // conditional moves on one test of c, so that each level waits on the
    // test alone (no side made of it first, no branch for the optimiser to
    // make of a choice it thinks predictable).
    template <class Size>
    Node toward_if(Side s, bool c, Size& total, Size with) const noexcept {
        const Node to = s == Side::Right ? right : left;
        const Node other = s == Side::Right ? left : right;
        return select::if_set(c, to, other, total, with);
    }
    // An index descent's step: the right child and index i - skip when
    // i > before, else the left child and i as it is; the comparison and
    // both moves in one statement, so that each level waits on them alone.
    template <class Size>
    Node right_if_above(Size& i, Size before, Size skip) const noexcept {
        return select::if_above(i, before, skip, right, left);
    }
};

// A record's link block, copied out while the record is away from its place.
using LinkCopy = AVL_LinkRecord;

// The child fields of a saved link block, by side.
inline Node& child_of(LinkCopy& c, Side s) noexcept { return s == Side::Left ? c.Left : c.Right; }

// What every link policy derives from its three field accessors.
template <class Self>
class LinkOps {
public:
    Children children(Node n) const noexcept { return {self().child(n, Side::Left), self().child(n, Side::Right)}; }
    LinkCopy save(Node n) const noexcept {
        return {self().child(n, Side::Left), self().child(n, Side::Right),
                static_cast<std::int16_t>(self().balance(n))};
    }
    Node restore(Node n, const LinkCopy& c) const noexcept {
        self().set_child(n, Side::Left, c.Left);
        self().set_child(n, Side::Right, c.Right);
        self().set_balance(n, c.Balance);
        return n;
    }
    static constexpr bool summarised = false;
    static constexpr bool invertible = false;
    static constexpr bool by_delta = false;
    bool refresh(Node) const noexcept { return false; }
    void rotated(Node, Node, Side) const noexcept {}
    void rotated(Node, Node, Node, Side) const noexcept {}

private:
    const Self& self() const noexcept { return static_cast<const Self&>(*this); }
};

// Offsets known at run time, in any alignment.
class Links : public LinkOps<Links> {
public:
    constexpr Links(std::uint16_t left, std::uint16_t right, std::uint16_t balance) noexcept
        : off_{left, right}, bal_(balance) {}

    Node child(Node n, Side s) const noexcept { return load<Node>(n, off_[ix(s)]); }
    void set_child(Node n, Side s, Node c) const noexcept { store(n, off_[ix(s)], c); }
    int balance(Node n) const noexcept { return load<std::int16_t>(n, bal_); }
    void set_balance(Node n, int b) const noexcept { store(n, bal_, static_cast<std::int16_t>(b)); }

private:
    std::uint16_t off_[2];
    std::uint16_t bal_;
};

// A link block (Left, Right, Balance) that is the member Hook of every
// record of type T (&T::hook, or &B::hook of a base B of T): the C++ trees'
// policy, whose offsets are constants.
template <class T, class Block, auto Hook>
class MemberLinks : public LinkOps<MemberLinks<T, Block, Hook>> {
public:
    // The child's field found by its offset, so that a side known only at
    // run time costs an address computation, not a branch.
    Node child(Node n, Side s) const noexcept { return field(n, s); }
    void set_child(Node n, Side s, Node c) const noexcept { field(n, s) = c; }
    int balance(Node n) const noexcept { return block(n).Balance; }
    void set_balance(Node n, int b) const noexcept { block(n).Balance = static_cast<std::int16_t>(b); }

private:
    static Block& block(Node n) noexcept { return static_cast<T*>(n)->*Hook; }
    static Node& field(Node n, Side s) noexcept {
        const std::size_t at = s == Side::Left ? offsetof(Block, Left) : offsetof(Block, Right);
        return *reinterpret_cast<Node*>(reinterpret_cast<char*>(&block(n)) + at);
    }
};

// A link policy Base whose records also keep a summary.  Tier one, all a
// summary gives: refresh(n) recomputes record n's from its own and its
// children's (Summary::refresh(n, left, right), null for none) and returns
// whether it changed; the one climb (refresh_path) calls it, and rotate
// through rotated, which refreshes the records it moved, lowest first.
// Tier two, for a fold with an inverse (invertible: counts, sums): an
// insertion or removal may instead add or take the record's own part along
// its path (gain, lose, succeed; balance.hpp says how), each told the step
// of the path below the record it changes, -1 or +1, in an operation under
// Deltas.
template <class Base, class Summary>
class Summarised : public Base {
public:
    static constexpr bool summarised = true;
    static constexpr bool invertible = Summary::invertible;
    bool refresh(Node n) const noexcept {
        return Summary::refresh(n, this->child(n, Side::Left), this->child(n, Side::Right));
    }
    // n's subtree gains record r below it on the side of step, or loses it.
    void gain(Node n, std::int32_t step, Node r) const noexcept { Summary::gain(n, step, r); }
    void lose(Node n, std::int32_t step, Node r) const noexcept { Summary::lose(n, step, r); }
    // r, from gone's side step, takes gone's place, over gone's subtree
    // less gone itself.
    void succeed(Node r, Node gone, std::int32_t step) const noexcept { Summary::succeed(r, gone, step); }
    // After a single rotation lifted b, a's child on side heavy, over a; or
    // a double one lifted c, b's child on the other side, over both.
    void rotated(Node a, Node b, Side) const noexcept {
        refresh(a);
        refresh(b);
    }
    void rotated(Node a, Node b, Node c, Side) const noexcept {
        refresh(a);
        refresh(b);
        refresh(c);
    }
};

// Whether Summary moves its folds between the records a rotation moves,
// which is right only with every summary right before the rotation.
template <class Summary, class = void>
struct moves_by_rotation : std::false_type {};
template <class Summary>
struct moves_by_rotation<Summary, std::void_t<decltype(Summary::rotated(Node{}, Node{}, Side{}))>>
    : std::true_type {};

// An invertible summarised policy for an operation that keeps the
// summaries by deltas: the climbs leave them alone (by_delta), and only
// rotate recomputes the records it moves.  Every summary is right when a
// rotation comes, so a summary that keeps its subtrees' folds in the
// record (subtree_size's counts) moves them with the subtrees instead,
// reading no child.
template <class LP>
class Deltas;

template <class Base, class Summary>
class Deltas<Summarised<Base, Summary>> : public Summarised<Base, Summary> {
    using LP = Summarised<Base, Summary>;

public:
    static_assert(LP::invertible);
    explicit Deltas(const LP& l) noexcept : LP(l) {}
    static constexpr bool by_delta = true;
    void rotated(Node a, Node b, Side heavy) const noexcept {
        if constexpr (moves_by_rotation<Summary>::value)
            Summary::rotated(a, b, heavy);
        else
            LP::rotated(a, b, heavy);
    }
    void rotated(Node a, Node b, Node c, Side heavy) const noexcept {
        if constexpr (moves_by_rotation<Summary>::value)
            Summary::rotated(a, b, c, heavy);
        else
            LP::rotated(a, b, c, heavy);
    }
};

template <class LP>
Deltas(const LP&) -> Deltas<LP>;

}  // namespace avlpath::core

#endif
