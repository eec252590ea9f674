// The records avlsh keeps in its trees, their keys, and the node callbacks
// through which the trees make, replace and destroy them.
#pragma once

#include <avlpath/tree.h>
#include <avlpath/tree.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace avlsh {

enum class Kind { Int, Text };

constexpr std::size_t kMaxText = 64;  // longest string key

// The link block is the C++ trees' (the C layout), so the set operations
// can adopt a handle's records into avlpath::tree and give them back.
struct IntRecord {
    avlpath::links links;
    std::int64_t key;
};

struct TextRecord {
    avlpath::links links;
    char key[kMaxText + 1];
};

// A key in the form the comparator takes: the number, or the text.
struct Key {
    std::int64_t number = 0;
    char text[kMaxText + 1] = {};
};

// Reads a key from a script token; an empty result means it was fine,
// anything else says what is wrong with it.
std::string parse_key(Kind kind, std::string_view token, Key& key);
// The key the i-th of n filled records gets (1 ≤ i ≤ n): the number i, or
// i in decimal padded with zeros to the width of n, so both kinds sort alike.
Key fill_key(Kind kind, std::uint64_t i, std::uint64_t n);

// The record store of one run, passed as the callbacks' data argument.
struct Pool {
    Kind kind;
    std::uint64_t live = 0;      // records allocated and not yet freed
    // What the last insertion did, for telling its outcome apart.
    int made = 0;                // records Malloc made
    int replaced = 0;            // records Realloc replaced
    bool out_of_memory = false;  // an allocation failed

    void* key_arg(Key& key) const;           // the key as the comparator takes it
    void* key_of(void* record) const;        // a record's key in the same form
    void* make(const void* key);             // null when memory runs out
    void release(void* record);
    // The record's key as text, in buffer (at least 24 bytes) or in the record.
    const char* text(void* record, char* buffer, std::size_t size) const;
    std::string text(const Key& key) const;
};

AVL_Handle* make_tree(Pool& pool, AVL_VirtualTable* callbacks, AVL_ErrorFunc error);
// Malloc makes a record for the key, Realloc puts a new record in the place
// of an equal one, Free and Kill destroy the record.
AVL_VirtualTable record_callbacks();

}  // namespace avlsh
