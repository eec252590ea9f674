// The list handle: construction, holders and copies.  The records are never
// visited: a handle destroyed with records in it leaves them, links and all,
// to the caller.
#include <cstdint>
#include <cstdlib>

#include "avlpath/list.h"

namespace {

constexpr std::int32_t kListVersion = 258;

}  // namespace

extern "C" {

AVL_API LIST_Handle* AVL_CALL LIST_KonstruktorHandle(std::uint32_t o, AVL_ErrorFunc error) {
    auto* h = static_cast<LIST_Handle*>(std::malloc(sizeof(LIST_Handle)));
    if (h == nullptr) return nullptr;
    h->Body = LIST_Body{nullptr, nullptr, 0};
    h->PrevOffset = static_cast<std::uint16_t>(o);
    h->NextOffset = static_cast<std::uint16_t>(o + sizeof(void*));
    h->Error = error ? error : Gen_SysError;
    h->Destruktor = LIST_Destruktor;
    h->Dup = LIST_Dup;
    h->Copy = LIST_Copy;
    h->RefCount = 1;
    return h;
}

AVL_API void AVL_CALL LIST_Destruktor(LIST_Handle* list) {
    if (--list->RefCount == 0) std::free(list);
}

AVL_API LIST_Handle* AVL_CALL LIST_Dup(LIST_Handle* list) {
    if (list->RefCount == 65535) return nullptr;
    ++list->RefCount;
    return list;
}

AVL_API LIST_Handle* AVL_CALL LIST_Copy(LIST_Handle* list) {
    auto* copy = static_cast<LIST_Handle*>(std::malloc(sizeof(LIST_Handle)));
    if (copy == nullptr) return nullptr;
    *copy = *list;
    copy->Body = LIST_Body{nullptr, nullptr, 0};
    copy->RefCount = 1;
    return copy;
}

AVL_API std::int32_t AVL_CALL LIST_TestVersion(std::int32_t version) { return version == kListVersion ? 1 : 0; }

}  // extern "C"
