/** @file
 * The tree's C interface: an intrusive AVL tree without parent pointers.
 *
 * A caller's record carries a link block (left link, right link, 16-bit
 * balance, laid out like AVL_LinkRecord) at an offset named once, when the
 * handle is made.  The tree never allocates, copies or frees a record: the
 * node callbacks of an AVL_VirtualTable do.  Every descent records its way
 * on the handle's path stack, which positions point into.  A handle serves
 * one caller and one operation at a time.  Usable from C99 and C++.
 */
#ifndef AVLPATH_TREE_H
#define AVLPATH_TREE_H

#include <stdint.h>
#include <stdio.h>

#include "error.h"
#include "links.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @defgroup c_types Types
 * The records' link block, the path stack (links.h), the callbacks and the
 * handle.
 * @{ */

/** Compare(record + KeyOffset, key): negative when the key lies before the
 * record (to its left), 0 when equal, positive when after it.  Only the
 * sign is read, so strcmp-style results work. */
typedef int32_t (AVL_CALL *AVL_CompareFunc)(void *field, void *key);

/** The node callbacks, in slot order. */
typedef struct AVL_VirtualTable {
    /** The record to link for a key not yet present, its link block holding
     * null, null, 0; null inserts nothing. */
    void *(AVL_CALL *Malloc)(void *key, void *data);
    /** Settles a key already present: return the record to keep it, or a
     * record carrying its link block unchanged to stand in its place. */
    void *(AVL_CALL *Realloc)(void *record, void *key, void *data);
    /** A record is to leave the tree: null lets it go (it may be freed),
     * the record itself keeps it, another record replaces it in place. */
    void *(AVL_CALL *Free)(void *record, void *key, void *data);
    /** Destroys a record a range or tree deletion removed for good. */
    void (AVL_CALL *Kill)(void *record, void *data);
} AVL_VirtualTable;

/** The tree handle (struct AVL_Handle). */
typedef struct AVL_Handle AVL_Handle;

/** The tree handle.  Its fields and their order are part of the interface. */
struct AVL_Handle {
    uint16_t LeftOffset;            /**< Offset of the left link in a record. */
    uint16_t RightOffset;           /**< Offset of the right link. */
    uint16_t BalanceOffset;         /**< Offset of the 16-bit balance. */
    AVL_VirtualTable *Virtuals;     /**< The node callbacks; only read. */
    AVL_StackEntry *Stack;          /**< The path stack's base entry, just after the sentinel. */
    void *Root;                     /**< The root record, null for an empty tree. */
    uint16_t KeyOffset;             /**< Offset of the key field Compare receives. */
    AVL_CompareFunc Compare;        /**< The order of the records. */
    AVL_ErrorFunc Error;            /**< Receives the reports of damaged states. */
    void (AVL_CALL *Destruktor)(AVL_Handle *tree);  /**< AVL_Destruktor. */
    AVL_Handle *(AVL_CALL *Dup)(AVL_Handle *tree);  /**< AVL_Dup. */
    AVL_Handle *(AVL_CALL *Copy)(AVL_Handle *tree); /**< AVL_Copy. */
    uint16_t RefCount;              /**< The number of holders (AVL_Dup adds one). */
};

/** @} */

/** @defgroup c_handle Handle
 * Making, sharing and dropping a tree handle.  A handle and its AVL_Dup
 * duplicates share one path stack, so they serve one thread at a time.
 * @{ */

/** A new empty tree whose records keep their link block at offset o (the
 * right link at o + sizeof(void *), the balance at o + 2 * sizeof(void *))
 * and their key at keyOffset.  A null error handler means Gen_SysError.
 * Returns null, with nothing left allocated, when memory runs out. */
AVL_API AVL_Handle *AVL_CALL AVL_Konstruktor(uint16_t o, AVL_VirtualTable *virtuals,
                                             uint16_t keyOffset, AVL_CompareFunc compare,
                                             AVL_ErrorFunc error);
/** Drops one holder; the last one frees the path stack and the handle (the
 * records are not visited). */
AVL_API void AVL_CALL AVL_Destruktor(AVL_Handle *tree);
/** Adds a holder and returns the same handle; null at 65535 holders. */
AVL_API AVL_Handle *AVL_CALL AVL_Dup(AVL_Handle *tree);
/** A new, empty handle configured like tree, or null. */
AVL_API AVL_Handle *AVL_CALL AVL_Copy(AVL_Handle *tree);
/** Detaches the tree: returns its root (null if empty) and empties the
 * handle; the records stay linked to one another. */
AVL_API void *AVL_CALL AVL_GetTree(AVL_Handle *tree);
/** 1 when version is this interface's version (259), else 0. */
AVL_API int32_t AVL_CALL AVL_TestVersion(int32_t version);

/** @} */

/** @defgroup c_stack Path stack sizing
 * A stack is a sentinel entry (null, -2) followed by the base entry and one
 * entry per level; functions take and return the base entry.  Each handle's
 * stack holds every path of a balanced tree of 2^32 - 1 records.
 * @{ */

/** The least height h (0..46) such that every balanced tree of n records is
 * at most h high. */
AVL_API int16_t AVL_CALL Deepth_Nodes(uint32_t n);
/** The least number of records of a balanced tree of height h (h clamped to
 * 0..46). */
AVL_API uint32_t AVL_CALL Nodes_Deepth(int16_t h);
/** 2^h - 1, the most records a binary tree of height h holds; 0 below 0 and
 * 4294967295 from 32 on. */
AVL_API uint32_t AVL_CALL Nodes_Max(int16_t h);
/** A new stack for paths of depth d (negative counts as 0): d + 1 entries
 * after the sentinel.  Returns the base entry, or null. */
AVL_API AVL_StackEntry *AVL_CALL malloc_Stack_Deepth(int16_t d);
/** As malloc_Stack_Deepth(Deepth_Nodes(n)). */
AVL_API AVL_StackEntry *AVL_CALL malloc_Stack_Nodes(uint32_t n);
/** Resizes stack (or makes one when null) for depth d, keeping the entries
 * that fit; returns the new base entry, or null with stack still valid. */
AVL_API AVL_StackEntry *AVL_CALL realloc_Stack_Deepth(AVL_StackEntry *stack, int16_t d);
/** As realloc_Stack_Deepth(stack, Deepth_Nodes(n)). */
AVL_API AVL_StackEntry *AVL_CALL realloc_Stack_Nodes(AVL_StackEntry *stack, uint32_t n);
/** Frees a stack given by its base entry; null does nothing. */
AVL_API void AVL_CALL free_Stack(AVL_StackEntry *stack);

/** @} */

/** @defgroup c_callbacks Stock node callbacks
 * Ready-made slots for an AVL_VirtualTable; none keeps any state.
 * @{ */

/** Malloc: the record stored at data (data points to a record pointer). */
AVL_API void *AVL_CALL AVL_Malloc_RetHandlePointer(void *key, void *data);
/** Malloc: data itself is the record. */
AVL_API void *AVL_CALL AVL_Malloc_RetHandleDirekt(void *key, void *data);
/** Malloc: nothing, so an insertion links no record. */
AVL_API void *AVL_CALL AVL_Malloc_RetNull(void *key, void *data);
/** Realloc: keep the record found. */
AVL_API void *AVL_CALL AVL_Realloc_RetGivenHandle(void *record, void *key, void *data);
/** Realloc: the record stored at data stands in the found one's place. */
AVL_API void *AVL_CALL AVL_Realloc_RetHandlePointer(void *record, void *key, void *data);
/** Realloc: data itself stands in the found record's place. */
AVL_API void *AVL_CALL AVL_Realloc_RetHandleDirekt(void *record, void *key, void *data);
/** Free: let the record go, untouched. */
AVL_API void *AVL_CALL AVL_Free_RetNULL(void *record, void *key, void *data);
/** Free: let the record go after free()ing it. */
AVL_API void *AVL_CALL AVL_Free_FreeMem(void *record, void *key, void *data);
/** Kill: do nothing. */
AVL_API void AVL_CALL AVL_Kill_Ret(void *record, void *data);
/** Kill: free() the record. */
AVL_API void AVL_CALL AVL_Kill_FreeMem(void *record, void *data);

/** @} */

/** @defgroup c_compare Stock comparators
 * AVL_CompareFunc slots for common key types, compared inline by every
 * keyed operation (no call per level).  The integer ones order descending,
 * the pointer, float and string ones ascending.
 * @{ */

/** Descending signed char keys (-1 when the field's value is the smaller). */
AVL_API int32_t AVL_CALL AVL_CMP_SignedChar(void *field, void *key);
/** Descending unsigned char keys. */
AVL_API int32_t AVL_CALL AVL_CMP_UnsignedChar(void *field, void *key);
/** Descending signed 16-bit keys. */
AVL_API int32_t AVL_CALL AVL_CMP_SignedShort(void *field, void *key);
/** Descending unsigned 16-bit keys. */
AVL_API int32_t AVL_CALL AVL_CMP_UnsignedShort(void *field, void *key);
/** Descending signed 32-bit keys. */
AVL_API int32_t AVL_CALL AVL_CMP_SignedLong(void *field, void *key);
/** Descending time_t keys. */
AVL_API int32_t AVL_CALL AVL_CMP_Time(void *field, void *key);
/** Descending unsigned 32-bit keys; the key is the value itself, not its
 * address. */
AVL_API int32_t AVL_CALL AVL_CMP_HandleDirekt(void *field, void *key);
/** Ascending pointer keys (-1 when the field's value is the greater). */
AVL_API int32_t AVL_CALL AVL_CMP_HandlePointer(void *field, void *key);
/** Ascending float keys; a NaN on either side gives +1. */
AVL_API int32_t AVL_CALL AVL_CMP_Float(void *field, void *key);
/** Ascending double keys; a NaN on either side gives +1. */
AVL_API int32_t AVL_CALL AVL_CMP_Double(void *field, void *key);
/** Strings stored in the record, ascending. */
AVL_API int32_t AVL_CALL AVL_CMP_String(void *field, void *key);
/** Strings stored in the record, ascending ignoring case; a null key sorts
 * last. */
AVL_API int32_t AVL_CALL AVL_CMP_String_Upper(void *field, void *key);
/** Strings stored in the record, descending; a null key sorts first. */
AVL_API int32_t AVL_CALL AVL_CMP_StringRevers(void *field, void *key);
/** The sign (-1, 0, +1) of value taken as a signed 32-bit number; other is
 * ignored. */
AVL_API int32_t AVL_CALL AVL_CMP_String_to_Norm(void *value, void *other);

/** @} */

/** @defgroup c_insert Insertion
 * Each descends by key (O(log n), recorded on the path stack), links the
 * record Malloc(key, data) makes at the empty place found, rebalances (at
 * most one rotation), and returns the new record; a null from Malloc links
 * nothing and returns null.  They differ on an equal key.
 * @{ */

/** Inserts beside the first equal record met. */
AVL_API void *AVL_CALL AVL_Insert(AVL_Handle *tree, void *key, void *data);
/** Inserts after every equal record (stable order). */
AVL_API void *AVL_CALL AVL_InsertStabil(AVL_Handle *tree, void *key, void *data);
/** With an equal record: returns null, calls nothing. */
AVL_API void *AVL_CALL AVL_InsertUnique(AVL_Handle *tree, void *key, void *data);
/** With an equal record: returns the record found, calls nothing. */
AVL_API void *AVL_CALL AVL_InsertSearchKey(AVL_Handle *tree, void *key, void *data);
/** With an equal record: returns Realloc(found, key, data), which then
 * stands in the found record's place (null from Realloc leaves the tree
 * unchanged and returns null). */
AVL_API void *AVL_CALL AVL_InsertKey(AVL_Handle *tree, void *key, void *data);
/** With an equal record: takes it out and returns it; with none, inserts
 * and returns null. */
AVL_API void *AVL_CALL AVL_InsertGetKey(AVL_Handle *tree, void *key, void *data);

/** @} */

/** @defgroup c_search Search
 * Read-only descents by key, O(log n); they write nothing, not even the
 * path stack.  Null when there is no such record.  "Less" and "Greater" are
 * left and right of the key in the tree's order.
 * @{ */

/** The equal record nearest the root. */
AVL_API void *AVL_CALL AVL_SearchKey(AVL_Handle *tree, void *key);
/** The first record of the tree. */
AVL_API void *AVL_CALL AVL_SearchMin(AVL_Handle *tree);
/** The last record of the tree. */
AVL_API void *AVL_CALL AVL_SearchMax(AVL_Handle *tree);
/** The first record after the run of records equal to key. */
AVL_API void *AVL_CALL AVL_SearchGreater(AVL_Handle *tree, void *key);
/** The first record from the run of records equal to key on. */
AVL_API void *AVL_CALL AVL_SearchGreaterEqual(AVL_Handle *tree, void *key);
/** The last record before the run of records equal to key. */
AVL_API void *AVL_CALL AVL_SearchLess(AVL_Handle *tree, void *key);
/** The last record up to the end of the run equal to key. */
AVL_API void *AVL_CALL AVL_SearchLessEqual(AVL_Handle *tree, void *key);
/** The neighbour before the equal record nearest the root, or, with no
 * equal record, the nearest record before the key. */
AVL_API void *AVL_CALL AVL_SearchPred(AVL_Handle *tree, void *key);
/** The neighbour after the equal record nearest the root, or, with no
 * equal record, the nearest record after the key. */
AVL_API void *AVL_CALL AVL_SearchSucc(AVL_Handle *tree, void *key);
/** As AVL_SearchPred, but null when no record equals key. */
AVL_API void *AVL_CALL AVL_SearchPredKey(AVL_Handle *tree, void *key);
/** As AVL_SearchSucc, but null when no record equals key. */
AVL_API void *AVL_CALL AVL_SearchSuccKey(AVL_Handle *tree, void *key);

/** @} */

/** @defgroup c_position Positions
 * Each records a path from the root on the handle's stack, O(log n), and
 * returns its top, the position (never null; its Node may be).  A position
 * lasts until the tree changes or another operation writes the stack.
 * @{ */

/** The root. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeRoot(AVL_Handle *tree);
/** The first record. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeMin(AVL_Handle *tree);
/** The last record. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeMax(AVL_Handle *tree);
/** The record AVL_SearchPred names; the base entry holding null when there
 * is none. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakePred(AVL_Handle *tree, void *key);
/** The record AVL_SearchSucc names; the base entry holding null when there
 * is none. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeSucc(AVL_Handle *tree, void *key);
/** As AVL_MakePred, but the base entry holding null when no record equals
 * key. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakePredKey(AVL_Handle *tree, void *key);
/** As AVL_MakeSucc, but the base entry holding null when no record equals
 * key. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeSuccKey(AVL_Handle *tree, void *key);
/** The equal record nearest the root; with none, the empty place where key
 * would be inserted. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeKey(AVL_Handle *tree, void *key);
/** The first record of the equal run; with none, the empty place where key
 * would be inserted. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeFirstKey(AVL_Handle *tree, void *key);
/** The last record of the equal run; with none, the empty place where key
 * would be inserted. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeLastKey(AVL_Handle *tree, void *key);
/** The gap before the records equal to key: the returned record's empty
 * child on the side of its Direction. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeLess(AVL_Handle *tree, void *key);
/** The gap after the records equal to key: the returned record's empty
 * child on the side of its Direction. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeEqualLess(AVL_Handle *tree, void *key);
/** The record nearest the root inside [low, high], whose subtree holds the
 * whole range; an empty place when none lies inside. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeBetweenEqualEqual(AVL_Handle *tree, void *low, void *high);
/** The record nearest the root inside (low, high), whose subtree holds the
 * whole range; an empty place when none lies inside. */
AVL_API AVL_StackEntry *AVL_CALL AVL_MakeBetweenGreaterLess(AVL_Handle *tree, void *low, void *high);

/** @} */

/** @defgroup c_walk Walks
 * A walk step takes a position and returns the next one in its order,
 * changing the path on the handle's stack (amortised O(1) a step, O(log n)
 * at most); a null position asks for the first.  The base entry holding
 * null ends the walk.  A step outside its path, or from a position that is
 * no entry of this handle's stack, is reported through Error and returns
 * null.
 * @{ */

/** A walk step, as AVL_TreeWrite takes it: one of the six below. */
typedef AVL_StackEntry *(AVL_CALL *AVL_WalkFunc)(AVL_Handle *tree, AVL_StackEntry *position);
/** The next record in order. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkSuccInorder(AVL_Handle *tree, AVL_StackEntry *position);
/** The previous record in order. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkPredInorder(AVL_Handle *tree, AVL_StackEntry *position);
/** Pre-order: each record, then its left subtree, then its right one. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkSuccPreorder(AVL_Handle *tree, AVL_StackEntry *position);
/** Pre-order backwards: the right subtree, the left one, then the record. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkPredPreorder(AVL_Handle *tree, AVL_StackEntry *position);
/** Post-order: the left subtree, the right one, then the record. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkSuccPostorder(AVL_Handle *tree, AVL_StackEntry *position);
/** Post-order backwards: each record, then its right subtree, then its left. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkPredPostorder(AVL_Handle *tree, AVL_StackEntry *position);
/** To the left child: a position holding null when there is none; null when
 * the position holds no record. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkLeft(AVL_Handle *tree, AVL_StackEntry *position);
/** To the right child: a position holding null when there is none; null
 * when the position holds no record. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkRight(AVL_Handle *tree, AVL_StackEntry *position);
/** To the parent. */
AVL_API AVL_StackEntry *AVL_CALL AVL_WalkUp(AVL_Handle *tree, AVL_StackEntry *position);

/** @} */

/** @defgroup c_remove Removal of single records
 * O(log n) each, with the retrace back to the root.  Get takes the record
 * out and returns it (null when there is none); Del asks Free(record, key,
 * data): null lets the record go, the record itself keeps it, another
 * record replaces it in place.  A position that is no entry of this
 * handle's stack is reported and refused (see AVL_ErrorFunc).
 * @{ */

/** Takes out the record at a position just made on this handle. */
AVL_API void *AVL_CALL AVL_GetPfad(AVL_Handle *tree, AVL_StackEntry *position);
/** Removes the record at a position just made on this handle, through Free. */
AVL_API void AVL_CALL AVL_DelPfad(AVL_Handle *tree, AVL_StackEntry *position, void *key, void *data);
/** Takes out the first record. */
AVL_API void *AVL_CALL AVL_GetMin(AVL_Handle *tree);
/** Takes out the last record. */
AVL_API void *AVL_CALL AVL_GetMax(AVL_Handle *tree);
/** Removes the first record through Free (which gets a null key). */
AVL_API void AVL_CALL AVL_DelMin(AVL_Handle *tree, void *data);
/** Removes the last record through Free (which gets a null key). */
AVL_API void AVL_CALL AVL_DelMax(AVL_Handle *tree, void *data);

/** @} */

/** @defgroup c_range Range extraction and join
 * Each cuts the records of a key range out of the tree in time proportional
 * to its height and returns them as a separate balanced tree (its root,
 * null when empty), which belongs to no handle: install it as the Root of a
 * handle with the same link offset and comparator (AVL_Copy makes one), or
 * join it into a tree.  No callback is called.  "Equal" names the ends
 * whose records equal to the key go along with the range.
 * @{ */

/** Cuts out record < key; the rest stays. */
AVL_API void *AVL_CALL AVL_GetLess(AVL_Handle *tree, void *key);
/** Cuts out record <= key; the rest stays. */
AVL_API void *AVL_CALL AVL_GetEqualLess(AVL_Handle *tree, void *key);
/** Cuts out record > key; the rest stays. */
AVL_API void *AVL_CALL AVL_GetGreater(AVL_Handle *tree, void *key);
/** Cuts out record >= key; the rest stays. */
AVL_API void *AVL_CALL AVL_GetEqualGreater(AVL_Handle *tree, void *key);
/** Cuts out record == key. */
AVL_API void *AVL_CALL AVL_GetBetweenKey(AVL_Handle *tree, void *key);
/** Cuts out low <= record <= high. */
AVL_API void *AVL_CALL AVL_GetBetweenEqualEqual(AVL_Handle *tree, void *low, void *high);
/** Cuts out low < record < high. */
AVL_API void *AVL_CALL AVL_GetBetweenGreaterLess(AVL_Handle *tree, void *low, void *high);
/** Cuts out record != key; the equal records stay. */
AVL_API void *AVL_CALL AVL_GetOutsideKey(AVL_Handle *tree, void *key);
/** Cuts out record <= low and record >= high; low < record < high stays. */
AVL_API void *AVL_CALL AVL_GetOutsideEqualEqual(AVL_Handle *tree, void *low, void *high);
/** Cuts out record < low and record > high; low <= record <= high stays. */
AVL_API void *AVL_CALL AVL_GetOutsideLessGreater(AVL_Handle *tree, void *low, void *high);
/** Joins the tree at other, whose records all lie after the handle's, into
 * the handle's tree, in time proportional to the heights; the order is not
 * checked and no key is compared.  A null other changes nothing; into an
 * empty handle, other becomes its tree. */
AVL_API void AVL_CALL AVL_ConcatLess(AVL_Handle *tree, void *other);
/** As AVL_ConcatLess, for a tree whose records all lie before the handle's. */
AVL_API void AVL_CALL AVL_ConcatGreater(AVL_Handle *tree, void *other);

/** @} */

/** @defgroup c_delete Range deletion
 * As the extractions, but the records of the range are destroyed: each is
 * passed once to Kill(record, data), after the tree has read all it needs
 * from it, so Kill may free it.  Kill must not use this handle.  The cost is
 * the height plus the records destroyed.
 * @{ */

/** Destroys record < key. */
AVL_API void AVL_CALL AVL_DelLess(AVL_Handle *tree, void *key, void *data);
/** Destroys record <= key. */
AVL_API void AVL_CALL AVL_DelEqualLess(AVL_Handle *tree, void *key, void *data);
/** Destroys record > key. */
AVL_API void AVL_CALL AVL_DelGreater(AVL_Handle *tree, void *key, void *data);
/** Destroys record >= key. */
AVL_API void AVL_CALL AVL_DelEqualGreater(AVL_Handle *tree, void *key, void *data);
/** Destroys record == key. */
AVL_API void AVL_CALL AVL_DelBetweenKey(AVL_Handle *tree, void *key, void *data);
/** Destroys low <= record <= high. */
AVL_API void AVL_CALL AVL_DelBetweenEqualEqual(AVL_Handle *tree, void *low, void *high, void *data);
/** Destroys low < record < high. */
AVL_API void AVL_CALL AVL_DelBetweenGreaterLess(AVL_Handle *tree, void *low, void *high, void *data);
/** Destroys record != key: the records after the equal ones first, then
 * those before them. */
AVL_API void AVL_CALL AVL_DelOutsideKey(AVL_Handle *tree, void *key, void *data);
/** Destroys record <= low or >= high, those after the range first. */
AVL_API void AVL_CALL AVL_DelOutsideEqualEqual(AVL_Handle *tree, void *low, void *high, void *data);
/** Destroys record < low or > high, those after the range first. */
AVL_API void AVL_CALL AVL_DelOutsideLessGreater(AVL_Handle *tree, void *low, void *high, void *data);
/** Destroys every record, each before its subtrees; the handle stays usable
 * and empty. */
AVL_API void AVL_CALL AVL_DelTree(AVL_Handle *tree, void *data);

/** @} */

/** @defgroup c_measure Measures
 * Read-only.  All but AVL_MaxDeepth visit the whole tree and use the path
 * stack as work memory, so they end any position held on it.
 * @{ */

/** The height (0 for an empty tree), read off the balances in one descent. */
AVL_API int32_t AVL_CALL AVL_MaxDeepth(AVL_Handle *tree);
/** The depth of the shallowest empty child place (0 for an empty tree). */
AVL_API int16_t AVL_CALL AVL_MinDeepth(AVL_Handle *tree);
/** The number of records. */
AVL_API uint32_t AVL_CALL AVL_CountNode(AVL_Handle *tree);
/** 1 when every balance is -1, 0 or +1 and agrees with the real heights. */
AVL_API int32_t AVL_CALL AVL_CheckBalance(AVL_Handle *tree);

/** @} */

/** @defgroup c_print Printing
 * A drawing of a record's place: one 3-character cell per level above it,
 * "|  " where the path from the root turns and "   " elsewhere, then the
 * marker "+%2.1d+" with the record's balance.  Printed beside an in-order
 * walk, the drawings show the tree on its side.
 * @{ */

/** Writes the drawing of position into buffer, which must hold 3k + 5 bytes
 * for a position k levels below the root (the text is cut to that size when
 * a damaged balance makes the marker longer).  A null buffer returns a new
 * text of the full drawing, to release with free().  A position holding no
 * record gets its cells alone.  Null for an empty tree or when out of
 * memory. */
AVL_API char *AVL_CALL AVL_GetString(AVL_Handle *tree, AVL_StackEntry *position, char *buffer);
/** Writes one line "%8.8lu%-*.123s%.80s" per record that walk reaches:
 * the line number (counting from 0 every record reached, printed or not),
 * the drawing in a field of width - 8 columns (124 when that is 0 or less),
 * and text(buffer, record, user), the record being left out when that is
 * null.  With a start key the walk goes on from AVL_MakePred(tree, start);
 * with a stop key it ends at the first record lying before it.  The walk
 * ends at a position holding null, or at a null one.  Rewrites the path
 * stack; neither flushes nor closes stream; allocates nothing. */
AVL_API void AVL_CALL AVL_TreeWrite(AVL_Handle *tree, void *user, AVL_WalkFunc walk, AVL_TextFunc text,
                                    FILE *stream, int32_t width, void *start, void *stop);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* AVLPATH_TREE_H */
