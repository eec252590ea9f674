#include "support/failing_alloc.hpp"

#include <cstddef>

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_realloc(void* block, std::size_t size);
}

namespace {
long g_count = 0;
long g_fail_at = 0;  // the allocation number that fails; 0: none

bool should_fail() { return ++g_count == g_fail_at; }
}  // namespace

extern "C" {
void* __wrap_malloc(std::size_t size) { return should_fail() ? nullptr : __real_malloc(size); }
void* __wrap_realloc(void* block, std::size_t size) {
    return should_fail() ? nullptr : __real_realloc(block, size);
}
}

namespace failing_alloc {
FailNth::FailNth(long n) { g_fail_at = g_count + n; }
FailNth::~FailNth() { g_fail_at = 0; }
long allocations() { return g_count; }
}  // namespace failing_alloc
