/** @file
 * The list's C interface: an intrusive doubly linked list.
 *
 * A caller's record carries two links at an offset named once, when the
 * handle is made: the one towards the head at o, the one towards the tail
 * at o + sizeof(void *).  The list links and unlinks records and never
 * allocates, copies or frees one.  The ends are known only from the
 * handle's Head and Tail: the head's link towards the head and the tail's
 * link towards the tail are never read or written, and a record taken out
 * keeps both links as they were.  Nothing marks a record's membership; no
 * operation checks it (the TestNodefrom operations do, by a walk).
 * Usable from C99 and C++.
 */
#ifndef AVLPATH_LIST_H
#define AVLPATH_LIST_H

#include <stdint.h>
#include <stdio.h>

#include "error.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @defgroup c_list List
 * The LIST_ functions.  A null record changes nothing.  A record given to
 * an insertion must not be in a list; one given to a removal must be in
 * this one.  Every operation but the membership tests and LIST_Write takes
 * constant time.
 * @{ */

/** The list body: its ends and its length. */
typedef struct LIST_Body {
    void *Head;         /**< The first record, null when the list is empty. */
    void *Tail;         /**< The last record, null when the list is empty. */
    uint32_t Count;     /**< The number of records. */
} LIST_Body;

/** The list handle (struct LIST_Handle). */
typedef struct LIST_Handle LIST_Handle;

/** The list handle.  Its fields and their order are part of the interface. */
struct LIST_Handle {
    uint16_t PrevOffset;            /**< Offset of the link towards the head. */
    uint16_t NextOffset;            /**< Offset of the link towards the tail. */
    LIST_Body Body;                 /**< The records. */
    AVL_ErrorFunc Error;            /**< Kept for the handle's layout; no list operation calls it. */
    void (AVL_CALL *Destruktor)(LIST_Handle *list);   /**< LIST_Destruktor. */
    LIST_Handle *(AVL_CALL *Dup)(LIST_Handle *list);  /**< LIST_Dup. */
    LIST_Handle *(AVL_CALL *Copy)(LIST_Handle *list); /**< LIST_Copy. */
    uint16_t RefCount;              /**< The number of holders (LIST_Dup adds one). */
};

/** A new empty list whose records keep their links at offset o (stored in 16
 * bits) and o + sizeof(void *).  A null error handler means Gen_SysError.
 * Returns null when memory runs out. */
AVL_API LIST_Handle *AVL_CALL LIST_KonstruktorHandle(uint32_t o, AVL_ErrorFunc error);
/** Drops one holder; the last one frees the handle (the records are not
 * touched). */
AVL_API void AVL_CALL LIST_Destruktor(LIST_Handle *list);
/** Adds a holder and returns the same handle; null at 65535 holders. */
AVL_API LIST_Handle *AVL_CALL LIST_Dup(LIST_Handle *list);
/** A new, empty list configured like list, or null. */
AVL_API LIST_Handle *AVL_CALL LIST_Copy(LIST_Handle *list);
/** 1 when version is this interface's version (258), else 0. */
AVL_API int32_t AVL_CALL LIST_TestVersion(int32_t version);

/** Links record in as the new head. */
AVL_API void AVL_CALL LIST_InsertHead(LIST_Handle *list, void *record);
/** Links record in as the new tail. */
AVL_API void AVL_CALL LIST_InsertTail(LIST_Handle *list, void *record);
/** Appends the records of another list's body (&other->Body; same link
 * offsets) after the tail.  body is not changed: its records now belong to
 * this list too. */
AVL_API void AVL_CALL LIST_ConcatTail(LIST_Handle *list, LIST_Body *body);
/** Takes the head out and returns it; null for an empty list. */
AVL_API void *AVL_CALL LIST_GetHead(LIST_Handle *list);
/** Takes the tail out and returns it; null for an empty list. */
AVL_API void *AVL_CALL LIST_GetTail(LIST_Handle *list);
/** Unlinks record. */
AVL_API void AVL_CALL LIST_DelNode(LIST_Handle *list, void *record);
/** Unlinks record and returns its neighbour towards the head, null when it
 * was the head, so a walk may go on from there. */
AVL_API void *AVL_CALL LIST_DelNodePrev(LIST_Handle *list, void *record);
/** Unlinks record and returns its neighbour towards the tail, null when it
 * was the tail, so a walk may go on from there. */
AVL_API void *AVL_CALL LIST_DelNodeSucc(LIST_Handle *list, void *record);

/** 1 when record is in the list, found walking from the head (O(n)); else 0. */
AVL_API int32_t AVL_CALL LIST_TestNodefromHead(LIST_Handle *list, void *record);
/** 1 when record is in the list, found walking from the tail (O(n)); else 0. */
AVL_API int32_t AVL_CALL LIST_TestNodefromTail(LIST_Handle *list, void *record);
/** A walk step, as LIST_Write takes it: LIST_WalkSucc or LIST_WalkPred. */
typedef void *(AVL_CALL *LIST_WalkFunc)(LIST_Handle *list, void *record);
/** One step towards the tail: a null record gives the head, the tail gives
 * null. */
AVL_API void *AVL_CALL LIST_WalkSucc(LIST_Handle *list, void *record);
/** One step towards the head: a null record gives the tail, the head gives
 * null. */
AVL_API void *AVL_CALL LIST_WalkPred(LIST_Handle *list, void *record);

/** Writes one line "%8.8lu: => %.80s" per record that walk reaches from null
 * on, numbered from 0; text(buffer, record, user) gives its text, and a
 * null text leaves the record out (its number is still used).  Neither
 * flushes nor closes stream; allocates nothing. */
AVL_API void AVL_CALL LIST_Write(LIST_Handle *list, void *user, LIST_WalkFunc walk, AVL_TextFunc text,
                                 FILE *stream);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* AVLPATH_LIST_H */
