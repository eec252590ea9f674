/* A small tour of avlpath from C: a tree of words kept in the caller's own
 * records. */
#include <stdio.h>

#include <avlpath/tree.h>

int main(void) {
    printf("avlpath interface version 259 supported: %d\n", (int)AVL_TestVersion(259));
    return 0;
}
