// The C insertions: the record comes from Malloc once the descent has
// found its place, and Replace settles an equal record through Realloc.
// Each is flattened into one function, descent, growth and rotation: what
// runs between an insertion's last load and the next one's first is then a
// few dozen instructions fewer, so consecutive insertions overlap the more.
// (GCC inlines the whole chain; clang 14 leaves its calls as they were.)
#include "avlpath/core/insert.hpp"
#include "core/c_tree.hpp"

namespace avl {

namespace {

template <OnEqual policy>
AVLPATH_CORE_FLATTEN void* insert_record(AVL_Handle* h, void* key, void* data) noexcept {
    const AVL_VirtualTable* v = h->Virtuals;
    return with_order(h, [&](const auto& t) {
        return insert<policy>(
            t, key, [&] { return v->Malloc(key, data); }, [&](Node found) { return v->Realloc(found, key, data); });
    });
}

}  // namespace

}  // namespace avl

using avl::OnEqual;

extern "C" {

AVL_API void* AVL_CALL AVL_Insert(AVL_Handle* tree, void* key, void* data) { return avl::insert_record<OnEqual::Beside>(tree, key, data); }
AVL_API void* AVL_CALL AVL_InsertStabil(AVL_Handle* tree, void* key, void* data) { return avl::insert_record<OnEqual::After>(tree, key, data); }
AVL_API void* AVL_CALL AVL_InsertUnique(AVL_Handle* tree, void* key, void* data) { return avl::insert_record<OnEqual::Refuse>(tree, key, data); }
AVL_API void* AVL_CALL AVL_InsertSearchKey(AVL_Handle* tree, void* key, void* data) { return avl::insert_record<OnEqual::Found>(tree, key, data); }
AVL_API void* AVL_CALL AVL_InsertKey(AVL_Handle* tree, void* key, void* data) { return avl::insert_record<OnEqual::Replace>(tree, key, data); }
AVL_API void* AVL_CALL AVL_InsertGetKey(AVL_Handle* tree, void* key, void* data) { return avl::insert_record<OnEqual::Take>(tree, key, data); }

}  // extern "C"
