/*
 * Creates, compares and frees the records of the trees, and turns script tokens into their keys. A
 * key is parsed or generated into a Key, passed on through Pool::key_arg in the comparator's form,
 * and copied into a zeroed record by Pool::make. The callbacks get the Pool as their data argument
 * and leave in its counters what an insertion did. Records must come and go through make and
 * release, or live no longer matches the heap.
 */
#include "records.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace avlsh {

namespace {

// Ascending numbers: +1 when the record lies before the key.
std::int32_t AVL_CALL compare_int(void* field, void* key) {
    std::int64_t have;
    std::int64_t want;
    std::memcpy(&have, field, sizeof have);
    std::memcpy(&want, key, sizeof want);
    // Two comparisons rather than a difference, which could overflow: a record of 3 against key 5
    // gives 1 - 0 = 1.
    return (want > have) - (want < have);
}

Pool& pool_of(void* data) { return *static_cast<Pool*>(data); }

void* AVL_CALL make_record(void* key, void* data) {
    Pool& pool = pool_of(data);
    void* record = pool.make(key);
    if (record == nullptr) pool.out_of_memory = true;
    // Counted even when the allocation failed, so made has to be read together with out_of_memory.
    ++pool.made;
    return record;
}

// The new record takes over the old one's link block, so it stands in its
// place; the old one is freed.
void* AVL_CALL replace_record(void* record, void* key, void* data) {
    Pool& pool = pool_of(data);
    // Made before the old record is touched, so on failure that one is still whole and live is
    // unchanged.
    void* fresh = pool.make(key);
    if (fresh == nullptr) {
        pool.out_of_memory = true;
        return nullptr;
    }
    std::memcpy(fresh, record, sizeof(AVL_LinkRecord));
    pool.release(record);
    ++pool.replaced;
    return fresh;
}

void* AVL_CALL let_go(void* record, void*, void* data) {
    pool_of(data).release(record);
    return nullptr;
}

void AVL_CALL kill_record(void* record, void* data) { pool_of(data).release(record); }

}  // namespace

std::string parse_key(Kind kind, std::string_view token, Key& key) {
    if (kind == Kind::Int) {
        const char* end = token.data() + token.size();
        // An empty token is an error here, so token[0] below exists; "12x" stops before the end
        // and is refused too.
        auto [stop, error] = std::from_chars(token.data(), end, key.number);
        if (error == std::errc::result_out_of_range) return "key out of range (64-bit signed numbers)";
        if (error != std::errc() || stop != end) return "key is not a whole number";
        // As written in the answers: no sign but -, no leading zeros.
        std::string_view digits = token.substr(token[0] == '-' ? 1 : 0);
        // Refuses "007" and "-05" but lets "0" through.
        if (digits.size() > 1 && digits[0] == '0') return "key has a leading zero";
        return {};
    }
    // 64 characters still fit, because the array has one more byte for the terminator.
    if (token.size() > kMaxText) return "key longer than 64 characters";
    for (unsigned char c : token)
        if (c <= ' ' || c >= 0x7f) return "key holds a character that is not printable ASCII";
    token.copy(key.text, token.size());
    key.text[token.size()] = '\0';
    return {};
}

Key fill_key(Kind kind, std::uint64_t i, std::uint64_t n) {
    Key key;
    key.number = static_cast<std::int64_t>(i);
    if (kind == Kind::Text) {
        // With n = 1000 the width is 4 and i = 7 becomes "0007"; unpadded, "10" would sort before
        // "9".
        int width = std::snprintf(nullptr, 0, "%llu", static_cast<unsigned long long>(n));
        std::snprintf(key.text, sizeof key.text, "%0*llu", width, static_cast<unsigned long long>(i));
    }
    return key;
}

void* Pool::key_arg(Key& key) const { return kind == Kind::Int ? static_cast<void*>(&key.number) : key.text; }

void* Pool::key_of(void* record) const {
    if (kind == Kind::Int) return &static_cast<IntRecord*>(record)->key;
    return static_cast<TextRecord*>(record)->key;
}

void* Pool::make(const void* key) {
    void* record = nullptr;
    if (kind == Kind::Int) {
        auto* r = static_cast<IntRecord*>(std::calloc(1, sizeof(IntRecord)));
        if (r != nullptr) std::memcpy(&r->key, key, sizeof r->key);
        record = r;
    } else {
        auto* r = static_cast<TextRecord*>(std::calloc(1, sizeof(TextRecord)));
        // Copies at most 64 bytes; calloc already zeroed the 65th, so the text stays terminated.
        if (r != nullptr) std::strncpy(r->key, static_cast<const char*>(key), kMaxText);
        record = r;
    }
    if (record != nullptr) ++live;
    return record;
}

void Pool::release(void* record) {
    std::free(record);
    --live;
}

const char* Pool::text(void* record, char* buffer, std::size_t size) const {
    // This pointer leads into the record and dies with it; buffer is left unwritten.
    if (kind == Kind::Text) return static_cast<TextRecord*>(record)->key;
    std::snprintf(buffer, size, "%lld", static_cast<long long>(static_cast<IntRecord*>(record)->key));
    return buffer;
}

std::string Pool::text(const Key& key) const { return kind == Kind::Int ? std::to_string(key.number) : key.text; }

AVL_Handle* make_tree(Pool& pool, AVL_VirtualTable* callbacks, AVL_ErrorFunc error) {
    if (pool.kind == Kind::Int)
        return AVL_Konstruktor(offsetof(IntRecord, links), callbacks, offsetof(IntRecord, key), compare_int, error);
    return AVL_Konstruktor(offsetof(TextRecord, links), callbacks, offsetof(TextRecord, key), AVL_CMP_String, error);
}

AVL_VirtualTable record_callbacks() { return {make_record, replace_record, let_go, kill_record}; }

}  // namespace avlsh
