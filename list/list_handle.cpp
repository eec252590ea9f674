// The list handle: construction, holders and copies.  The records are never
// visited: a handle destroyed with records in it leaves them, links and all,
// to the caller.
#include <cstdint>

#include "avlpath/list.h"
#include "core/holders.hpp"

namespace {

constexpr std::int32_t kListVersion = 258;

}  // namespace

extern "C" {

AVL_API LIST_Handle* AVL_CALL LIST_KonstruktorHandle(std::uint32_t o, AVL_ErrorFunc error) {
    return avl::new_handle<LIST_Handle>([&](LIST_Handle& h) noexcept {
        h.Body = LIST_Body{nullptr, nullptr, 0};
        h.PrevOffset = static_cast<std::uint16_t>(o);
        h.NextOffset = static_cast<std::uint16_t>(o + sizeof(void*));
        h.Error = error ? error : Gen_SysError;
        h.Destruktor = LIST_Destruktor;
        h.Dup = LIST_Dup;
        h.Copy = LIST_Copy;
        return true;
    });
}

AVL_API void AVL_CALL LIST_Destruktor(LIST_Handle* list) {
    if (avl::drop_holder(list)) avl::free_handle(list);
}

AVL_API LIST_Handle* AVL_CALL LIST_Dup(LIST_Handle* list) { return avl::add_holder(list); }

AVL_API LIST_Handle* AVL_CALL LIST_Copy(LIST_Handle* list) {
    return avl::new_handle<LIST_Handle>([&](LIST_Handle& copy) noexcept {
        copy = *list;
        copy.Body = LIST_Body{nullptr, nullptr, 0};
        return true;
    });
}

AVL_API std::int32_t AVL_CALL LIST_TestVersion(std::int32_t version) { return version == kListVersion ? 1 : 0; }

}  // extern "C"
