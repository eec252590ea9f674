// A failing allocator for the library's heap calls.  The test binary is
// linked with --wrap=malloc and --wrap=realloc, so every malloc or realloc
// the library (or a test) makes passes through here.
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

}  // namespace failing_alloc
