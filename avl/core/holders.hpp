// What the tree and list handles share: each is a block of the C heap with a
// count of holders, made by its constructor or as a copy, shared by Dup and
// freed when its last holder drops it.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace avl {

// The most holders a handle's 16-bit count keeps; Dup refuses another.
constexpr std::uint16_t kMostHolders = 65535;

// A new handle of type H with one holder, its fields written by fill; null
// when memory runs out or fill returns false (having freed what it took).
template <class H, class Fill>
H* new_handle(Fill&& fill) noexcept {
    auto* h = static_cast<H*>(std::malloc(sizeof(H)));
    if (h == nullptr) return nullptr;
    if (!fill(*h)) {
        std::free(h);
        return nullptr;
    }
    h->RefCount = 1;
    return h;
}

// One holder more: the same handle, or null when the count is full.
template <class H>
H* add_holder(H* h) noexcept {
    if (h->RefCount == kMostHolders) return nullptr;
    ++h->RefCount;
    return h;
}

// One holder fewer; true when that was the last one, so that the caller
// frees what the handle holds and then the handle (free_handle).
template <class H>
bool drop_holder(H* h) noexcept {
    return --h->RefCount == 0;
}

template <class H>
void free_handle(H* h) noexcept {
    std::free(h);
}

}  // namespace avl
