/// @file
/// The iterators of avlpath::tree: in key order either way, in the six
/// stepping orders, and among the records whose interval meets a query's.
/// Each carries its own path from the root, so any number may walk one
/// tree at once; copying one copies the entries of its path.
#ifndef AVLPATH_ITERATOR_HPP
#define AVLPATH_ITERATOR_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "avlpath/core/position.hpp"
#include "avlpath/core/walk.hpp"
#include "avlpath/report.hpp"

namespace avlpath {

/// @addtogroup cxx_tree
/// @{

/// The six stepping orders of tree::walk, as the C walks.
enum class walk_order {
    inorder,            ///< Ascending keys.
    reverse_inorder,    ///< Descending keys.
    preorder,           ///< Each record, then its left subtree, then its right one.
    reverse_preorder,   ///< Pre-order backwards.
    postorder,          ///< The left subtree, the right one, then the record.
    reverse_postorder   ///< Post-order backwards.
};

/// The way a tree_iterator steps: tree::iterator ascends the keys,
/// tree::reverse_iterator descends them.
using step_side = core::Side;
/// In key order.
inline constexpr step_side ascending = core::Side::Right;
/// In reverse key order.
inline constexpr step_side descending = core::Side::Left;

/// @}

namespace detail {

static_assert(static_cast<int>(walk_order::reverse_postorder) == static_cast<int>(core::Walk::PredPostorder));

// Copies the path from's entries hold up to top (null: none) into to, and
// returns to's top: only the entries in use, not the whole stack.
inline core::Entry* copy_path(core::Stack& to, const core::Stack& from, const core::Entry* top) noexcept {
    if (top == nullptr) return nullptr;
    const std::ptrdiff_t depth = top - from.entries;
    for (std::ptrdiff_t i = 1; i <= depth; ++i) to.entries[i] = from.entries[i];
    return to.entries + depth;
}

// A tree's count of its changes, kept in checked mode only (an empty base
// otherwise), by which a position made before the last change is known.
template <bool Checked>
struct change_count {
    void changed() noexcept {}
    std::uint64_t changes() const noexcept { return 0; }
};
template <>
struct change_count<true> {
    std::uint64_t count = 0;
    void changed() noexcept { ++count; }
    std::uint64_t changes() const noexcept { return count; }
};
// The change count a position was made at, in checked mode.
template <bool Checked>
struct seen_changes {
    void seen(std::uint64_t) noexcept {}
    bool current(std::uint64_t) const noexcept { return true; }
};
template <>
struct seen_changes<true> {
    std::uint64_t at = 0;
    void seen(std::uint64_t n) noexcept { at = n; }
    bool current(std::uint64_t n) const noexcept { return at == n; }
};

}  // namespace detail

/// @addtogroup cxx_tree
/// @{

/// A bidirectional position of a Tree in key order (Toward ascending) or
/// reverse key order (descending), carrying its own path; amortised O(1) a
/// step.  Named tree::iterator, tree::const_iterator and their reverse
/// forms.
///
/// Costs: an iterator holds its path, a stack of the deepest possible
/// tree's entries (sizeof is about 790 bytes on 64-bit targets, 350 on
/// 32-bit ones), and copying one copies the entries in use (16 bytes a
/// level); keep them few and pass them by reference in hot loops.  Any
/// change to the tree makes every iterator over it stale except the one
/// the change returns: erase while iterating as `it = t.erase(it)`, or
/// take records off an end with pop_front / pop_back.
///
/// A reverse iterator is at its own record: `*t.rbegin()` is the last
/// record, and `t.erase(rit)` takes rit's record out.  base() follows
/// std::reverse_iterator's convention, the forward iterator at the record
/// after it in key order (`t.rbegin().base() == t.end()`).
template <class Tree, step_side Toward, bool Const>
class tree_iterator : detail::seen_changes<checked_mode> {
    using T = typename Tree::value_type;
    using Seen = detail::seen_changes<checked_mode>;

public:
    /// @name Iterator traits
    /// @{
    using iterator_category = std::bidirectional_iterator_tag;  ///< The iterator category.
    using value_type = T;  ///< The record type.
    using difference_type = std::ptrdiff_t;  ///< For distances between positions.
    using pointer = std::conditional_t<Const, const T*, T*>;  ///< To a record.
    using reference = std::conditional_t<Const, const T&, T&>;  ///< To a record.
    /// @}

    /// Holds no record and belongs to no tree.
    tree_iterator() noexcept = default;
    /// Copies the entries of other's path.
    tree_iterator(const tree_iterator& other) noexcept : Seen(other), tree_(other.tree_), at_(other.at_) {
        copy_path(other);
    }
    /// Copies the entries of other's path.
    tree_iterator& operator=(const tree_iterator& other) noexcept {
        Seen::operator=(other);
        tree_ = other.tree_;
        at_ = other.at_;
        copy_path(other);
        return *this;
    }
    /// A read-only copy of a mutable iterator.
    template <bool C = Const, class = std::enable_if_t<C>>
    tree_iterator(const tree_iterator<Tree, Toward, false>& other) noexcept
        : Seen(other), tree_(other.tree_), at_(other.at_) {
        copy_path(other);
    }

