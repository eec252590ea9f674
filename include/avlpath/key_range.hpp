/// @file
/// The key ranges of avlpath::tree's cut, erase_and_dispose, summary_of and
/// count: each names the records it selects by one key (less ... unequal)
/// or two (between ... outside_open).  They hold references to their keys,
/// so they are made where they are used: t.cut(avlpath::between(low, high)).
#ifndef AVLPATH_KEY_RANGE_HPP
#define AVLPATH_KEY_RANGE_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <type_traits>

#include "avlpath/core/range.hpp"

namespace avlpath {

/// @addtogroup cxx_tree
/// @{

/// What a key range selects, by the kind of its bounds.
enum class range_kind {
    less,           ///< key(r) < key.
    less_equal,     ///< key(r) <= key.
    greater,        ///< key(r) > key.
    greater_equal,  ///< key(r) >= key.
    equal,          ///< key(r) == key.
    unequal,        ///< key(r) != key.
    between,        ///< low <= key(r) <= high.
    between_open,   ///< low < key(r) < high.
    outside,        ///< key(r) < low or key(r) > high.
    outside_open    ///< key(r) <= low or key(r) >= high.
};

/// A key range bounded by one key, of kind Kind.
template <class K, range_kind Kind>
struct one_key_range {
    static constexpr range_kind kind = Kind;  ///< What it selects.
    explicit one_key_range(const K& k) noexcept : key(k) {}  ///< Refers to k.
    const K& key;  ///< The bound.
};

/// A key range bounded by two keys, of kind Kind.
template <class K, range_kind Kind>
struct two_key_range {
    static constexpr range_kind kind = Kind;  ///< What it selects.
    two_key_range(const K& l, const K& h) noexcept : low(l), high(h) {}  ///< Refers to l and h.
    const K& low;   ///< The lower bound.
    const K& high;  ///< The upper bound.
};

/// The records with key(r) < key.
template <class K>
struct less : one_key_range<K, range_kind::less> {
    using one_key_range<K, range_kind::less>::one_key_range;
};
/// The records with key(r) <= key.
template <class K>
struct less_equal : one_key_range<K, range_kind::less_equal> {
    using one_key_range<K, range_kind::less_equal>::one_key_range;
};
/// The records with key(r) > key.
template <class K>
struct greater : one_key_range<K, range_kind::greater> {
    using one_key_range<K, range_kind::greater>::one_key_range;
};
/// The records with key(r) >= key.
template <class K>
struct greater_equal : one_key_range<K, range_kind::greater_equal> {
    using one_key_range<K, range_kind::greater_equal>::one_key_range;
};
/// The records with key(r) == key.
template <class K>
struct equal : one_key_range<K, range_kind::equal> {
    using one_key_range<K, range_kind::equal>::one_key_range;
};
/// The records with key(r) != key.
template <class K>
struct unequal : one_key_range<K, range_kind::unequal> {
    using one_key_range<K, range_kind::unequal>::one_key_range;
};
/// The records with low <= key(r) <= high.
template <class K>
struct between : two_key_range<K, range_kind::between> {
    using two_key_range<K, range_kind::between>::two_key_range;
};
/// The records with low < key(r) < high.
template <class K>
struct between_open : two_key_range<K, range_kind::between_open> {
    using two_key_range<K, range_kind::between_open>::two_key_range;
};
/// The records with key(r) < low or key(r) > high.
template <class K>
struct outside : two_key_range<K, range_kind::outside> {
    using two_key_range<K, range_kind::outside>::two_key_range;
};
/// The records with key(r) <= low or key(r) >= high.
template <class K>
struct outside_open : two_key_range<K, range_kind::outside_open> {
    using two_key_range<K, range_kind::outside_open>::two_key_range;
};

/// @cond
template <class K> less(const K&) -> less<K>;
template <class K> less_equal(const K&) -> less_equal<K>;
template <class K> greater(const K&) -> greater<K>;
template <class K> greater_equal(const K&) -> greater_equal<K>;
template <class K> equal(const K&) -> equal<K>;
template <class K> unequal(const K&) -> unequal<K>;
template <class K> between(const K&, const K&) -> between<K>;
template <class K> between_open(const K&, const K&) -> between_open<K>;
template <class K> outside(const K&, const K&) -> outside<K>;
template <class K> outside_open(const K&, const K&) -> outside_open<K>;
/// @endcond

/// @}

namespace detail {

template <class R, class = void> struct is_key_range : std::false_type {};
template <class R>
struct is_key_range<R, std::enable_if_t<std::is_same_v<std::decay_t<decltype(R::kind)>, range_kind>>> : std::true_type {};

// How each key range maps onto the core's cuts: one-sided ranges cut at a
// gap (ties: the side the equal records lie on, take: the side cut out), the
// others at a range anchor (inside: the range's records, or the rest).
template <range_kind Kind>
struct kind_traits {
    static constexpr bool one_sided = Kind <= range_kind::greater_equal;
    static constexpr core::Side ties = Kind == range_kind::less || Kind == range_kind::greater_equal
                                           ? core::Side::Right
                                           : core::Side::Left;
    static constexpr core::Side take = Kind <= range_kind::less_equal ? core::Side::Left : core::Side::Right;
    static constexpr core::Bounds bounds = Kind <= range_kind::unequal                                ? core::Bounds::Key
                                           : Kind == range_kind::between || Kind == range_kind::outside ? core::Bounds::Closed
                                                                                                      : core::Bounds::Open;
    static constexpr bool inside =
        Kind == range_kind::equal || Kind == range_kind::between || Kind == range_kind::between_open;
};
template <class Range>
using range_traits = kind_traits<Range::kind>;

template <class K, range_kind Kind> const K* low_of(const one_key_range<K, Kind>& r) noexcept { return &r.key; }
template <class K, range_kind Kind> const K* high_of(const one_key_range<K, Kind>& r) noexcept { return &r.key; }
template <class K, range_kind Kind> const K* low_of(const two_key_range<K, Kind>& r) noexcept { return &r.low; }
template <class K, range_kind Kind> const K* high_of(const two_key_range<K, Kind>& r) noexcept { return &r.high; }

// The core's range of a two-sided descriptor, over keys of the descriptor's
// own type (which need not be the tree's key type).
template <class Range>
auto core_range(const Range& r) noexcept {
    return core::Range<decltype(low_of(r))>{{low_of(r), high_of(r)}, range_traits<Range>::bounds};
}

}  // namespace detail

}  // namespace avlpath

#endif  // C++17
#endif
