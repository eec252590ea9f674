// Path stacks: one block of entries, a sentinel (null, -2) first, handled
// through a pointer to the entry after it (the base entry).  A stack for
// depth d has d + 1 entries after the sentinel: a path through d records
// plus the empty place below the last one.
#include <cstdlib>

#include "path.hpp"

namespace {

using avl::Entry;

std::size_t entries_for(std::int16_t depth) noexcept {
    return static_cast<std::size_t>(depth < 0 ? 0 : depth) + 2;
}

Entry* with_sentinel(Entry* block) noexcept {
    block[0] = Entry{nullptr, avl::kSentinel};
    return block + 1;
}

}  // namespace

extern "C" {

AVL_API std::int16_t AVL_CALL Deepth_Nodes(std::uint32_t n) { return avl::depth_for(n); }

AVL_API std::uint32_t AVL_CALL Nodes_Deepth(std::int16_t h) {
    const int top = static_cast<int>(avl::kMinRecordEntries) - 1;
    return avl::kMinRecords[static_cast<std::size_t>(h < 0 ? 0 : h > top ? top : h)];
}

AVL_API std::uint32_t AVL_CALL Nodes_Max(std::int16_t h) {
    if (h <= 0) return 0;
    if (h >= 32) return 4294967295u;
    return static_cast<std::uint32_t>((std::uint64_t{1} << h) - 1);
}

AVL_API Entry* AVL_CALL malloc_Stack_Deepth(std::int16_t d) {
    auto* block = static_cast<Entry*>(std::malloc(entries_for(d) * sizeof(Entry)));
    return block ? with_sentinel(block) : nullptr;
}

AVL_API Entry* AVL_CALL malloc_Stack_Nodes(std::uint32_t n) { return malloc_Stack_Deepth(Deepth_Nodes(n)); }

AVL_API Entry* AVL_CALL realloc_Stack_Deepth(Entry* stack, std::int16_t d) {
    if (stack == nullptr) return malloc_Stack_Deepth(d);
    auto* block = static_cast<Entry*>(std::realloc(stack - 1, entries_for(d) * sizeof(Entry)));
    return block ? block + 1 : nullptr;
}

AVL_API Entry* AVL_CALL realloc_Stack_Nodes(Entry* stack, std::uint32_t n) {
    Entry* base = realloc_Stack_Deepth(stack, Deepth_Nodes(n));
    return base ? with_sentinel(base - 1) : nullptr;
}

AVL_API void AVL_CALL free_Stack(Entry* stack) {
    if (stack != nullptr) std::free(stack - 1);
}

}  // extern "C"