    reference operator*() const noexcept { return *static_cast<pointer>(node()); }  ///< The record.
    pointer operator->() const noexcept { return static_cast<pointer>(node()); }    ///< The record.

    /// The next record in the iterator's order: at most a climb and a
    /// descent of the path.
    tree_iterator& operator++() noexcept { return step(Toward); }
    /// The previous one; from end(), the last record.
    tree_iterator& operator--() noexcept { return step(core::opposite(Toward)); }
    /// Steps on; returns the position before the step.
    tree_iterator operator++(int) noexcept {
        tree_iterator old = *this;
        ++*this;
        return old;
    }
    /// Steps back; returns the position before the step.
    tree_iterator operator--(int) noexcept {
        tree_iterator old = *this;
        --*this;
        return old;
    }
    /// At the same record (or both at the end).
    template <bool C>
    bool operator==(const tree_iterator<Tree, Toward, C>& o) const noexcept { return node() == o.node(); }
    /// At different records.
    template <bool C>
    bool operator!=(const tree_iterator<Tree, Toward, C>& o) const noexcept { return node() != o.node(); }
    /// Of a reverse iterator: the forward one at the record after this
    /// one's in key order (at this one's end, the first record), as
    /// std::reverse_iterator::base; one step from a copy of the path.
    template <step_side S = Toward, std::enable_if_t<S == descending, int> = 0>
    tree_iterator<Tree, ascending, Const> base() const noexcept {
        tree_iterator<Tree, ascending, Const> forward;
        forward.tree_ = tree_;
        forward.at_ = at_;
        forward.copy_path(*this);
        return ++forward;
    }

private:
    friend Tree;
    template <class, step_side, bool>
    friend class tree_iterator;

    // At the end, or at a record (null: the end), with no path: it is found
    // when the iterator first steps, so that begin() and an insertion or
    // erase return without a descent, and making one writes nothing into
    // its stack.
    explicit tree_iterator(Tree* t, T* record = nullptr) noexcept : tree_(t), at_(record) {
        Seen::seen(t->changes());
    }
    // Made before the tree's last change (checked mode; else always current).
    bool current() const noexcept { return Seen::current(tree_->changes()); }
    core::Node node() const noexcept { return at_ ? at_ : top_ ? top_->Node : nullptr; }
    // The path to the iterator's position, recorded if not yet.
    void settle() noexcept {
        if (at_ != nullptr) {
            top_ = tree_->path_to(stack_, static_cast<T*>(at_));
            at_ = nullptr;
        } else if (top_ == nullptr) {
            to_end();
        }
    }
    void to_end() noexcept {
        top_ = stack_.base();
        top_->Node = nullptr;
        top_->Direction = core::kPathEnd;
    }
    template <class Other>
    void copy_path(const Other& other) noexcept { top_ = detail::copy_path(stack_, other.stack_, other.top_); }
    // One in-order step to side s; from the end, the extreme on the far side.
    tree_iterator& step(core::Side s) noexcept {
        if (!current()) {
            report_misuse(misuse::stale_position, "++ or --", node());
            at_ = nullptr;
            to_end();
            return *this;
        }
        settle();
        const auto t = tree_->with(stack_);
        top_ = top_->Node == nullptr ? core::make_extreme(t, core::opposite(s)) : core::walk_inorder(t, top_, s);
        return *this;
    }

    Tree* tree_ = nullptr;
    core::Node at_ = nullptr;
    core::Entry* top_ = nullptr;
    core::Stack stack_;
};

/// A forward position of a Tree in one of the six stepping orders, carrying
/// its own path (as tree_iterator, about 790 bytes, stale after any change);
/// amortised O(1) a step.  Named tree::walk_iterator and
/// tree::const_walk_iterator (Const).
template <class Tree, walk_order W, bool Const = false>
class tree_walk_iterator {
    using T = typename Tree::value_type;

public:
    /// @name Iterator traits
    /// @{
    using iterator_category = std::forward_iterator_tag;  ///< The iterator category.
    using value_type = T;  ///< The record type.
    using difference_type = std::ptrdiff_t;  ///< For distances between positions.
    using pointer = std::conditional_t<Const, const T*, T*>;  ///< To a record.
    using reference = std::conditional_t<Const, const T&, T&>;  ///< To a record.
    /// @}

