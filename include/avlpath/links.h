/** @file
 * The records' link block and the path stack's entry: the layouts the C
 * interface (tree.h), the C++ trees and the core algorithms under both
 * share.  Usable from C99 and C++.
 */
#ifndef AVLPATH_LINKS_H
#define AVLPATH_LINKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** @addtogroup c_types
 * @{ */

/** One step of a recorded path. */
typedef struct AVL_StackEntry {
    void *Node;         /**< The record at this step; null at an empty place. */
    /** -1: the path goes on into the left subtree of Node, +1 into the
     * right one, 0: the path ends here, -2: the sentinel before the base
     * entry. */
    int32_t Direction;
} AVL_StackEntry;

/** A record's link block, and a copy of one. */
typedef struct AVL_LinkRecord {
    void *Left;         /**< The left child, or null. */
    void *Right;        /**< The right child, or null. */
    int16_t Balance;    /**< The height of the right subtree minus that of the left one. */
} AVL_LinkRecord;

/** @} */

#ifdef __cplusplus
}
#endif

#endif
