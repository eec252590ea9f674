/// @file
/// Subtree summaries for avlpath::tree: a value kept in every record that
/// folds its whole subtree, recomputed by the tree wherever the shape
/// changes.  The contract of a Monoid is on avlpath::summary.
///
/// subtree_size is the one summary kept otherwise: its member, a
/// subtree_counts, holds the counts of the record's two subtrees, so that a
/// descent by index or by key reads each level's count from the record it
/// stands on instead of from a child in another cache line, and an
/// insertion or removal adds to one count per level.
#ifndef AVLPATH_SUMMARY_HPP
#define AVLPATH_SUMMARY_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "avlpath/core/links.hpp"

namespace avlpath {

/// @defgroup cxx_summary C++ subtree summaries
/// What an avlpath::tree keeps per record beyond its links.
/// @{

/// No summary: the tree keeps nothing beyond its links (the default).
struct no_summary {};

/// The record count of each subtree, in a subtree_counts member: size() in
/// O(1), nth, rank, count over any key range, cut_at and erase_nth by index.
struct subtree_size {
    /// A record alone counts one.
    template <class R>
    static std::size_t of(const R&) noexcept { return 1; }
    /// The count of both runs.
    static std::size_t combine(std::size_t a, std::size_t b) noexcept { return a + b; }
    /// The count of a less that of b.
    static std::size_t remove(std::size_t a, std::size_t b) noexcept { return a - b; }
};

/// The largest interval end in each subtree, for records holding a closed
/// interval whose low end is the tree's key and whose high end HighOf (a
/// noexcept function object taking the record) gives: the overlap queries
/// first_overlap and overlaps.
template <class HighOf>
struct interval_max {
    /// A record's own high end.
    template <class R>
    static auto of(const R& r) noexcept { return HighOf()(r); }
    /// The larger end.
    template <class V>
    static V combine(const V& a, const V& b) noexcept { return a < b ? b : a; }
};

/// What subtree_size keeps in a record: the record counts of its two
/// subtrees (its own subtree's is both and one).
struct subtree_counts {
    std::size_t left = 0;   ///< The records of its left subtree.
    std::size_t right = 0;  ///< The records of its right subtree.
};

namespace detail {

// Whether Monoid M can take a part of V out of a fold of V (remove).
template <class M, class V, class = void> struct has_remove : std::false_type {};
template <class M, class V>
struct has_remove<M, V, std::void_t<decltype(M::remove(std::declval<const V&>(), std::declval<const V&>()))>>
    : std::true_type {};

template <class M> struct member_pointer;
template <class C, class V> struct member_pointer<V C::*> {
    using record = C;
    using value = V;
};

}  // namespace detail

/// Two monoids as one, for two folds kept in one tree: the member is a
/// std::pair of the two folds' values, and summary_of gives both
/// (`.first`, `.second`).  It has remove when both have it.  The stock
/// queries (nth, overlaps ...) need their summary alone, each in a tree of
/// its own.
template <class First, class Second>
struct both {
    /// A record's own parts.
    template <class R>
    static auto of(const R& r) noexcept { return std::make_pair(First::of(r), Second::of(r)); }
    /// Each fold of both runs.
    template <class A, class B>
    static std::pair<A, B> combine(const std::pair<A, B>& a, const std::pair<A, B>& b) noexcept {
        return {First::combine(a.first, b.first), Second::combine(a.second, b.second)};
    }
    /// Each part of b taken out of a's (with both monoids' remove).
    template <class A, class B, class F = First, class S = Second>
    static auto remove(const std::pair<A, B>& a, const std::pair<A, B>& b) noexcept
        -> decltype(F::remove(a.first, b.first), S::remove(a.second, b.second), std::pair<A, B>()) {
        return {F::remove(a.first, b.first), S::remove(a.second, b.second)};
    }
};

/// A tree's Summary: the record's member Slot (&T::member) holds the fold
/// of its subtree under Monoid.
/// @code
/// struct item { avlpath::links hook; int key; long weight; long total; };
/// struct weight_sum {
///     static long of(const item& r) noexcept { return r.weight; }
///     static long combine(long a, long b) noexcept { return a + b; }
///     static long remove(long a, long b) noexcept { return a - b; }  // optional
/// };
/// avlpath::tree<item, &item::hook, key_of, std::less<>, avlpath::summary<&item::total, weight_sum>> t;
/// @endcode
///
/// What Monoid must give, all static and noexcept, for V the member's type:
/// - `of(const T& r)`: r's own part, convertible to V;
/// - `combine(a, b)`: the fold of the records of a, then those of b;
///   associative (not necessarily commutative);
/// - optionally `remove(a, b)`: a with b's part taken out, for b a part of
///   a; only for a combine that is commutative and can be undone (counts,
///   sums).  With it an insertion or removal adds or takes the record's own
///   part along its path instead of recomputing each record there.
///
/// V must be copyable and compare with `==`: a record's summary is
/// `combine(combine(left's, of(r)), right's)` (an absent child left out),
/// and a recomputation that gives the value already kept stops the climb
/// toward the root.  summary_of(range) and search(holds) fold any Monoid;
/// the stock queries need the stock summaries (nth, rank ... subtree_size;
/// first_overlap, overlaps: interval_max).  A tree keeps one Summary; for
/// two folds in one tree, avlpath::both makes one Monoid of two.
///
/// Record is the record type Slot belongs to; it is left to its default.
/// It is a parameter so that the summary of a record type with internal
/// linkage (in an unnamed namespace) has internal linkage too: GCC gives a
/// template named by a member pointer alone (`auto Slot`) external linkage,
/// so that two such records of one name in two files would share one
/// instantiation, and one of them another's member offsets.
template <auto Slot, class Monoid, class Record = typename detail::member_pointer<decltype(Slot)>::record>
struct summary {
    using record_type = Record;  ///< The record type.
    using value_type = typename detail::member_pointer<decltype(Slot)>::value;  ///< The member's type.
    using monoid = Monoid;                                                      ///< The fold.
    /// Whether Monoid has remove, so that insertions and removals keep the
    /// summaries by adding and taking a record's own part.
    static constexpr bool invertible = detail::has_remove<Monoid, value_type>::value;

