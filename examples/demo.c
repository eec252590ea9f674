/* A small tour of avlpath from C: a tree of words kept in the caller's own
 * records.  The record embeds the tree's link block; the tree never
 * allocates or frees a record: the callbacks below lend records to it. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <avlpath/tree.h>

struct word {
    AVL_LinkRecord links; /* the tree's: null, null, 0 while out of a tree */
    char text[16];
    int count;
};

/* A duplicate word only counts once more. */
static void *AVL_CALL count_again(void *record, void *key, void *data) {
    (void)key;
    (void)data;
    ((struct word *)record)->count++;
    return record;
}

static void print_in_order(AVL_Handle *tree, const char *title) {
    AVL_StackEntry *at;
    printf("%-22s", title);
    for (at = AVL_WalkSuccInorder(tree, NULL); at->Node != NULL; at = AVL_WalkSuccInorder(tree, at)) {
        const struct word *w = (const struct word *)at->Node;
        printf(" %s", w->text);
        if (w->count > 1) printf(" (%d times)", w->count);
    }
    printf("\n");
}

int main(void) {
    static const char *const text[] = {"the", "quick", "brown", "fox", "jumps", "over",
                                       "the", "lazy",  "dog",   "and", "the",   "cat"};
    struct word words[sizeof text / sizeof text[0]];
    AVL_VirtualTable lend = {AVL_Malloc_RetHandleDirekt, count_again, AVL_Free_RetNULL, AVL_Kill_Ret};
    AVL_Handle *tree;
    AVL_StackEntry *pos;
    size_t i;
    struct word *w;

    tree = AVL_Konstruktor(offsetof(struct word, links), &lend, offsetof(struct word, text), AVL_CMP_String, NULL);
    if (tree == NULL) return 1;

    for (i = 0; i < sizeof text / sizeof text[0]; i++) {
        memset(&words[i], 0, sizeof words[i]);
        strncpy(words[i].text, text[i], sizeof words[i].text - 1);
        words[i].count = 1;
        AVL_InsertKey(tree, words[i].text, &words[i]); /* new word: linked; seen before: counted */
    }
    printf("%u distinct words, height %d, balanced %d\n", (unsigned)AVL_CountNode(tree), (int)AVL_MaxDeepth(tree),
           (int)AVL_CheckBalance(tree));
    print_in_order(tree, "in order:");

    w = (struct word *)AVL_SearchKey(tree, "the");
    printf("\"the\" appears %d times\n", w ? w->count : 0);
    w = (struct word *)AVL_SearchGreater(tree, "dog");
    printf("first word after \"dog\": %s\n", w ? w->text : "(none)");
    w = (struct word *)AVL_SearchLess(tree, "elk");
    printf("last word before \"elk\": %s\n", w ? w->text : "(none)");

    printf("%-22s", "from \"fox\" backwards:");
    for (pos = AVL_MakeKey(tree, "fox"); pos->Node != NULL; pos = AVL_WalkPredInorder(tree, pos))
        printf(" %s", ((struct word *)pos->Node)->text);
    printf("\n");

    printf("%-22s", "pre-order:");
    for (pos = AVL_WalkSuccPreorder(tree, NULL); pos && pos->Node; pos = AVL_WalkSuccPreorder(tree, pos))
        printf(" %s", ((struct word *)pos->Node)->text);
    printf("\n");

    /* AVL_GetMin and AVL_GetMax take the ends out, as AVL_GetPfad takes a
     * record found by key. */
    w = (struct word *)AVL_GetPfad(tree, AVL_MakeKey(tree, "lazy"));
    printf("took out \"%s\",", w ? w->text : "?");
    w = (struct word *)AVL_GetMin(tree);
    printf(" then the first word \"%s\",", w ? w->text : "?");
    w = (struct word *)AVL_GetMax(tree);
    printf(" then the last \"%s\"\n", w ? w->text : "?");
    print_in_order(tree, "what is left:");
    printf("%u words, balanced %d\n", (unsigned)AVL_CountNode(tree), (int)AVL_CheckBalance(tree));

    AVL_GetTree(tree); /* the records are the caller's: detach them first */
    AVL_Destruktor(tree);
    return 0;
}
