/* The comparator of the C containers, and libavl's calls for the bench. */
#include "c_peers.h"

#ifdef AVLPATH_BENCH_LIBAVL
#include <avl.h>
#endif

int bench_compare_int_keys(const void *a, const void *b)
{
    const int x = *(const int *)a;
    const int y = *(const int *)b;
    return (x > y) - (x < y);
}

#ifdef AVLPATH_BENCH_LIBAVL
/* No freeitem: the records belong to the bench's array. */
struct avl_tree_t *bench_libavl_new(void) { return avl_alloc_tree(bench_compare_int_keys, NULL); }

void bench_libavl_free(struct avl_tree_t *tree) { avl_free_tree(tree); }

int bench_libavl_insert(struct avl_tree_t *tree, struct c_record *record) { return avl_insert(tree, record) != NULL; }

const struct c_record *bench_libavl_find(const struct avl_tree_t *tree, int key)
{
    const avl_node_t *node = avl_search(tree, &key);
    return node == NULL ? NULL : node->item;
}

/* Without a freeitem, avl_delete returns the item it unlinked. */
int bench_libavl_erase(struct avl_tree_t *tree, int key) { return avl_delete(tree, &key) != NULL; }

size_t bench_libavl_walk(const struct avl_tree_t *tree, long long *sum)
{
    size_t visited = 0;
    const avl_node_t *node;
    for (node = tree->head; node != NULL; node = node->next) {
        *sum += ((const struct c_record *)node->item)->key;
        ++visited;
    }
    return visited;
}

/* Frees the nodes and leaves the tree empty for the next round. */
void bench_libavl_clear(struct avl_tree_t *tree) { avl_free_nodes(tree); }

size_t bench_libavl_count(const struct avl_tree_t *tree) { return avl_count(tree); }
#endif
