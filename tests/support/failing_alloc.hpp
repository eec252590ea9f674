// A failing allocator for the library's heap calls.  The test binary is
// linked with --wrap=malloc, --wrap=realloc and --wrap=free, so every malloc,
// realloc or free the library (or a test) makes passes through here.
#pragma once

namespace failing_alloc {

// While alive, the n-th allocation from now (1 = the next) fails, and so does
// none after it.  Counts allocations either way.
class FailNth {
public:
    explicit FailNth(long n);
    ~FailNth();
    FailNth(const FailNth&) = delete;
    FailNth& operator=(const FailNth&) = delete;
};

// Allocations made through malloc and realloc since the program started.
long allocations();

// Blocks handed out by malloc (or realloc of null) less blocks given to free.
// A free of a block some other allocator made (a C library's stream buffer)
// counts too, so compare only across code that frees nothing but its own.
long live_blocks();

}  // namespace failing_alloc
