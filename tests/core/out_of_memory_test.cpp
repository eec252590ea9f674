// Every function that allocates, failing at each of its allocations in turn:
// it returns null, leaves what it was given as it was, and gives back every
// block it took before the failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avlpath/list.h"
#include "support/failing_alloc.hpp"
#include "support/list_fixture.hpp"
#include "support/tree_fixture.hpp"

namespace {

// Runs the allocating functions through a table of cases, first with memory available and then
// with one chosen allocation failing. A Subject supplies fresh inputs, a case calls one function
// on it, and the case's release undoes a success. The helpers turn the inputs into text, so the
// state before and after a failed call can be compared as strings. That text holds raw bytes,
// including addresses, so it is comparable only within the same Subject.
template <class T>
std::string bytes_of(const T& value) {
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

// The range includes the entry at to, and both pointers must lie in the same stack.
std::string entries_of(const AVL_StackEntry* from, const AVL_StackEntry* to) {
    std::string text;
    for (const AVL_StackEntry* e = from; e <= to; ++e) text += bytes_of(*e) + " ";
    return text;
}

// Everything a function may be given: a tree with a recorded position, a
// list, and a path stack of four entries.
struct Subject {
    Subject() : tree(fixture::kLayouts[1]), list(fixture::kListLayouts[2]) {
        tree.h->Root = fixture::build(tree, "4(2(1,3),6(5,7))");
        int three = 3;
        // The position points into the handle's own stack, so state() can print the path from the
        // sentinel up to it.
        position = AVL_MakeKey(tree.h, &three);
        records = list.fill(3);
        stack = malloc_Stack_Deepth(3);
        if (stack == nullptr) throw std::bad_alloc();
        // Depth 3 gives entries 0 to 3. All are filled because state() reads them all, and the
        // directions -1 to 2 tell them apart.
        for (int i = 0; i <= 3; ++i) stack[i] = AVL_StackEntry{records[0], i - 1};
    }
    ~Subject() { free_Stack(stack); }

    // What a failed call must leave as it was.
    std::string state() const {
        // Reading the stack here also matters after a failed resize: had the old block been freed,
        // this would be a use after free.
        return bytes_of(*tree.h) + "\n" + fixture::shape_of(tree, tree.h->Root) + " " + fixture::validate(tree).problem +
               "\n" + entries_of(tree.h->Stack - 1, position) + "\n" + bytes_of(*list.h) + " " +
               fixture::validate(list, records) + "\n" + entries_of(stack - 1, stack + 3);
    }

    fixture::Tree tree;
    AVL_StackEntry* position = nullptr;
    fixture::List list;
    std::vector<avl::Node> records;
    AVL_StackEntry* stack = nullptr;
};

struct AllocCase {
    const char* name;
    long allocations;                   // made by a call that succeeds
    void* (*call)(Subject&);            // null when the call failed
    void (*release)(Subject&, void*);   // gives back what a successful call returned
};

void release_tree(Subject&, void* made) { AVL_Destruktor(static_cast<AVL_Handle*>(made)); }
void release_list(Subject&, void* made) { LIST_Destruktor(static_cast<LIST_Handle*>(made)); }
void release_stack(Subject&, void* made) { free_Stack(static_cast<AVL_StackEntry*>(made)); }
void release_text(Subject&, void* made) { std::free(made); }
// A successful resize has consumed the old stack, so the Subject takes over the new one and its
// destructor frees it. One block replaces another, and the live count stays level.
void keep_resized(Subject& s, void* made) { s.stack = static_cast<AVL_StackEntry*>(made); }

// The lambdas capture nothing, so they convert to plain function pointers and take their inputs
// from the Subject. Both growing cases start from four entries; 100000 records ask for depth 24,
// which is 25 entries.
const AllocCase kCases[] = {
    {"AVL_Konstruktor", 2,
     [](Subject& s) -> void* { return AVL_Konstruktor(0, &s.tree.table, 24, fixture::compare_int, nullptr); },
     release_tree},
    {"AVL_Copy", 2, [](Subject& s) -> void* { return AVL_Copy(s.tree.h); }, release_tree},
    {"malloc_Stack_Deepth", 1, [](Subject&) -> void* { return malloc_Stack_Deepth(12); }, release_stack},
    {"malloc_Stack_Nodes", 1, [](Subject&) -> void* { return malloc_Stack_Nodes(1000); }, release_stack},
    {"realloc_Stack_Deepth of null", 1, [](Subject&) -> void* { return realloc_Stack_Deepth(nullptr, 12); },
     release_stack},
    {"realloc_Stack_Nodes of null", 1, [](Subject&) -> void* { return realloc_Stack_Nodes(nullptr, 1000); },
     release_stack},
    {"realloc_Stack_Deepth growing", 1, [](Subject& s) -> void* { return realloc_Stack_Deepth(s.stack, 30); },
     keep_resized},
    {"realloc_Stack_Nodes growing", 1, [](Subject& s) -> void* { return realloc_Stack_Nodes(s.stack, 100000); },
     keep_resized},
    {"AVL_GetString", 1, [](Subject& s) -> void* { return AVL_GetString(s.tree.h, s.position, nullptr); },
     release_text},
    {"Error_GetErrorText", 1, [](Subject&) -> void* { return Error_GetErrorText(20); }, release_text},
    {"Error_GetFuncText", 1, [](Subject&) -> void* { return Error_GetFuncText(111); }, release_text},
    {"LIST_KonstruktorHandle", 1, [](Subject&) -> void* { return LIST_KonstruktorHandle(5, nullptr); },
     release_list},
    {"LIST_Copy", 1, [](Subject& s) -> void* { return LIST_Copy(s.list.h); }, release_list},
};

TEST(OutOfMemory, EachAllocationFailsCleanly) {
    for (const AllocCase& c : kCases) {
        SCOPED_TRACE(c.name);
        {
            Subject s;
            // Read after the Subject is built, so its own allocations are not counted.
            const long before = failing_alloc::allocations();
            const long live = failing_alloc::live_blocks();
            void* made = c.call(s);
            ASSERT_NE(made, nullptr);
            // Confirms the number in the table, since the loop below fails only that many
            // allocations and a figure too low would leave failure points untried.
            EXPECT_EQ(failing_alloc::allocations() - before, c.allocations);
            c.release(s, made);
            EXPECT_EQ(failing_alloc::live_blocks(), live) << "a successful call's blocks, once released";
        }
        for (long nth = 1; nth <= c.allocations; ++nth) {
            SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
            // A new Subject for each failure keeps damage from one round out of the next.
            Subject s;
            const std::string before = s.state();
            const long live = failing_alloc::live_blocks();
            void* made = nullptr;
            {
                // The scope ends before the checks, because state() builds strings and needs
                // working memory.
                failing_alloc::FailNth fail(nth);
                made = c.call(s);
            }
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(failing_alloc::live_blocks(), live) << "blocks left behind";
            EXPECT_EQ(s.state(), before);
            if (made != nullptr) c.release(s, made);
        }
    }
}

}  // namespace
