// The C functions that take a position trust nothing but its address: a
// position made on another handle, the sentinel, a pointer past the last
// entry or into the middle of one would have them read and relink records
// of another tree, or of none.  Each checks, before anything changes, that
// the position is an entry of its own handle's stack, and otherwise reports
// it and does nothing.
#pragma once

#include <bit>
#include <cstdint>

#include "avlpath/core/tree.hpp"
#include "core/path.hpp"

namespace avl {

// Whether p is one of h's stack entries from the base entry to the last.
// Compared as numbers: a foreign pointer lies in no array of this stack, so
// comparing it as a pointer would be undefined.  The offset from the base,
// rotated right by an entry's bits, is the entry's index when it is a
// multiple of an entry's size, and has high bits set when it is not (or
// lies before the base): one compare sees both.
inline bool on_own_stack(const AVL_Handle* h, const AVL_StackEntry* p) noexcept {
    static_assert(std::has_single_bit(sizeof(AVL_StackEntry)));
    constexpr int kEntryBits = std::countr_zero(sizeof(AVL_StackEntry));
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(h->Stack);
    return std::rotr(offset, kEntryBits) <= static_cast<std::uintptr_t>(kHandleDepth);
}

// Tells h's handler that the function f was given a position outside the
// stack.  Kept out of line, off the callers' hot paths.
[[gnu::cold, gnu::noinline]] inline void refuse_position(const AVL_Handle* h, FuncCode f) noexcept {
    if (h->Error != nullptr) h->Error(static_cast<std::int32_t>(f), static_cast<std::int32_t>(ErrCode::OutsidePath));
}

// True when p is an entry of h's stack; else reports for f.
inline bool own_position(const AVL_Handle* h, const AVL_StackEntry* p, FuncCode f) noexcept {
    if (on_own_stack(h, p)) [[likely]]
        return true;
    refuse_position(h, f);
    return false;
}

// True when from and to are entries of h's stack with from not above to, as
// the two ends of one path are; else reports for f.
inline bool own_path(const AVL_Handle* h, const AVL_StackEntry* from, const AVL_StackEntry* to, FuncCode f) noexcept {
    if (on_own_stack(h, from) && on_own_stack(h, to) && from <= to) [[likely]]
        return true;
    refuse_position(h, f);
    return false;
}

}  // namespace avl
