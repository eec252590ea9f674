/* A C99 program on the installed library: a tree of records, searched and
 * counted, and the same records in a list in reverse order. */
#include <stddef.h>
#include <stdio.h>

#include <avlpath/list.h>
#include <avlpath/tree.h>

struct item {
    AVL_LinkRecord tree;
    void *list[2]; /* towards the head, towards the tail */
    int key;
};

/* Ascending ints: negative when the key lies before the record. */
static int32_t AVL_CALL by_key(void *field, void *key) {
    int have = *(int *)field, want = *(int *)key;
    return (want > have) - (want < have);
}

int main(void) {
    static struct item items[] = {{{0}, {0}, 5}, {{0}, {0}, 1}, {{0}, {0}, 4}, {{0}, {0}, 2}, {{0}, {0}, 3}};
    AVL_VirtualTable lend = {AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_Ret};
    AVL_Handle *tree = AVL_Konstruktor(offsetof(struct item, tree), &lend, offsetof(struct item, key), by_key, NULL);
    LIST_Handle *list = LIST_KonstruktorHandle(offsetof(struct item, list), NULL);
    if (tree == NULL || list == NULL) return 1;
    for (size_t i = 0; i < sizeof items / sizeof items[0]; i++) AVL_Insert(tree, &items[i].key, &items[i]);

    printf("tree:");
    for (AVL_StackEntry *at = AVL_WalkSuccInorder(tree, NULL); at->Node; at = AVL_WalkSuccInorder(tree, at)) {
        printf(" %d", ((struct item *)at->Node)->key);
        LIST_InsertHead(list, at->Node);
    }
    int three = 3, nine = 9;
    printf("\ncount %u, 3 %s, 9 %s\n", (unsigned)AVL_CountNode(tree),
           AVL_SearchKey(tree, &three) == &items[4] ? "found" : "missing",
           AVL_SearchKey(tree, &nine) ? "found" : "missing");
    printf("list:");
    for (void *r = LIST_WalkSucc(list, NULL); r; r = LIST_WalkSucc(list, r)) printf(" %d", ((struct item *)r)->key);
    printf(" (%u)\n", (unsigned)list->Body.Count);

    AVL_GetTree(tree);
    AVL_Destruktor(tree);
    LIST_Destruktor(list);
    return 0;
}
