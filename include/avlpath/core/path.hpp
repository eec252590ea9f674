// The path stack: entry constants, the depth bounds a stack is sized by,
// and re-attaching a subtree on a recorded side.
#ifndef AVLPATH_CORE_PATH_HPP
#define AVLPATH_CORE_PATH_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "avlpath/core/links.hpp"

namespace avlpath::core {

// A path's entry: a record and the side the path takes below it.  The
// stack's memory also serves work other than paths (rebalance's scratch,
// the measures' and del_subtree's work stacks, the walk machine's states);
// each such use keeps its own number where a path keeps its side, through
// accessors named for it beside its code, so Direction always means a side.
using Entry = AVL_StackEntry;

constexpr std::int32_t kGoLeft = -1;
constexpr std::int32_t kGoRight = +1;
constexpr std::int32_t kPathEnd = 0;
constexpr std::int32_t kSentinel = -2;

constexpr bool is_step(std::int32_t dir) noexcept { return dir == kGoLeft || dir == kGoRight; }
constexpr Side side_of(std::int32_t dir) noexcept { return dir < 0 ? Side::Left : Side::Right; }

// Least record count of a balanced tree of each height (an empty tree has
// height 0).  The last entry is capped at the largest 32-bit count; the rule
// would give 4807526975.
constexpr std::size_t kMinRecordEntries = 47;
constexpr std::array<std::uint32_t, kMinRecordEntries> kMinRecords = [] {
    std::array<std::uint32_t, kMinRecordEntries> t{};
    t[1] = 1;
    for (std::size_t h = 2; h + 1 < kMinRecordEntries; ++h) t[h] = t[h - 1] + t[h - 2] + 1;
    t[kMinRecordEntries - 1] = 4294967295u;
    return t;
}();

// The least h whose minimum record count is at least n: no balanced tree of
// n records is higher.
constexpr std::int16_t depth_for(std::uint32_t n) noexcept {
    std::size_t low = 0, high = kMinRecordEntries;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (kMinRecords[mid] < n)
            low = mid + 1;
        else
            high = mid;
    }
    return static_cast<std::int16_t>(low);
}

// A handle's stack must hold a path through every tree whose record count
// fits the 32-bit counts of the interface.  With 4-byte pointers no process
// holds more than 2^32 / 12 records, which keeps the 42-entry stack.
constexpr std::uint32_t kHandleNodeBound = sizeof(void*) == 4 ? 357913941u : 4294967295u;
constexpr int kHandleDepth = depth_for(kHandleNodeBound);
static_assert(kHandleDepth == (sizeof(void*) == 4 ? 41 : 46));

// Hangs child below the parent entry's record on the side the entry names;
// an entry without a step direction is left alone.
template <class L>
void reattach(const L& links, const Entry& parent, Node child) noexcept {
    if (is_step(parent.Direction)) links.set_child(parent.Node, side_of(parent.Direction), child);
}

}  // namespace avlpath::core

#endif
