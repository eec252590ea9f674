// The list operations: each exported function runs the core's algorithm with the
// handle's link offsets on the handle's body, and each mirror pair is one
// algorithm taking the end it works at.
#include <cstdint>

#include "avlpath/core/list.hpp"
#include "core/links.hpp"

using avl::End;
using avl::ListLinks;

extern "C" {

// The handle is dereferenced without a check, so list must not be null. Its offsets say where the
// links sit inside record: a handle constructed with o = 8 and 8-byte pointers has the previous
// link at byte 8 and the next at byte 16.
AVL_API void AVL_CALL LIST_InsertHead(LIST_Handle* list, void* record) { avl::list_insert(ListLinks(list), list->Body, record, End::Head); }
AVL_API void AVL_CALL LIST_InsertTail(LIST_Handle* list, void* record) { avl::list_insert(ListLinks(list), list->Body, record, End::Tail); }
// A LIST_Body carries no offsets, so the records in body must be linked at this handle's offsets;
// body itself must not be null.
AVL_API void AVL_CALL LIST_ConcatTail(LIST_Handle* list, LIST_Body* body) { avl::list_concat_tail(ListLinks(list), list->Body, *body); }
AVL_API void* AVL_CALL LIST_GetHead(LIST_Handle* list) { return avl::list_take(ListLinks(list), list->Body, End::Head); }
AVL_API void* AVL_CALL LIST_GetTail(LIST_Handle* list) { return avl::list_take(ListLinks(list), list->Body, End::Tail); }
// Makes the same call as LIST_DelNodeSucc and drops the returned pointer.
AVL_API void AVL_CALL LIST_DelNode(LIST_Handle* list, void* record) { avl::list_unlink(ListLinks(list), list->Body, record, End::Tail); }
AVL_API void* AVL_CALL LIST_DelNodePrev(LIST_Handle* list, void* record) { return avl::list_unlink(ListLinks(list), list->Body, record, End::Head); }
AVL_API void* AVL_CALL LIST_DelNodeSucc(LIST_Handle* list, void* record) { return avl::list_unlink(ListLinks(list), list->Body, record, End::Tail); }
// The bool becomes exactly 1 or 0 in a fixed 32-bit integer, which C callers can rely on.
AVL_API std::int32_t AVL_CALL LIST_TestNodefromHead(LIST_Handle* list, void* record) { return avl::list_contains(ListLinks(list), list->Body, record, End::Head) ? 1 : 0; }
AVL_API std::int32_t AVL_CALL LIST_TestNodefromTail(LIST_Handle* list, void* record) { return avl::list_contains(ListLinks(list), list->Body, record, End::Tail) ? 1 : 0; }
// End gives a direction from record here: Tail for the successor, Head for the predecessor.
AVL_API void* AVL_CALL LIST_WalkSucc(LIST_Handle* list, void* record) { return avl::list_step(ListLinks(list), list->Body, record, End::Tail); }
AVL_API void* AVL_CALL LIST_WalkPred(LIST_Handle* list, void* record) { return avl::list_step(ListLinks(list), list->Body, record, End::Head); }

}  // extern "C"
