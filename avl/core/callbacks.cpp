// The stock node callbacks: records lent to the tree (by pointer or by a
// variable holding one), refused insertions, duplicate policies and release
// through the runtime heap.
#include <cstdlib>

#include "avlpath/tree.h"

extern "C" {

AVL_API void* AVL_CALL AVL_Malloc_RetHandlePointer(void*, void* data) { return *static_cast<void**>(data); }
AVL_API void* AVL_CALL AVL_Malloc_RetHandleDirekt(void*, void* data) { return data; }
AVL_API void* AVL_CALL AVL_Malloc_RetNull(void*, void*) { return nullptr; }

AVL_API void* AVL_CALL AVL_Realloc_RetGivenHandle(void* record, void*, void*) { return record; }
AVL_API void* AVL_CALL AVL_Realloc_RetHandlePointer(void*, void*, void* data) { return *static_cast<void**>(data); }
AVL_API void* AVL_CALL AVL_Realloc_RetHandleDirekt(void*, void*, void* data) { return data; }

AVL_API void* AVL_CALL AVL_Free_RetNULL(void*, void*, void*) { return nullptr; }
AVL_API void* AVL_CALL AVL_Free_FreeMem(void* record, void*, void*) {
    std::free(record);
    return nullptr;
}

AVL_API void AVL_CALL AVL_Kill_Ret(void*, void*) {}
AVL_API void AVL_CALL AVL_Kill_FreeMem(void* record, void*) { std::free(record); }

}  // extern "C"
