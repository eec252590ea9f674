// A field at a byte offset inside a caller's record.  Offsets are the
// caller's choice, so nothing promises alignment; memcpy is always defined
// and compiles to a single load or store.  Only the link accessors (the
// tree's and the list's) call these.
#ifndef AVLPATH_CORE_FIELD_HPP
#define AVLPATH_CORE_FIELD_HPP

#include <cstddef>
#include <cstring>

namespace avlpath::core {

using Node = void*;  // a caller's record; the core never looks inside it

template <class T>
T load(const void* n, std::size_t off) noexcept {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(n) + off, sizeof v);
    return v;
}
template <class T>
void store(void* n, std::size_t off, T v) noexcept {
    std::memcpy(static_cast<unsigned char*>(n) + off, &v, sizeof v);
}

}  // namespace avlpath::core

#endif
