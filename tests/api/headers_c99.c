/* Every public header, included together by a C99 translation unit. */
#include <avlpath/error.h>
#include <avlpath/list.h>
#include <avlpath/tree.h>

#include <stddef.h>

/* The link block a record embeds is laid out like AVL_LinkRecord. */
typedef char left_first[offsetof(AVL_LinkRecord, Left) == 0 ? 1 : -1];
typedef char right_next[offsetof(AVL_LinkRecord, Right) == sizeof(void *) ? 1 : -1];
typedef char balance_last[offsetof(AVL_LinkRecord, Balance) == 2 * sizeof(void *) ? 1 : -1];

int avlpath_headers_c99(void);
int avlpath_headers_c99(void) { return AVL_TestVersion(259) + LIST_TestVersion(258); }
