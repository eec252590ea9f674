// The C containers a C programmer would reach for instead: GLib's GTree and
// Wessel Dankers' libavl, each compiled in only where CMake found it. Both
// allocate a node per insert that points at a record of the bench's array,
// and both order the records through the plain C comparator of c_peers.c.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef AVLPATH_BENCH_GLIB
#include <glib.h>
#endif

#include "c_peers.h"
#include "records.hpp"

namespace bench {

static_assert(sizeof(c_record) == kRecordSize);

#ifdef AVLPATH_BENCH_GLIB
// The key is a pointer to the record's key, the value the record itself.
class GTreePeer {
public:
    explicit GTreePeer(const std::vector<int>& keys)
        : records_(records_with<c_record>(keys)), tree_(g_tree_new(bench_compare_int_keys)) {}
    GTreePeer(const GTreePeer&) = delete;
    GTreePeer& operator=(const GTreePeer&) = delete;
    ~GTreePeer() { g_tree_destroy(tree_); }

    // g_tree_insert returns nothing; sound() counts what arrived.
    bool insert(std::size_t i) {
        c_record& record = records_[i];
        g_tree_insert(tree_, &record.key, &record);
        return true;
    }
    const void* find(int key) { return g_tree_lookup(tree_, &key); }
    bool erase(int key) { return g_tree_remove(tree_, &key) != FALSE; }
    // g_tree_foreach works on every GLib and makes the same two calls per
    // record (the step and the callback) as stepping with g_tree_node_next
    // and reading g_tree_node_key from outside.
    std::size_t walk(long long& sum) {
        Walk walk;
        g_tree_foreach(tree_, add_key, &walk);
        sum += walk.sum;
        return walk.visited;
    }
    void clear() {
        g_tree_destroy(tree_);
        tree_ = g_tree_new(bench_compare_int_keys);
    }
    bool sound(std::size_t expected) { return static_cast<std::size_t>(g_tree_nnodes(tree_)) == expected; }

private:
    struct Walk {
        long long sum = 0;
        std::size_t visited = 0;
    };
    static gboolean add_key(gpointer key, gpointer, gpointer data) {
        Walk& walk = *static_cast<Walk*>(data);
        walk.sum += *static_cast<const int*>(key);
        ++walk.visited;
        return FALSE;
    }

    std::vector<c_record> records_;
    GTree* tree_;
};
#endif

#ifdef AVLPATH_BENCH_LIBAVL
// The items are the records.
class LibavlPeer {
public:
    explicit LibavlPeer(const std::vector<int>& keys)
        : records_(records_with<c_record>(keys)), tree_(bench_libavl_new()) {
        if (tree_ == nullptr) {
            std::fputs("avl_alloc_tree: out of memory\n", stderr);
            std::abort();
        }
    }
    LibavlPeer(const LibavlPeer&) = delete;
    LibavlPeer& operator=(const LibavlPeer&) = delete;
    ~LibavlPeer() { bench_libavl_free(tree_); }

    bool insert(std::size_t i) { return bench_libavl_insert(tree_, &records_[i]) != 0; }
    const void* find(int key) { return bench_libavl_find(tree_, key); }
    bool erase(int key) { return bench_libavl_erase(tree_, key) != 0; }
    std::size_t walk(long long& sum) { return bench_libavl_walk(tree_, &sum); }
    void clear() { bench_libavl_clear(tree_); }
    bool sound(std::size_t expected) { return bench_libavl_count(tree_) == expected; }

private:
    std::vector<c_record> records_;
    avl_tree_t* tree_;
};
#endif

}  // namespace bench
