/* The C side of the GTree and libavl rows: the record, the comparator a C
 * user writes for it, and libavl's calls, which c_peers.c wraps because
 * avl.h is C only (a parameter is named `new`). */
#ifndef AVLPATH_BENCH_C_PEERS_H
#define AVLPATH_BENCH_C_PEERS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The key leads the record, so a pointer to the record is a pointer to its
 * key: libavl hands the comparator two items, and a search passes a bare key
 * in place of an item. */
struct c_record {
    int key;
    unsigned char payload[64 - sizeof(int)];
} __attribute__((aligned(64)));

/* Ascending ints; both arguments point at an int key. */
int bench_compare_int_keys(const void *a, const void *b);

/* libavl, items being records; built only where libavl was found. */
struct avl_tree_t;
struct avl_tree_t *bench_libavl_new(void);
void bench_libavl_free(struct avl_tree_t *tree);
int bench_libavl_insert(struct avl_tree_t *tree, struct c_record *record);
const struct c_record *bench_libavl_find(const struct avl_tree_t *tree, int key);
int bench_libavl_erase(struct avl_tree_t *tree, int key);
/* Adds the keys in order to *sum; returns the records visited. */
size_t bench_libavl_walk(const struct avl_tree_t *tree, long long *sum);
void bench_libavl_clear(struct avl_tree_t *tree);
size_t bench_libavl_count(const struct avl_tree_t *tree);

#ifdef __cplusplus
}
#endif

#endif
