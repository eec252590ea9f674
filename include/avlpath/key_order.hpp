/// @file
/// How avlpath::tree orders its records for the core: a key extractor and a
/// less-than on keys, answering the core's descents.
#ifndef AVLPATH_KEY_ORDER_HPP
#define AVLPATH_KEY_ORDER_HPP

#include <functional>
#include <type_traits>
#include <utility>

#include "avlpath/core/order.hpp"

namespace avlpath {
namespace detail {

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
        bool after(core::Node n) const noexcept {
            return !order->less(key, order->key_of(*static_cast<const T*>(n)));
        }
        // Integer keys of the tree's own type under std::less<> are
        // answered as the C functions' stock comparisons are: from the two
        // values, equal by ==, so the next record is selected on one
        // compare's flags rather than on a -1/0/+1 built from two.
        static constexpr bool by_value =
            std::is_same_v<Compare, std::less<>> && std::is_integral_v<std::decay_t<K>> &&
            std::is_same_v<std::decay_t<decltype(std::declval<const KeyOf&>()(std::declval<const T&>()))>,
                           std::decay_t<K>>;
        template <class P = probe, std::enable_if_t<P::by_value, int> = 0>
        core::ValueAnswer<std::decay_t<K>> where(core::Node n) const noexcept {
            return {order->key_of(*static_cast<const T*>(n)), key};
        }
    };
    template <class K>
    auto bind(const K* key) const noexcept {
        if constexpr (std::is_trivially_copyable_v<K> && sizeof(K) <= 2 * sizeof(void*))
            return probe<K>{this, *key};
        else
            return probe<const K&>{this, *key};
    }
    template <class K>
    int side(core::Node n, const K& key) const noexcept {
        const auto& k = key_of(*static_cast<const T*>(n));
        return static_cast<int>(less(k, key)) - static_cast<int>(less(key, k));
    }
};

}  // namespace detail
}  // namespace avlpath

#endif
