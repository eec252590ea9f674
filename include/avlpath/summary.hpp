// Subtree summaries for avlpath::tree: a value kept in every record that
// folds its whole subtree, recomputed by the tree wherever the shape
// changes.
//
//   struct item { avlpath::links hook; int key; std::size_t size; };
//   avlpath::tree<item, &item::hook, key_of, std::less<>,
//                 avlpath::summary<&item::size, avlpath::subtree_size>> t;
//
// A summary names the record's member that holds it and a Monoid: two
// static functions, of(record) (the record alone) and combine(a, b) (the
// records of a, then those of b), where combine is associative.  The
// record's summary is combine(combine(left's, of(record)), right's), with
// an absent child left out; the value type must compare with ==, so that
// a recomputation that changes nothing stops the climb.  A Monoid whose
// combine is commutative and has an inverse may say so with a third static
// function, remove(a, b) (a with b's part taken out, for b part of a): an
// insertion or removal then adds or takes the record's own part along its
// path instead of recomputing each record there from its children.
#ifndef AVLPATH_SUMMARY_HPP
#define AVLPATH_SUMMARY_HPP

#include <cstddef>
#include <type_traits>
#include <utility>

#include "avlpath/core/links.hpp"

namespace avlpath {

/// @defgroup cxx_summary C++ subtree summaries
/// What an avlpath::tree keeps per record beyond its links.
/// @{

/// No summary: the tree keeps nothing beyond its links (the default).
struct no_summary {};

/// The record count of each subtree, in a std::size_t member: size() in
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

namespace detail {

template <class M, class = void> struct has_remove : std::false_type {};
template <class M>
struct has_remove<M, std::void_t<decltype(&M::remove)>> : std::true_type {};

template <class M> struct member_pointer;
template <class C, class V> struct member_pointer<V C::*> {
    using record = C;
    using value = V;
};

}  // namespace detail

/// A tree's Summary: the record's member Slot (&T::member) holds the fold
/// of its subtree under Monoid.
template <auto Slot, class Monoid>
struct summary {
    using record_type = typename detail::member_pointer<decltype(Slot)>::record;  ///< The record type.
    using value_type = typename detail::member_pointer<decltype(Slot)>::value;    ///< The member's type.
    using monoid = Monoid;                                                        ///< The fold.
    /// Whether Monoid has remove, so that insertions and removals keep the
    /// summaries by adding and taking a record's own part.
    static constexpr bool invertible = detail::has_remove<Monoid>::value;

    /// The summary record n holds.
    static value_type& of(core::Node n) noexcept { return static_cast<record_type*>(n)->*Slot; }
    /// The summary of record n from its own and its children's (null: none);
    /// true when it changed.
    static bool refresh(core::Node n, core::Node left, core::Node right) noexcept {
        value_type v = Monoid::of(*static_cast<const record_type*>(n));
        if (left != nullptr) v = Monoid::combine(of(left), v);
        if (right != nullptr) v = Monoid::combine(v, of(right));
        value_type& kept = of(n);
        if (kept == v) return false;
        kept = std::move(v);
        return true;
    }
    /// With remove: n's subtree gains record r (inserted below it).
    static void gain(core::Node n, core::Node r) noexcept { of(n) = Monoid::combine(of(n), own(r)); }
    /// With remove: n's subtree loses record r.
    static void lose(core::Node n, core::Node r) noexcept { of(n) = Monoid::remove(of(n), own(r)); }
    /// With remove: r takes the place of gone, over gone's subtree less
    /// gone.
    static void succeed(core::Node r, core::Node gone) noexcept { of(r) = Monoid::remove(of(gone), own(gone)); }

private:
    static value_type own(core::Node r) noexcept { return Monoid::of(*static_cast<const record_type*>(r)); }
};

/// @}

}  // namespace avlpath

#endif
