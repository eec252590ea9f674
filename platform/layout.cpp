// The public structures are shared with callers built by other compilers, so
// their layout is fixed for each pointer width.  4-byte pointers: 32-bit
// Linux and 32-bit Windows alike; 8-byte pointers: 64-bit Linux and 64-bit
// Windows alike, as no structure holds a long.
#include <cstddef>

#include "avlpath/list.h"
#include "avlpath/tree.h"

namespace {

constexpr std::size_t P = sizeof(void*);
static_assert(P == 4 || P == 8, "only 4- and 8-byte pointers are laid out");

// The link block: left link at o, right link at o + P, balance at o + 2P.
static_assert(offsetof(AVL_LinkRecord, Left) == 0);
static_assert(offsetof(AVL_LinkRecord, Right) == P);
static_assert(offsetof(AVL_LinkRecord, Balance) == 2 * P);
static_assert(sizeof(AVL_LinkRecord) == 3 * P);

static_assert(offsetof(AVL_StackEntry, Node) == 0);
static_assert(offsetof(AVL_StackEntry, Direction) == P);
static_assert(sizeof(AVL_StackEntry) == 2 * P);

// The three 16-bit offsets fill the first 8 bytes, two pointer slots with
// 4-byte pointers and one with 8-byte ones.
constexpr std::size_t kHandleFirst = 8;
static_assert(offsetof(AVL_Handle, LeftOffset) == 0);
static_assert(offsetof(AVL_Handle, RightOffset) == 2);
static_assert(offsetof(AVL_Handle, BalanceOffset) == 4);
static_assert(offsetof(AVL_Handle, Virtuals) == kHandleFirst);
static_assert(offsetof(AVL_Handle, Stack) == kHandleFirst + P);
static_assert(offsetof(AVL_Handle, Root) == kHandleFirst + 2 * P);
static_assert(offsetof(AVL_Handle, KeyOffset) == kHandleFirst + 3 * P);
static_assert(offsetof(AVL_Handle, Compare) == kHandleFirst + 4 * P);
static_assert(offsetof(AVL_Handle, Error) == kHandleFirst + 5 * P);
static_assert(offsetof(AVL_Handle, Destruktor) == kHandleFirst + 6 * P);
static_assert(offsetof(AVL_Handle, Dup) == kHandleFirst + 7 * P);
static_assert(offsetof(AVL_Handle, Copy) == kHandleFirst + 8 * P);
static_assert(offsetof(AVL_Handle, RefCount) == kHandleFirst + 9 * P);
static_assert(sizeof(AVL_Handle) == (P == 4 ? 48 : 88));

static_assert(offsetof(LIST_Body, Head) == 0);
static_assert(offsetof(LIST_Body, Tail) == P);
static_assert(offsetof(LIST_Body, Count) == 2 * P);
static_assert(sizeof(LIST_Body) == 3 * P);

static_assert(offsetof(LIST_Handle, PrevOffset) == 0);
static_assert(offsetof(LIST_Handle, NextOffset) == 2);
static_assert(offsetof(LIST_Handle, Body) == P);
static_assert(offsetof(LIST_Handle, Error) == 4 * P);
static_assert(offsetof(LIST_Handle, Destruktor) == 5 * P);
static_assert(offsetof(LIST_Handle, Dup) == 6 * P);
static_assert(offsetof(LIST_Handle, Copy) == 7 * P);
static_assert(offsetof(LIST_Handle, RefCount) == 8 * P);
static_assert(sizeof(LIST_Handle) == 9 * P);

}  // namespace