    /// @cond
    // What the tree's link policy calls (core::Summarised).
    // The summary record n holds.
    static value_type& of(core::Node n) noexcept { return static_cast<record_type*>(n)->*Slot; }
    // The summary of record n from its own and its children's (null: none);
    // true when it changed.
    static bool refresh(core::Node n, core::Node left, core::Node right) noexcept {
        value_type v = Monoid::of(*static_cast<const record_type*>(n));
        if (left != nullptr) v = Monoid::combine(of(left), v);
        if (right != nullptr) v = Monoid::combine(v, of(right));
        value_type& kept = of(n);
        if (kept == v) return false;
        kept = std::move(v);
        return true;
    }
    // With remove: n's subtree gains record r (inserted below it, on the
    // side of step, which a commutative fold does not need).
    static void gain(core::Node n, std::int32_t, core::Node r) noexcept { of(n) = Monoid::combine(of(n), own(r)); }
    // With remove: n's subtree loses record r (from the side of step).
    static void lose(core::Node n, std::int32_t, core::Node r) noexcept { of(n) = Monoid::remove(of(n), own(r)); }
    // With remove: r takes the place of gone, over gone's subtree less
    // gone (r came from gone's side step).
    static void succeed(core::Node r, core::Node gone, std::int32_t) noexcept {
        of(r) = Monoid::remove(of(gone), own(gone));
    }

private:
    static value_type own(core::Node r) noexcept { return Monoid::of(*static_cast<const record_type*>(r)); }
    /// @endcond
};

/// subtree_size's Summary: the member Slot (&T::member, a subtree_counts)
/// holds the record counts of both subtrees; the value a fold gives is the
/// count alone.
template <auto Slot, class Record>
struct summary<Slot, subtree_size, Record> {
    using record_type = Record;  ///< The record type.
    static_assert(std::is_same_v<typename detail::member_pointer<decltype(Slot)>::value, subtree_counts>,
                  "avlpath::subtree_size keeps its counts in an avlpath::subtree_counts member");
    using value_type = std::size_t;  ///< A count.
    using monoid = subtree_size;     ///< The fold of counts.
    /// Kept by adding and taking one along a path.
    static constexpr bool invertible = true;

