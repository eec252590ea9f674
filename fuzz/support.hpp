// What the fuzz targets share: aborting on a disagreement, a pool of records
// with guard bytes, and the text callback of the writers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avlpath/error.h"

namespace fuzz {

// AVLPATH_FUZZ_HOSTILE set: the targets skip every input that leaves the
// comparator sane, for a long run of the hostile mode alone.
inline bool hostile_only() {
    static const bool on = std::getenv("AVLPATH_FUZZ_HOSTILE") != nullptr;
    return on;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}
inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// The bytes of a record outside its links and its int key hold this.
inline constexpr unsigned char kPattern = 0xA5;
// A record's slot: a multiple of 8 bytes, aligned, so that AddressSanitizer
// poisons a whole record, or a link at an aligned offset, exactly.
inline constexpr std::size_t kSlot = 48;

// Where a record keeps its links and its int key.
struct Layout {
    std::size_t link, key;
};

template <int N>
struct Pool {
    alignas(8) unsigned char slot[N][kSlot];

    int index_of(const void* n) const {
        const auto* b = static_cast<const unsigned char*>(n);
        const std::ptrdiff_t i = (b - &slot[0][0]) / static_cast<std::ptrdiff_t>(kSlot);
        check(i >= 0 && i < N && b == slot[i], "a pointer that is no record of the pool");
        return static_cast<int>(i);
    }
};

// No byte outside the links (link_bytes from lay.link) and the key changed.
inline bool intact(const void* n, const Layout& lay, std::size_t link_bytes) {
    const auto* b = static_cast<const unsigned char*>(n);
    for (std::size_t i = 0; i < kSlot; ++i) {
        if (i >= lay.link && i < lay.link + link_bytes) continue;
        if (i >= lay.key && i < lay.key + sizeof(int)) continue;
        if (b[i] != kPattern) return false;
    }
    return true;
}

// A writer's text callback; user is the std::vector<void*> that collects the
// records it is given.  It answers in turn with the whole buffer of `Buffer`
// bytes the writer promises, with null, and with a text longer than a line
// shows.
template <std::size_t Buffer>
const char* AVL_CALL collect_text(char* buffer, void* record, void* user) {
    auto& written = *static_cast<std::vector<void*>*>(user);
    written.push_back(record);
    switch (written.size() % 3) {
        case 0: return nullptr;
        case 1:
            std::memset(buffer, 'x', Buffer - 1);
            buffer[Buffer - 1] = '\0';
            return buffer;
        default:
            return "a text longer than the eighty characters a line shows of it, so that it is cut there ......";
    }
}

// The writers' stream: everything written to it is dropped.
inline FILE* null_stream() {
    static FILE* stream = std::fopen("/dev/null", "w");
    check(stream != nullptr, "cannot open /dev/null");
    return stream;
}

}  // namespace fuzz
