/** @file
 * What the tree and the list share: the calling convention, error
 * reporting, and the text callback of the writers.
 *
 * Operations that meet a damaged state report it to their handle's error
 * handler as (function code, error code) and then go on as documented; the
 * handler's result is never read.  Usable from C99 and C++.
 */
#ifndef AVLPATH_ERROR_H
#define AVLPATH_ERROR_H

#include <stdint.h>

/** @defgroup c_error Errors and shared declarations
 * The calling convention, the error handler and its texts, and the writers'
 * text callback.
 * @{ */

/** @def AVL_CALL
 * The calling convention of every function and callback: __cdecl on
 * Windows, the platform's default elsewhere. */
/** @def AVL_API
 * Marks a function the shared library exports (a DLL import on Windows). */
#if defined(_WIN32)
#  define AVL_CALL __cdecl
#  if defined(AVLPATH_BUILDING)
#    define AVL_API __declspec(dllexport)
#  else
#    define AVL_API __declspec(dllimport)
#  endif
#else
#  define AVL_CALL
#  if defined(AVLPATH_BUILDING)
#    define AVL_API __attribute__((visibility("default")))
#  else
#    define AVL_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Receives (function code, error code); nothing reads what it does.  The
 * reports, each made on a damaged tree, after which the operation goes on:
 * - (5, 20): AVL_MinDeepth met a balance outside -1..+1 and does not
 *   descend below that record;
 * - (96, 24), (98, 24), (99, 24): a pre-order or post-order walk step
 *   (AVL_WalkPredPreorder, AVL_WalkPredPostorder, the forward ones) was
 *   given a position with no record left to step from (a walk that had
 *   ended, say) or below the stack's base, and returns null;
 * - (111, 32), (112, 32), (113, 32): a cut or range deletion met a path
 *   entry with no direction;
 * - (116, 20): a join met a link block whose balance is outside -1..+1;
 * - (12, 5): AVL_VirtualNull was called.
 *
 * A position that is no entry of the handle's own stack (one made on
 * another handle, the sentinel before the base entry, a pointer past the
 * last entry or into the middle of one, or null where a position is
 * needed) is refused before anything changes: the function reports
 * (function code, 24) and returns null (nothing, for AVL_DelPfad; the
 * listing ends, for AVL_TreeWrite, when its walk returns such a position).
 * The function codes: 100 AVL_GetPfad, 101 AVL_DelPfad, 102
 * AVL_WalkSuccInorder, 103 AVL_WalkPredInorder, 104 AVL_WalkLeft, 105
 * AVL_WalkRight, 106 AVL_WalkUp, 107 AVL_GetString, 108 AVL_TreeWrite, and
 * the walks' own 96, 98 and 99 for the other four walks. */
typedef void (AVL_CALL *AVL_ErrorFunc)(int32_t function_code, int32_t error_code);

/** The text of one record for AVL_TreeWrite and LIST_Write: called as
 * (buffer, record, user) with a buffer the callback may format into (268
 * bytes for a tree, 84 for a list) and the writer's user argument, it
 * returns the record's zero-terminated text, or null to leave the record
 * out of the listing. */
typedef const char *(AVL_CALL *AVL_TextFunc)(char *buffer, void *record, void *user);

/** The default handler: sounds the bell, shows a caption with the time and a
 * message naming both codes, and asks Retry or Cancel.  Returns only on
 * Retry; Cancel, or no way to ask (no terminal), ends the process with
 * exit status 1. */
AVL_API void AVL_CALL Gen_SysError(int32_t function_code, int32_t error_code);

/** "Error Code (%3.3d)" for the code (codes of 94 and above print as 000).
 * Returns a new text to release with free(), or null when out of memory. */
AVL_API char *AVL_CALL Error_GetErrorText(int32_t error_code);

/** "Function Code (%3.3d)" for the code (codes of 176 and above print as
 * 000).  Returns a new text to release with free(), or null. */
AVL_API char *AVL_CALL Error_GetFuncText(int32_t function_code);

/** A filler for node callback slots that must never be reached: reports
 * (12, 5) through Gen_SysError and ends the process whatever the answer.
 * Takes and ignores whatever the slot passes. */
AVL_API void *AVL_CALL AVL_VirtualNull(void);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* AVLPATH_ERROR_H */