    /// At t's first record in order W, or past its last one.
    tree_walk_iterator(Tree* t, bool at_first) noexcept : tree_(t) {
        top_ = at_first ? core::walk(t->with(stack_), nullptr, kWalk) : stack_.base();
        if (!at_first) top_->Node = nullptr;
    }
    /// Copies the entries of other's path.
    tree_walk_iterator(const tree_walk_iterator& other) noexcept : tree_(other.tree_) { copy_path(other); }
    /// Copies the entries of other's path.
    tree_walk_iterator& operator=(const tree_walk_iterator& other) noexcept {
        tree_ = other.tree_;
        copy_path(other);
        return *this;
    }
    reference operator*() const noexcept { return *static_cast<pointer>(top_->Node); }  ///< The record.
    pointer operator->() const noexcept { return static_cast<pointer>(top_->Node); }    ///< The record.
    /// The next record in order W.
    tree_walk_iterator& operator++() noexcept {
        top_ = core::walk(tree_->with(stack_), top_, kWalk);
        return *this;
    }
    /// Steps on; returns the position before the step.
    tree_walk_iterator operator++(int) noexcept {
        tree_walk_iterator old = *this;
        ++*this;
        return old;
    }
    /// At the same record (or both past the last).
    bool operator==(const tree_walk_iterator& o) const noexcept { return top_->Node == o.top_->Node; }
    /// At different records.
    bool operator!=(const tree_walk_iterator& o) const noexcept { return top_->Node != o.top_->Node; }

private:
    static constexpr core::Walk kWalk = static_cast<core::Walk>(W);
    void copy_path(const tree_walk_iterator& other) noexcept {
        top_ = detail::copy_path(stack_, other.stack_, other.top_);
    }

    Tree* tree_;
    core::Entry* top_;
    core::Stack stack_;
};

/// A forward position of a Tree among the records whose interval meets a
/// query's [low, high], keys of type K: each step skips the subtrees that
/// hold none, so visiting k records costs O(log n + k) when they lie
/// together in key order.  Named tree::overlap_iterator.
template <class Tree, class K>
class tree_overlap_iterator {
    using T = typename Tree::value_type;

public:
    /// @name Iterator traits
    /// @{
    using iterator_category = std::forward_iterator_tag;  ///< The iterator category.
    using value_type = T;  ///< The record type.
    using difference_type = std::ptrdiff_t;  ///< For distances between positions.
    using pointer = T*;  ///< To a record.
    using reference = T&;  ///< To a record.
    /// @}

    /// Holds no record and belongs to no tree.
    tree_overlap_iterator() noexcept = default;
    /// Copies the entries of o's path.
    tree_overlap_iterator(const tree_overlap_iterator& o) noexcept : tree_(o.tree_), low_(o.low_), high_(o.high_) {
        top_ = detail::copy_path(stack_, o.stack_, o.top_);
    }
    /// Copies the entries of o's path.
    tree_overlap_iterator& operator=(const tree_overlap_iterator& o) noexcept {
        tree_ = o.tree_;
        low_ = o.low_;
        high_ = o.high_;
        top_ = detail::copy_path(stack_, o.stack_, o.top_);
        return *this;
    }
    reference operator*() const noexcept { return *static_cast<T*>(top_->Node); }  ///< The record.
    pointer operator->() const noexcept { return static_cast<T*>(top_->Node); }    ///< The record.
    /// The next record whose interval meets the query's.
    tree_overlap_iterator& operator++() noexcept {
        top_ = tree_->next_meeting(stack_, top_, low_, high_);
        return *this;
    }
    /// Steps on; returns the position before the step.
    tree_overlap_iterator operator++(int) noexcept {
        tree_overlap_iterator old = *this;
        ++*this;
        return old;
    }
    /// At the same record (or both at the end).
    bool operator==(const tree_overlap_iterator& o) const noexcept { return node() == o.node(); }
    /// At different records.
    bool operator!=(const tree_overlap_iterator& o) const noexcept { return node() != o.node(); }

private:
    friend Tree;
    tree_overlap_iterator(Tree* t, const K& low, const K& high, bool at_first) noexcept
        : tree_(t), low_(low), high_(high) {
        top_ = at_first ? t->first_meeting(stack_, low, high) : nullptr;
    }
    core::Node node() const noexcept { return top_ == nullptr ? nullptr : top_->Node; }

    Tree* tree_ = nullptr;
    K low_{}, high_{};
    core::Entry* top_ = nullptr;
    core::Stack stack_;
};

/// @}

namespace detail {

// Whether I is a tree_iterator, so that erase and erase_and_dispose do not
// take one for a key.
template <class I> struct is_tree_position : std::false_type {};
template <class Tree, core::Side Toward, bool Const>
struct is_tree_position<tree_iterator<Tree, Toward, Const>> : std::true_type {};

}  // namespace detail

}  // namespace avlpath

#endif  // C++17
#endif
