// The stock comparators, exported over the inline comparisons the
// operations also run directly.
#include "core/stock_compare.hpp"

#include "avlpath/tree.h"

namespace stock = avl::stock;

// All in one section of their own, so that with_order tells a comparator of
// the caller's from these by one address range (see stock_compare.hpp).
#define AVLPATH_STOCK AVLPATH_STOCK_SECTION

extern "C" {

// A field of 5 against a key of 3 gives 1 - 0 = +1, so the smaller key goes right.
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_SignedChar(void* field, void* key) { return stock::LargerFirst<std::int8_t>{}(field, key); }
// Signedness decides the order: byte 0xFF is 255 here and sorts before 1, but in
// AVL_CMP_SignedChar it is -1 and sorts after 1.
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_UnsignedChar(void* field, void* key) { return stock::LargerFirst<std::uint8_t>{}(field, key); }
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_SignedShort(void* field, void* key) { return stock::LargerFirst<std::int16_t>{}(field, key); }
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_UnsignedShort(void* field, void* key) { return stock::LargerFirst<std::uint16_t>{}(field, key); }
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_SignedLong(void* field, void* key) { return stock::LargerFirst<std::int32_t>{}(field, key); }
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_Time(void* field, void* key) { return stock::LargerFirst<std::int32_t>{}(field, key); }
// The pointer passed as key is the value itself, cut to 32 bits, and is not dereferenced.
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_HandleDirekt(void* field, void* key) { return stock::HandleDirect{}(field, key); }
// Here key is an address to read 32 bits from, and the order is ascending: field 7 and key 9 give
// 1 - 0 - 0 = +1, where AVL_CMP_HandleDirekt gives -1 for the same values. The two cannot be
// exchanged on a filled tree.
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_HandlePointer(void* field, void* key) { return stock::SmallerFirst<std::uint32_t>{}(field, key); }
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_Float(void* field, void* key) { return stock::SmallerFirst<float>{}(field, key); }
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_Double(void* field, void* key) { return stock::SmallerFirst<double>{}(field, key); }
// The text lies in the record itself, as field goes to strcmp unchanged. A null key answers +1
// against every record, so it is never found.
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_String(void* field, void* key) { return stock::String{}(field, key); }
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_String_Upper(void* field, void* key) { return stock::StringUpper{}(field, key); }
// A null key answers -1 here, the mirror of AVL_CMP_String.
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_StringRevers(void* field, void* key) { return stock::StringReverse{}(field, key); }
// Only the low 32 bits count: 0x80000000 gives -1.
AVLPATH_STOCK AVL_API std::int32_t AVL_CALL AVL_CMP_String_to_Norm(void* value, void* key) { return stock::ToNorm{}(value, key); }

}  // extern "C"

#undef AVLPATH_STOCK
