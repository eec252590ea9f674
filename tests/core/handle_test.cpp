// The tree handle's lifecycle, the link block layout, and the path stack
// sizing functions, including their behaviour when memory runs out.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/handle.hpp"
#include "core/path.hpp"
#include "support/failing_alloc.hpp"
#include "support/tree_fixture.hpp"

namespace {

// Checks that a tree handle is built, shared, copied and taken down correctly, and that path
// stacks get the right size. Handles come from AVL_Konstruktor or from the fixture, and their
// fields are read and at times set directly. They hold the address of this table, not a copy, so
// it has to outlive them. The stack tests first pin the functions that turn heights into record
// counts and back, then the allocators that take either measure. A stack for depth d has entries 0
// to d, with a sentinel at index -1. FailNth makes a chosen allocation fail while it is in scope.
AVL_VirtualTable g_table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_Ret};

void AVL_CALL quiet(std::int32_t, std::int32_t) {}

// One entry more than the greatest depth, 41 or 46, since a stack for depth d is indexed from 0 to
// d. With 8-byte pointers that makes 46 + 1 = 47.
constexpr int kHandleEntries = sizeof(void*) == 4 ? 42 : 47;  // after the sentinel

TEST(Handle, ConstructorSetsEveryField) {
    AVL_Handle* h = AVL_Konstruktor(12, &g_table, 40, AVL_CMP_SignedLong, quiet);
    ASSERT_NE(h, nullptr);
    // The link block is left pointer, right pointer, balance, packed from the given offset: with
    // 8-byte pointers 12 gives 12, 20 and 28.
    EXPECT_EQ(h->LeftOffset, 12);
    EXPECT_EQ(h->RightOffset, 12 + sizeof(void*));
    EXPECT_EQ(h->BalanceOffset, 12 + 2 * sizeof(void*));
    EXPECT_EQ(h->Virtuals, &g_table);
    EXPECT_EQ(h->Root, nullptr);
    EXPECT_EQ(h->KeyOffset, 40);
    EXPECT_EQ(h->Compare, AVL_CMP_SignedLong);
    EXPECT_EQ(h->Error, quiet);
    EXPECT_EQ(h->Destruktor, AVL_Destruktor);
    EXPECT_EQ(h->Dup, AVL_Dup);
    EXPECT_EQ(h->Copy, AVL_Copy);
    EXPECT_EQ(h->RefCount, 1);
    EXPECT_EQ(h->Stack[-1].Node, nullptr);
    EXPECT_EQ(h->Stack[-1].Direction, -2);
    // The handle's stack holds a path through the deepest tree it can have.
    EXPECT_EQ(avl::kHandleDepth + 1, kHandleEntries);
    h->Stack[kHandleEntries - 1] = AVL_StackEntry{nullptr, 0};  // the last entry is the handle's
    AVL_Destruktor(h);

    // A null error callback is replaced by Gen_SysError, so the field is never left null by the
    // constructor.
    AVL_Handle* d = AVL_Konstruktor(0, &g_table, 0, AVL_CMP_SignedLong, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Error, Gen_SysError);
    EXPECT_EQ(d->RightOffset, sizeof(void*));
    AVL_Destruktor(d);
}

TEST(Handle, LinkBlockIsLaidOutLikeTheLinkRecord) {
    // A record may simply embed an AVL_LinkRecord at the offset it names.
    static_assert(offsetof(AVL_LinkRecord, Right) == sizeof(void*));
    static_assert(offsetof(AVL_LinkRecord, Balance) == 2 * sizeof(void*));
    AVL_Handle* h = AVL_Konstruktor(0, &g_table, 0, AVL_CMP_SignedLong, quiet);
    ASSERT_NE(h, nullptr);
    const avl::Links L = avl::handle_links(h);
    // The handle is destroyed before L is used, so the calls below work only because L carries the
    // offsets itself.
    AVL_Destruktor(h);
    AVL_LinkRecord record{nullptr, nullptr, 0};
    int left = 0, right = 0;
    L.set_child(&record, avl::Side::Left, &left);
    L.set_child(&record, avl::Side::Right, &right);
    L.set_balance(&record, -1);
    EXPECT_EQ(record.Left, &left);
    EXPECT_EQ(record.Right, &right);
    EXPECT_EQ(record.Balance, -1);
}

