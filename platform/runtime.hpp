// Where the C runtimes of the targets differ, in one place: the names of
// the reentrant time formatting and of the case-blind comparison, and the
// width of the writers' line numbers.  Everything else the library takes
// from the runtime has the same name and behaviour on glibc and msvcrt.
#pragma once

#include <cstddef>
#include <ctime>

#if defined(_WIN32)
#include <string.h>
#else
#include <strings.h>
#endif

namespace avl::platform {

// The line numbers of the tree and list writers, printed with "%8.8lu":
// 32 bits on 32-bit targets and on 64-bit Windows, 64 bits on 64-bit Linux.
// The numbers count records, which never pass 32 bits, so both print alike.
using LineNumber = unsigned long;

// t in the runtime's ctime form (24 characters and a newline) into text;
// false when the runtime cannot format it.  msvcrt pads the day of the month
// with a zero ("Jan 01"), glibc with a blank ("Jan  1").
inline bool ctime_text(const std::time_t& t, char (&text)[32]) noexcept {
#if defined(_WIN32)
    return ctime_s(text, sizeof text, &t) == 0;
#else
    return ::ctime_r(&t, text) != nullptr;
#endif
}

// strcmp ignoring case, letters compared as lower case on both runtimes.
inline int compare_ignoring_case(const char* a, const char* b) noexcept {
#if defined(_WIN32)
    return ::_stricmp(a, b);
#else
    return ::strcasecmp(a, b);
#endif
}

}  // namespace avl::platform
