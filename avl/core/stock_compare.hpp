// The stock comparisons, inline: the exported AVL_CMP_* functions call them,
// and the C operations run them inlined when a handle holds one of those
// functions (see with_order in c_tree.hpp).  Compare(field, key) answers
// where the key lies relative to the record: -1 before it, +1 after it.  The
// integer ones give descending trees (-1 when the field's value is the
// smaller), the pointer, floating-point and string ones ascending trees; the
// reversed string one is descending again.
#pragma once

#include <cstdint>
#include <cstring>

#include "avlpath/core/order.hpp"
#include "avlpath/tree.h"
#include "core/links.hpp"
#include "platform/runtime.hpp"

// On ELF targets the exported stock comparators sit in a section of their
// own, whose bounds the linker names, so one range test tells the caller's
// comparators from them before any of the fourteen is compared; elsewhere
// every pointer goes through the fourteen comparisons.
#if defined(__ELF__)
#define AVLPATH_STOCK_SECTION __attribute__((section("avlpath_stock_compare")))
extern "C" __attribute__((visibility("hidden"))) const char __start_avlpath_stock_compare[];
extern "C" __attribute__((visibility("hidden"))) const char __stop_avlpath_stock_compare[];
#else
#define AVLPATH_STOCK_SECTION
#endif

namespace avl::stock {

// Whether f may be one of the exported stock comparators.
inline bool maybe_stock(AVL_CompareFunc f) noexcept {
#if defined(__ELF__)
    const auto at = reinterpret_cast<std::uintptr_t>(f);
    return at - reinterpret_cast<std::uintptr_t>(__start_avlpath_stock_compare) <
           static_cast<std::uintptr_t>(__stop_avlpath_stock_compare - __start_avlpath_stock_compare);
#else
    (void)f;
    return true;
#endif
}

inline std::int32_t sign_of(int r) noexcept { return (r > 0) - (r < 0); }

// -1 when the field's value is the smaller: the larger values go left.
// Both written without branches: a descent's next step then waits on a
// conditional move rather than on a guess that fails every other level.
template <class T>
std::int32_t larger_first(T field, T key) noexcept {
    return static_cast<std::int32_t>(field > key) - static_cast<std::int32_t>(field < key);
}

// -1 when the field's value is the greater; any NaN answers +1, so a NaN key
// is never found and always goes right.
template <class T>
std::int32_t smaller_first(T field, T key) noexcept {
    return 1 - 2 * static_cast<std::int32_t>(field > key) - static_cast<std::int32_t>(field == key);
}

// A comparison of values of type T, read from the field and from the key's
// address (or, with Direct, the key's address itself taken as the value),
// the smaller values first (Ascending, smaller_first) or the larger ones
// (larger_first).  The field is an address inside a caller's record, so
// nothing promises its alignment.  bind reads the key once for a whole
// descent.
template <class T, bool Ascending, bool Direct = false>
struct ValueCompare {
    // The questions of core::ask, each one comparison of the two values.
    using Answer = ValueAnswer<T, !Ascending>;
    struct Bound {
        T key;
        std::int32_t operator()(const void* field) const noexcept {
            const T value = load<T>(field, 0);
            return Ascending ? smaller_first(value, key) : larger_first(value, key);
        }
        Answer where(const void* field) const noexcept { return {load<T>(field, 0), key}; }
    };
    static T value(const void* key) noexcept {
        if constexpr (Direct)
            return static_cast<T>(reinterpret_cast<std::uintptr_t>(key));
        else
            return load<T>(key, 0);
    }
    Bound bind(const void* key) const noexcept { return {value(key)}; }
    std::int32_t operator()(const void* field, const void* key) const noexcept { return bind(key)(field); }
};

template <class T>
using LargerFirst = ValueCompare<T, false>;
template <class T>
using SmallerFirst = ValueCompare<T, true>;
// The key is the 32-bit value itself, passed as the pointer.
using HandleDirect = ValueCompare<std::uint32_t, false, true>;

struct String {
    std::int32_t operator()(const void* field, const void* key) const noexcept {
        if (key == nullptr) return +1;
        return sign_of(std::strcmp(static_cast<const char*>(key), static_cast<const char*>(field)));
    }
};

struct StringUpper {
    std::int32_t operator()(const void* field, const void* key) const noexcept {
        if (key == nullptr) return +1;
        return sign_of(platform::compare_ignoring_case(static_cast<const char*>(key), static_cast<const char*>(field)));
    }
};

struct StringReverse {
    std::int32_t operator()(const void* field, const void* key) const noexcept {
        if (key == nullptr) return -1;
        return -sign_of(std::strcmp(static_cast<const char*>(key), static_cast<const char*>(field)));
    }
};

// The sign of the field's address taken as a number; the key is not read.
struct ToNorm {
    std::int32_t operator()(const void* value, const void*) const noexcept {
        return sign_of(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(value)));
    }
};

}  // namespace avl::stock