TEST(Handle, DupCountsHoldersUpTo65535) {
    AVL_Handle* h = AVL_Konstruktor(0, &g_table, 0, AVL_CMP_SignedLong, quiet);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(AVL_Dup(h), h);
    EXPECT_EQ(h->RefCount, 2);
    AVL_Destruktor(h);  // one holder left: still valid (ASan would see a use after free)
    EXPECT_EQ(h->RefCount, 1);

    // Sets the count just below its limit instead of calling AVL_Dup 65533 times. The step to
    // 65535 still succeeds; the next call returns null and must leave the count as it was, or it
    // would no longer match the holders.
    h->RefCount = 65534;
    EXPECT_EQ(AVL_Dup(h), h);
    EXPECT_EQ(h->RefCount, 65535);
    EXPECT_EQ(AVL_Dup(h), nullptr);
    EXPECT_EQ(h->RefCount, 65535);
    // Back to one holder, so that the single AVL_Destruktor below really releases the handle.
    h->RefCount = 1;
    AVL_Destruktor(h);
}

TEST(Handle, CopyIsAnEmptyTreeConfiguredAlike) {
    fixture::Tree t(fixture::kLayouts[1]);
    fixture::build(t, "2(1,3)");
    // The records are numbered in the order the shape text names them, so records[0] is the root,
    // 2.
    t.h->Root = t.records[0];
    // Raises the source's count above 1, so the copy's count of 1 below shows that it starts
    // afresh and is not carried over.
    AVL_Dup(t.h);
    AVL_Handle* c = AVL_Copy(t.h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Root, nullptr);
    EXPECT_EQ(c->RefCount, 1);
    // Each handle needs a stack of its own: with a shared one, a path in one tree would overwrite
    // the other's, and both destructors would release the same block.
    EXPECT_NE(c->Stack, t.h->Stack);
    EXPECT_EQ(c->Stack[-1].Direction, -2);
    EXPECT_EQ(c->LeftOffset, t.h->LeftOffset);
    EXPECT_EQ(c->RightOffset, t.h->RightOffset);
    EXPECT_EQ(c->BalanceOffset, t.h->BalanceOffset);
    EXPECT_EQ(c->Virtuals, t.h->Virtuals);
    EXPECT_EQ(c->KeyOffset, t.h->KeyOffset);
    EXPECT_EQ(c->Compare, t.h->Compare);
    EXPECT_EQ(c->Error, t.h->Error);
    EXPECT_EQ(c->Destruktor, t.h->Destruktor);
    EXPECT_EQ(c->Dup, t.h->Dup);
    EXPECT_EQ(c->Copy, t.h->Copy);
    AVL_Destruktor(c);
    // Gives back the hold that AVL_Dup took above.
    AVL_Destruktor(t.h);
}

TEST(Handle, GetTreeDetachesTheRecords) {
    fixture::Tree t(fixture::kLayouts[0]);
    EXPECT_EQ(AVL_GetTree(t.h), nullptr);
    avl::Node root = fixture::build(t, "2(1,3)");
    t.h->Root = root;
    EXPECT_EQ(AVL_GetTree(t.h), root);
    EXPECT_EQ(t.h->Root, nullptr);
    // The first call cleared Root, so a second one finds an empty tree; the caller now holds the
    // only way to the records.
    EXPECT_EQ(AVL_GetTree(t.h), nullptr);
    EXPECT_EQ(fixture::validate(t.links(), root).inorder.size(), 3u);  // still linked
}

TEST(Handle, TestVersion) {
    EXPECT_EQ(AVL_TestVersion(259), 1);
    EXPECT_EQ(AVL_TestVersion(258), 0);
    EXPECT_EQ(AVL_TestVersion(-259), 0);
}