    /// @cond
    // What the tree's link policy and its index descents call.
    // The record count of n's subtree.
    static std::size_t of(core::Node n) noexcept { return counts(n).left + counts(n).right + 1; }
    // The record count of n's subtree on side s.
    static std::size_t below(core::Node n, core::Side s) noexcept { return on(n, s); }
    // Both counts of record n from its children (null: none); true when its
    // subtree's count, the one its parent reads, changed.
    static bool refresh(core::Node n, core::Node left, core::Node right) noexcept {
        const subtree_counts now{left == nullptr ? 0 : of(left), right == nullptr ? 0 : of(right)};
        subtree_counts& kept = counts(n);
        const bool changed = kept.left + kept.right != now.left + now.right;
        kept = now;
        return changed;
    }
    // n's subtree gains a record on the side of step (-1 left, +1
    // right): one count, one add.  The step scales to the count's offset,
    // with no conversion to a side.
    static void gain(core::Node n, std::int32_t step, core::Node) noexcept { ++toward(n, step); }
    // n's subtree loses a record from the side of step.
    static void lose(core::Node n, std::int32_t step, core::Node) noexcept { --toward(n, step); }
    // r takes the place of gone, over gone's subtree less gone; r came
    // from gone's side step.
    static void succeed(core::Node r, core::Node gone, std::int32_t step) noexcept {
        counts(r) = counts(gone);
        --toward(r, step);
    }
    // After a single rotation lifted b, a's child on side s, over a, every
    // count right before it: a holds b's old subtree on the other side,
    // and b holds a there.
    static void rotated(core::Node a, core::Node b, core::Side s) noexcept {
        const core::Side o = core::opposite(s);
        on(a, s) = on(b, o);
        on(b, o) = of(a);
    }
    // After a double rotation lifted c, b's child on the side opposite s,
    // over a and b (b was a's child on side s): a and b hold c's old
    // subtrees, and c holds them.
    static void rotated(core::Node a, core::Node b, core::Node c, core::Side s) noexcept {
        const core::Side o = core::opposite(s);
        on(a, s) = on(c, o);
        on(b, o) = on(c, s);
        on(c, o) = of(a);
        on(c, s) = of(b);
    }

private:
    static subtree_counts& counts(core::Node n) noexcept { return static_cast<record_type*>(n)->*Slot; }
    // The count on side s, found by its offset computed from the side's
    // number, so that a side known only at run time costs an address
    // computation, not a branch (nor a comparison's result turned into one).
    static std::size_t& on(core::Node n, core::Side s) noexcept {
        return at(n, static_cast<std::ptrdiff_t>(core::ix(s) * sizeof(std::size_t)));
    }
    // The count on the side of step -1 or +1, at the offset half a count
    // either way from between the two.  The step is widened before it is
    // scaled, so that the middle's offset stays a constant of the address
    // (an offset summed first costs an add on each level).
    static std::size_t& toward(core::Node n, std::int32_t step) noexcept {
        constexpr std::ptrdiff_t half = sizeof(std::size_t) / 2;
        const std::ptrdiff_t wide = step;
        return *reinterpret_cast<std::size_t*>(start(n) + half + wide * half);
    }
    static std::size_t& at(core::Node n, std::ptrdiff_t offset) noexcept {
        return *reinterpret_cast<std::size_t*>(start(n) + offset);
    }
    static char* start(core::Node n) noexcept {
        static_assert(offsetof(subtree_counts, right) == offsetof(subtree_counts, left) + sizeof(std::size_t));
        return reinterpret_cast<char*>(&counts(n).left);
    }
    /// @endcond
};

/// @}

}  // namespace avlpath

#endif  // C++17
#endif
