// The order policies: Compare(record + key offset, key), kept only by its
// sign (-1: the key lies before the record, +1: after it).  Compare is the
// caller's comparator through its pointer, or a function object whose call
// the compiler inlines into every descent.
#ifndef AVLPATH_CORE_ORDER_HPP
#define AVLPATH_CORE_ORDER_HPP

#include <cstdint>

#include "avlpath/core/field.hpp"

namespace avlpath::core {

template <class Compare>
class KeyOrder {
public:
    constexpr KeyOrder(Compare compare, std::uint16_t key_offset) noexcept
        : compare_(compare), key_offset_(key_offset) {}

    int operator()(Node n, void* key) const noexcept {
        const std::int32_t r = compare_(static_cast<unsigned char*>(n) + key_offset_, key);
        return (r > 0) - (r < 0);
    }

private:
    Compare compare_;
    std::uint16_t key_offset_;
};

}  // namespace avlpath::core

#endif