TEST(Handle, SaveAndRestoreLinks) {
    for (const fixture::Layout& layout : fixture::kLayouts) {
        fixture::Tree t(layout);
        avl::Node root = fixture::build(t, "2(1,3(-,4))");
        AVL_LinkRecord saved{};
        AVL_SaveLinks(t.h, &saved, root);
        EXPECT_EQ(saved.Left, t.records[1]);
        EXPECT_EQ(saved.Right, t.records[2]);
        // The balance is right height less left height: 3(-,4) is two levels high and 1 is one, so
        // 2 - 1 = 1.
        EXPECT_EQ(saved.Balance, 1);
        EXPECT_EQ(AVL_RestoreLinks(t.h, root, &saved), root);
        EXPECT_EQ(fixture::shape_of(t, root), "2(1,3(-,4))");
        avl::Node other = t.records.make(9);
        // Restoring into a different record copies the links, not the key: 9 takes over the
        // children of 2 and its balance, while 2 still points to the same children.
        AVL_RestoreLinks(t.h, other, &saved);
        EXPECT_EQ(fixture::shape_of(t, other), "9(1,3(-,4))");
        EXPECT_EQ(t.links().balance(other), 1);
        EXPECT_TRUE(t.records.intact(other));
    }
}

TEST(Handle, RunningOutOfMemoryLeavesNothingAllocated) {
    // ASan's leak check at exit proves nothing is left behind on each path.
    for (long nth = 1; nth <= 2; ++nth) {
        // Counting starts anew in each round. With nth = 2 the first allocation has already
        // succeeded, so the constructor must release it before returning null.
        failing_alloc::FailNth fail(nth);
        EXPECT_EQ(AVL_Konstruktor(0, &g_table, 0, AVL_CMP_SignedLong, quiet), nullptr) << "allocation " << nth;
    }
    // Built before any failure is armed, so the counts below cover only what AVL_Copy allocates.
    AVL_Handle* h = AVL_Konstruktor(0, &g_table, 0, AVL_CMP_SignedLong, quiet);
    ASSERT_NE(h, nullptr);
    for (long nth = 1; nth <= 2; ++nth) {
        failing_alloc::FailNth fail(nth);
        EXPECT_EQ(AVL_Copy(h), nullptr) << "allocation " << nth;
    }
    AVL_Destruktor(h);
}

// ---- path stack sizing -------------------------------------------------

TEST(Stack, MinimumRecordTable) {
    struct Row { std::int16_t h; std::uint32_t n; };
    // The fewest records a balanced tree of height h can have: a root, one subtree of height h - 1
    // and one of h - 2. Height 5 needs 7 + 4 + 1 = 12. Heights of 0 or less give 0, and from 46 on
    // the count no longer fits 32 bits and stays at 4294967295.
    const Row rows[] = {{-5, 0},       {0, 0},         {1, 1},           {2, 2},           {3, 4},
                        {4, 7},        {5, 12},        {10, 143},        {20, 17710},      {22, 46367},
                        {30, 2178308}, {40, 267914295}, {41, 433494436}, {45, 2971215072u}, {46, 4294967295u},
                        {100, 4294967295u}};
    for (const Row& r : rows) EXPECT_EQ(Nodes_Deepth(r.h), r.n) << "height " << r.h;
}

TEST(Stack, DepthForRecordCount) {
    struct Row { std::uint32_t n; std::int16_t h; };
    // The answer is the smallest height whose Nodes_Deepth entry reaches n, so counts in between
    // round up: 5 lies above 4 (height 3) and below 7 (height 4) and gives 4. A stack sized this
    // way is never too short.
    const Row rows[] = {{0, 0},  {1, 1},  {2, 2},           {3, 3},  {4, 3},         {5, 4},
                        {7, 4},  {8, 5},  {357913941u, 41}, {433494436u, 41}, {433494437u, 42},
                        {4294967295u, 46}};
    for (const Row& r : rows) EXPECT_EQ(Deepth_Nodes(r.n), r.h) << "records " << r.n;
    // The bound holds exactly: the table entry is the least count of that height.
    for (std::int16_t h = 1; h <= 45; ++h) {
        EXPECT_EQ(Deepth_Nodes(Nodes_Deepth(h)), h);
        EXPECT_EQ(Deepth_Nodes(Nodes_Deepth(h) + 1), h + 1);
    }
}

