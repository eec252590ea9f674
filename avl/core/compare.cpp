// The stock comparators.  Compare(field, key) answers where the key lies
// relative to the record: -1 before it, +1 after it.  The integer ones give
// descending trees (-1 when the field's value is the smaller), the pointer,
// floating-point and string ones ascending trees; the reversed string one is
// descending again.
#include <cstdint>
#include <cstring>

#include "avlpath/tree.h"
#include "platform/runtime.hpp"

namespace {

// The field is an address inside a caller's record, so nothing promises its
// alignment.
template <class T>
T read(const void* at) noexcept {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// -1 when the field's value is the smaller: the larger values go left.
template <class T>
std::int32_t larger_first(T field, T key) noexcept {
    return field < key ? -1 : field > key ? +1 : 0;
}

template <class T>
std::int32_t larger_first_at(const void* field, const void* key) noexcept {
    return larger_first(read<T>(field), read<T>(key));
}

// -1 when the field's value is the greater; any NaN answers +1, so a NaN key
// is never found and always goes right.
template <class T>
std::int32_t smaller_first_at(const void* field, const void* key) noexcept {
    const T f = read<T>(field), k = read<T>(key);
    if (f > k) return -1;
    if (f == k) return 0;
    return +1;
}

std::int32_t sign(int r) noexcept { return (r > 0) - (r < 0); }

}  // namespace

extern "C" {

AVL_API std::int32_t AVL_CALL AVL_CMP_SignedChar(void* field, void* key) { return larger_first_at<std::int8_t>(field, key); }
AVL_API std::int32_t AVL_CALL AVL_CMP_UnsignedChar(void* field, void* key) { return larger_first_at<std::uint8_t>(field, key); }
AVL_API std::int32_t AVL_CALL AVL_CMP_SignedShort(void* field, void* key) { return larger_first_at<std::int16_t>(field, key); }
AVL_API std::int32_t AVL_CALL AVL_CMP_UnsignedShort(void* field, void* key) { return larger_first_at<std::uint16_t>(field, key); }
AVL_API std::int32_t AVL_CALL AVL_CMP_SignedLong(void* field, void* key) { return larger_first_at<std::int32_t>(field, key); }
AVL_API std::int32_t AVL_CALL AVL_CMP_Time(void* field, void* key) { return larger_first_at<std::int32_t>(field, key); }

AVL_API std::int32_t AVL_CALL AVL_CMP_HandleDirekt(void* field, void* key) {
    return larger_first(read<std::uint32_t>(field), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key)));
}

AVL_API std::int32_t AVL_CALL AVL_CMP_HandlePointer(void* field, void* key) { return smaller_first_at<std::uint32_t>(field, key); }
AVL_API std::int32_t AVL_CALL AVL_CMP_Float(void* field, void* key) { return smaller_first_at<float>(field, key); }
AVL_API std::int32_t AVL_CALL AVL_CMP_Double(void* field, void* key) { return smaller_first_at<double>(field, key); }

AVL_API std::int32_t AVL_CALL AVL_CMP_String(void* field, void* key) {
    if (key == nullptr) return +1;
    return sign(std::strcmp(static_cast<const char*>(key), static_cast<const char*>(field)));
}

AVL_API std::int32_t AVL_CALL AVL_CMP_String_Upper(void* field, void* key) {
    if (key == nullptr) return +1;
    return sign(avl::platform::compare_ignoring_case(static_cast<const char*>(key), static_cast<const char*>(field)));
}

AVL_API std::int32_t AVL_CALL AVL_CMP_StringRevers(void* field, void* key) {
    if (key == nullptr) return -1;
    return -sign(std::strcmp(static_cast<const char*>(key), static_cast<const char*>(field)));
}

AVL_API std::int32_t AVL_CALL AVL_CMP_String_to_Norm(void* value, void*) {
    return sign(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(value)));
}

}  // extern "C"
