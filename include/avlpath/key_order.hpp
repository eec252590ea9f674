/// @file
/// How avlpath::tree orders its records for the core: a key extractor and a
/// less-than on keys, answering the core's descents.
#ifndef AVLPATH_KEY_ORDER_HPP
#define AVLPATH_KEY_ORDER_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "avlpath/core/order.hpp"

namespace avlpath {

/// An order option of avlpath::tree: keys compared by Compare, and records
/// of equal keys kept in the order of their addresses, so that a record's
/// own place is found by one descent however many share its key (erase(r),
/// unlink(r), erase(iterator_to(r)) in O(log n)).  Without it, equal keys
/// lie in the order of their insertion (insert_equal) and finding one
/// record among them walks their run.
/// @code
/// avlpath::tree<timer, &timer::hook, expiry_of, avlpath::ties_by_address<>> timers;
/// @endcode
template <class Compare = std::less<>>
struct ties_by_address {
    Compare less{};  ///< The order of the keys.
    /// Whether key a comes before key b.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        return less(a, b);
    }
};

namespace detail {

template <class Compare> struct is_ties_by_address : std::false_type {};
template <class Compare> struct is_ties_by_address<ties_by_address<Compare>> : std::true_type {};
// The order of the keys alone.
template <class Compare> struct key_compare { using type = Compare; };
template <class Compare> struct key_compare<ties_by_address<Compare>> { using type = Compare; };

// A record's key with the record's address: what a descent that places or
// finds that one record goes by under ties_by_address.  Only the record
// itself compares equal to it.
template <class K>
struct placed_key {
    K key;
    const void* record;
};

// The key type a placed key holds (void for any other key).
template <class K> struct placed_key_of { using type = void; };
template <class K> struct placed_key_of<placed_key<K>> { using type = K; };

// The answer for a placed integer key: by value, then by address.
template <class V>
struct placed_answer {
    V field, key;
    core::Node n;
    const void* record;
    bool equal() const noexcept { return field == key && n == record; }
    bool left() const noexcept { return key < field || (key == field && std::less<const void*>()(record, n)); }
    std::int32_t step() const noexcept { return -static_cast<std::int32_t>(left()) | 1; }
    core::Node pick(const core::Children& c) const noexcept { return left() ? c.left : c.right; }
};

// The order of the core from a key extractor and a less-than on keys.  Keys
// are passed to the core by address.
template <class T, class KeyOf, class Compare>
struct key_order {
    KeyOf key_of;
    Compare less;

    // A small key is copied into the probe, so the path stores of a descent
    // cannot make it be read again at every level.
    template <class K>
    struct probe {
        const key_order* order;
        K key;
        int operator()(core::Node n) const noexcept { return order->side(n, key); }
        bool after(core::Node n) const noexcept { return order->goes_after(n, key); }
        bool beyond(core::Node n) const noexcept { return order->goes_beyond(n, key); }
        // Integer keys of the tree's own type under std::less<> are
        // answered as the C functions' stock comparisons are: from the two
        // values, equal by ==, so the next record is selected on one
        // compare's flags rather than on a -1/0/+1 built from two.
        static constexpr bool by_value =
            std::is_same_v<typename key_compare<Compare>::type, std::less<>> && std::is_integral_v<std::decay_t<K>> &&
            std::is_same_v<std::decay_t<decltype(std::declval<const KeyOf&>()(std::declval<const T&>()))>,
                           std::decay_t<K>>;
        template <class P = probe, std::enable_if_t<P::by_value, int> = 0>
        core::ValueAnswer<std::decay_t<K>> where(core::Node n) const noexcept {
            return {order->key_of(*static_cast<const T*>(n)), key};
        }
        // A placed key of such an integer is answered from the values and
        // the two addresses alike.
        using placed_type = typename placed_key_of<std::decay_t<K>>::type;
        static constexpr bool placed_by_value =
            std::is_same_v<typename key_compare<Compare>::type, std::less<>> && std::is_integral_v<placed_type> &&
            std::is_same_v<std::decay_t<decltype(std::declval<const KeyOf&>()(std::declval<const T&>()))>, placed_type>;
        template <class P = probe, std::enable_if_t<P::placed_by_value, int> = 0>
        auto where(core::Node n) const noexcept {
            return placed_answer<decltype(key.key)>{order->key_of(*static_cast<const T*>(n)), key.key, n, key.record};
        }
    };
    template <class K>
    auto bind(const K* key) const noexcept {
        // A string literal's array is held as the pointer it decays to, as
        // a function taking it by value would.
        if constexpr (std::is_array_v<K>)
            return probe<const std::remove_extent_t<K>*>{this, *key};
        else if constexpr (std::is_trivially_copyable_v<K> && sizeof(K) <= 2 * sizeof(void*))
            return probe<K>{this, *key};
        else
            return probe<const K&>{this, *key};
    }
    template <class K>
    int side(core::Node n, const K& key) const noexcept {
        const auto& k = key_of(*static_cast<const T*>(n));
        return static_cast<int>(less(k, key)) - static_cast<int>(less(key, k));
    }
    template <class K>
    int side(core::Node n, const placed_key<K>& p) const noexcept {
        const int by_key = side(n, p.key);
        const std::less<const void*> before;
        return by_key != 0 ? by_key : static_cast<int>(before(n, p.record)) - static_cast<int>(before(p.record, n));
    }
    template <class K>
    bool goes_after(core::Node n, const K& key) const noexcept {
        return !less(key, key_of(*static_cast<const T*>(n)));
    }
    template <class K>
    bool goes_after(core::Node n, const placed_key<K>& p) const noexcept {
        return side(n, p) >= 0;
    }
    template <class K>
    bool goes_beyond(core::Node n, const K& key) const noexcept {
        return less(key_of(*static_cast<const T*>(n)), key);
    }
    template <class K>
    bool goes_beyond(core::Node n, const placed_key<K>& p) const noexcept {
        return side(n, p) > 0;
    }
};

}  // namespace detail
}  // namespace avlpath

#endif  // C++17
#endif