TEST(Stack, MaximumRecordCount) {
    struct Row { std::int16_t h; std::uint32_t n; };
    // A full tree of height h has 2^h - 1 records, 1023 for height 10. Height 32 gives exactly the
    // largest 32-bit count, and greater heights stay there.
    const Row rows[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 3}, {10, 1023}, {31, 2147483647u}, {32, 4294967295u}, {90, 4294967295u}};
    for (const Row& r : rows) EXPECT_EQ(Nodes_Max(r.h), r.n) << "height " << r.h;
}

TEST(Stack, AllocationWritesTheSentinel) {
    AVL_StackEntry* s = malloc_Stack_Deepth(-1);  // as depth 0: one usable entry
    ASSERT_NE(s, nullptr);
    // The sentinel lies in front of the pointer handed out, so a stack must be released with
    // free_Stack, not with free.
    EXPECT_EQ(s[-1].Node, nullptr);
    EXPECT_EQ(s[-1].Direction, -2);
    s[0] = AVL_StackEntry{nullptr, 0};
    free_Stack(s);

    s = malloc_Stack_Nodes(7);  // depth 4: five entries after the sentinel
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 5; ++i) s[i] = AVL_StackEntry{nullptr, i};
    s = realloc_Stack_Deepth(s, 20);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[-1].Direction, -2);
    EXPECT_EQ(s[4].Direction, 4);  // contents survive the move
    s[20] = AVL_StackEntry{nullptr, 0};
    // Shrinks to depth 1, which leaves entries 0 and 1; entry 1 must still hold the value written
    // before both moves.
    s = realloc_Stack_Nodes(s, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[-1].Direction, -2);
    EXPECT_EQ(s[1].Direction, 1);
    free_Stack(s);

    // Given no old stack, the realloc functions act as allocators and must write the sentinel
    // themselves, as there is none to carry over.
    for (AVL_StackEntry* fresh : {realloc_Stack_Deepth(nullptr, 3), realloc_Stack_Nodes(nullptr, 100)}) {
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh[-1].Node, nullptr);
        EXPECT_EQ(fresh[-1].Direction, -2);
        free_Stack(fresh);
    }
    free_Stack(nullptr);
}

TEST(Stack, FailedAllocationReturnsNullAndKeepsTheOldStack) {
    {
        failing_alloc::FailNth fail(1);
        EXPECT_EQ(malloc_Stack_Deepth(5), nullptr);
    }
    {
        failing_alloc::FailNth fail(1);
        EXPECT_EQ(malloc_Stack_Nodes(5), nullptr);
    }
    {
        failing_alloc::FailNth fail(1);
        EXPECT_EQ(realloc_Stack_Deepth(nullptr, 5), nullptr);
    }
    AVL_StackEntry* s = malloc_Stack_Deepth(2);
    ASSERT_NE(s, nullptr);
    s[2].Direction = 7;
    {
        failing_alloc::FailNth fail(1);
        // The result is not assigned to s: on failure the old block is still the caller's, and
        // overwriting the pointer would lose it.
        EXPECT_EQ(realloc_Stack_Deepth(s, 30), nullptr);
    }
    {
        failing_alloc::FailNth fail(1);
        // 30000 records call for depth 22, well beyond the present 2, so the stack has to grow and
        // the armed failure is met.
        EXPECT_EQ(realloc_Stack_Nodes(s, 30000), nullptr);
    }
    EXPECT_EQ(s[-1].Direction, -2);
    EXPECT_EQ(s[2].Direction, 7);
    free_Stack(s);
}

}  // namespace
