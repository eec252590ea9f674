#include "support/failing_alloc.hpp"

#include <cstddef>

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
}

namespace {
long g_count = 0;
long g_fail_at = 0;  // the allocation number that fails; 0: none
long g_live = 0;

bool should_fail() { return ++g_count == g_fail_at; }
}  // namespace

// The wrappers stand in for the C library's functions in the whole program,
// so shared objects that the link resolves against them must see them too
// (the 32-bit sanitizer runtime does).
#if defined(_WIN32)
#define WRAPPER
#else
#define WRAPPER __attribute__((visibility("default")))
#endif

extern "C" {
WRAPPER void* __wrap_malloc(std::size_t size) {
    void* block = should_fail() ? nullptr : __real_malloc(size);
    if (block != nullptr) ++g_live;
    return block;
}
WRAPPER void* __wrap_realloc(void* block, std::size_t size) {
    void* moved = should_fail() ? nullptr : __real_realloc(block, size);
    if (block == nullptr && moved != nullptr) ++g_live;
    return moved;
}
WRAPPER void __wrap_free(void* block) {
    if (block != nullptr) --g_live;
    __real_free(block);
}
}

namespace failing_alloc {
FailNth::FailNth(long n) { g_fail_at = g_count + n; }
FailNth::~FailNth() { g_fail_at = 0; }
long allocations() { return g_count; }
long live_blocks() { return g_live; }
}  // namespace failing_alloc

#if defined(_WIN32)
// Windows test programs link the C++ runtime statically, so its operator new
// would call the wrapped malloc.  The counters are for the C heap the library
// uses, as on Linux, where the shared C++ runtime's calls are not wrapped:
// the C++ heap goes round them.
#include <new>

void* operator new(std::size_t size) {
    void* block = __real_malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { __real_free(block); }
void operator delete[](void* block) noexcept { __real_free(block); }
void operator delete(void* block, std::size_t) noexcept { __real_free(block); }
void operator delete[](void* block, std::size_t) noexcept { __real_free(block); }
#endif
