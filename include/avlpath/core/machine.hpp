// What the core asks of the compiler beyond C++17, each behind one test, so
// that the public headers compile, in their portable forms, with a compiler
// that has none of it:
//   AVLPATH_CORE_X86_ASM   GNU inline assembly for x86 (select.hpp's moves),
//   AVLPATH_CORE_PREFETCH  __builtin_prefetch (prefetch.hpp),
//   AVLPATH_CORE_UNROLL(n) the unroll request for the loop after it,
//   AVLPATH_CORE_FLATTEN   every call in the function's body inlined,
//   AVLPATH_CORE_INLINE    the request to inline a function at every call,
//                          of clang only, which leaves a hot template that
//                          large out of line (GCC inlines it already),
//   top_bit                a bit scan, a loop where the builtin is missing.
#ifndef AVLPATH_CORE_MACHINE_HPP
#define AVLPATH_CORE_MACHINE_HPP

#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define AVLPATH_CORE_X86_ASM 1
#else
#define AVLPATH_CORE_X86_ASM 0
#endif

#if defined(__GNUC__)
#define AVLPATH_CORE_PREFETCH 1
#else
#define AVLPATH_CORE_PREFETCH 0
#endif

#if defined(__GNUC__)
#define AVLPATH_CORE_PRAGMA(text) _Pragma(#text)
#define AVLPATH_CORE_UNROLL(n) AVLPATH_CORE_PRAGMA(GCC unroll n)
#else
#define AVLPATH_CORE_UNROLL(n)
#endif

#if defined(__GNUC__)
#define AVLPATH_CORE_FLATTEN __attribute__((flatten))
#else
#define AVLPATH_CORE_FLATTEN
#endif

#if defined(__clang__)
#define AVLPATH_CORE_INLINE inline __attribute__((always_inline))
#else
#define AVLPATH_CORE_INLINE inline
#endif

namespace avlpath::core {

// The place of the highest set bit of a nonzero word (63 ^ clz equals
// 63 - clz there, and GCC makes it one bsr, with no subtraction after).
inline int top_bit(std::uint64_t w) noexcept {
#if defined(__GNUC__)
    return 63 ^ __builtin_clzll(w);
#else
    int at = 0;
    while (w >>= 1) ++at;
    return at;
#endif
}

}  // namespace avlpath::core

#endif
