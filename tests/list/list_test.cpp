// The list handle's lifecycle, what each operation does and returns at the
// ends and in the middle, and random operation sequences against a
// std::list model with the ends' outer links guarded.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "support/failing_alloc.hpp"
#include "support/list_fixture.hpp"

namespace {

using avl::Node;
using fixture::List;

// An error handler that does nothing. Tests pass it in place of the default handler, which can end
// the process; it also gives the constructor and copy tests a handler address that is not the
// default.
void AVL_CALL quiet(std::int32_t, std::int32_t) {}

// The handle's fields and their order are part of the interface.
static_assert(offsetof(LIST_Handle, PrevOffset) < offsetof(LIST_Handle, NextOffset));
static_assert(offsetof(LIST_Handle, NextOffset) < offsetof(LIST_Handle, Body));
static_assert(offsetof(LIST_Handle, Body) < offsetof(LIST_Handle, Error));
static_assert(offsetof(LIST_Handle, Error) < offsetof(LIST_Handle, Destruktor));
static_assert(offsetof(LIST_Handle, Destruktor) < offsetof(LIST_Handle, Dup));
static_assert(offsetof(LIST_Handle, Dup) < offsetof(LIST_Handle, Copy));
static_assert(offsetof(LIST_Handle, Copy) < offsetof(LIST_Handle, RefCount));
static_assert(offsetof(LIST_Body, Head) < offsetof(LIST_Body, Tail));
static_assert(offsetof(LIST_Body, Tail) < offsetof(LIST_Body, Count));

// The one offset given is where the link towards the head lies; the link towards the tail follows
// a pointer later. With 8-byte pointers, 12 gives 12 and 20.
TEST(ListHandle, ConstructorSetsEveryField) {
    LIST_Handle* h = LIST_KonstruktorHandle(12, quiet);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->PrevOffset, 12);
    EXPECT_EQ(h->NextOffset, 12 + sizeof(void*));
    EXPECT_EQ(h->Body.Head, nullptr);
    EXPECT_EQ(h->Body.Tail, nullptr);
    EXPECT_EQ(h->Body.Count, 0u);
    EXPECT_EQ(h->Error, quiet);
    EXPECT_EQ(h->Destruktor, LIST_Destruktor);
    EXPECT_EQ(h->Dup, LIST_Dup);
    EXPECT_EQ(h->Copy, LIST_Copy);
    EXPECT_EQ(h->RefCount, 1);
    LIST_Destruktor(h);

    // A null handler is not stored as null: the handle falls back to Gen_SysError.
    LIST_Handle* d = LIST_KonstruktorHandle(0, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Error, Gen_SysError);
    LIST_Destruktor(d);
}

// LIST_Dup hands back the same handle with one more holder, not a second list. The count starts at
// 1, so three calls bring it to 4.
TEST(ListHandle, DupCountsHoldersUpTo65535) {
    LIST_Handle* h = LIST_KonstruktorHandle(0, quiet);
    ASSERT_NE(h, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(LIST_Dup(h), h);
    // Each of the first three calls leaves a valid handle (ASan would see a
    // use after free); the fourth releases it.
    for (int left = 3; left > 0; --left) {
        // Each call here gives up one hold, taking the count through 3, 2 and 1. The handle is
        // still allocated at 1, which is why reading RefCount on the next line is valid.
        LIST_Destruktor(h);
        EXPECT_EQ(h->RefCount, left);
    }
    // The count is written directly to reach the limit without tens of thousands of calls. One
    // more holder fits, giving 65535; the next is refused with null and the count stays put
    // instead of wrapping to 0.
    h->RefCount = 65534;
    EXPECT_EQ(LIST_Dup(h), h);
    EXPECT_EQ(h->RefCount, 65535);
    EXPECT_EQ(LIST_Dup(h), nullptr);
    EXPECT_EQ(h->RefCount, 65535);
    // There is really one holder left. Without this reset the destructor would only lower 65535 to
    // 65534 and the handle would leak.
    h->RefCount = 1;
    LIST_Destruktor(h);
}

TEST(ListHandle, CopyIsAnEmptyListConfiguredAlike) {
    List l(fixture::kListLayouts[1]);
    const std::vector<Node> records = l.fill(3);
    // A second holder makes the source's count 2, so the check for 1 on the copy shows that the
    // count starts afresh and is not copied with the other fields.
    LIST_Dup(l.h);
    LIST_Handle* c = LIST_Copy(l.h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Body.Head, nullptr);
    EXPECT_EQ(c->Body.Tail, nullptr);
    EXPECT_EQ(c->Body.Count, 0u);
    EXPECT_EQ(c->RefCount, 1);
    EXPECT_EQ(c->PrevOffset, l.h->PrevOffset);
    EXPECT_EQ(c->NextOffset, l.h->NextOffset);
    EXPECT_EQ(c->Error, l.h->Error);
    EXPECT_EQ(c->Destruktor, l.h->Destruktor);
    EXPECT_EQ(c->Dup, l.h->Dup);
    EXPECT_EQ(c->Copy, l.h->Copy);
    LIST_Destruktor(c);
    EXPECT_EQ(l.h->RefCount, 2);
    EXPECT_EQ(fixture::validate(l, records), "");
    // Gives back the hold taken by LIST_Dup above; the count drops from 2 to 1, so the handle in l
    // stays valid.
    LIST_Destruktor(l.h);
}

TEST(ListHandle, RunningOutOfMemoryReturnsNull) {
    // ASan's leak check at exit proves nothing is left behind.
    {
        // The inner block ends this guard before the next list is built, since building that list
        // needs memory too.
        failing_alloc::FailNth fail(1);
        EXPECT_EQ(LIST_KonstruktorHandle(0, quiet), nullptr);
    }
    List l(fixture::kListLayouts[0]);
    // Set only after l exists, so the first allocation to fail is the one LIST_Copy makes.
    failing_alloc::FailNth fail(1);
    EXPECT_EQ(LIST_Copy(l.h), nullptr);
    // A failed copy must not leave an extra hold on the source.
    EXPECT_EQ(l.h->RefCount, 1);
}

// Only an exact match counts: neither the next number up nor the same number negated is accepted.
TEST(ListHandle, TestVersion) {
    EXPECT_EQ(LIST_TestVersion(258), 1);
    EXPECT_EQ(LIST_TestVersion(259), 0);
    EXPECT_EQ(LIST_TestVersion(-258), 0);
}

// ---- operations ------------------------------------------------------------
// Records are made with the guard in their links, so an operation that read
// an end's outer link would fault or return the guard.

TEST(List, EmptyListsAndNullRecords) {
    for (const fixture::Layout& layout : fixture::kListLayouts) {
        List l(layout);
        const Node r = l.make(1);
        EXPECT_EQ(LIST_GetHead(l.h), nullptr);
        EXPECT_EQ(LIST_GetTail(l.h), nullptr);
        EXPECT_EQ(LIST_WalkSucc(l.h, nullptr), nullptr);
        EXPECT_EQ(LIST_WalkPred(l.h, nullptr), nullptr);
        EXPECT_EQ(LIST_TestNodefromHead(l.h, r), 0);
        EXPECT_EQ(LIST_TestNodefromTail(l.h, r), 0);
        // Inserting null is ignored at both ends; the list must still validate as empty.
        LIST_InsertHead(l.h, nullptr);
        LIST_InsertTail(l.h, nullptr);
        EXPECT_EQ(fixture::validate(l, {}), "");

        // One record, in at either end and out at either end: its links are
        // never written.
        for (auto insert : {LIST_InsertHead, LIST_InsertTail}) {
            // The four pairings share one record. That works because each round takes it out
            // again, and because its links still hold the guard for the next round.
            for (auto get : {LIST_GetHead, LIST_GetTail}) {
                insert(l.h, r);
                EXPECT_EQ(fixture::validate(l, {r}), "");
                // Removing null from a list that has a record must change nothing, and the two
                // variants that return a neighbour return null.
                LIST_DelNode(l.h, nullptr);
                EXPECT_EQ(LIST_DelNodePrev(l.h, nullptr), nullptr);
                EXPECT_EQ(LIST_DelNodeSucc(l.h, nullptr), nullptr);
                EXPECT_EQ(fixture::validate(l, {r}), "");
                EXPECT_EQ(get(l.h), r);
                EXPECT_EQ(fixture::validate(l, {}), "");
                EXPECT_EQ(l.links().neighbour(r, avl::End::Head), fixture::guard_link());
                EXPECT_EQ(l.links().neighbour(r, avl::End::Tail), fixture::guard_link());
            }
        }
    }
}

// DelNodePrev returns the neighbour towards the head and DelNodeSucc the one towards the tail, or
// null where the removed record was at that end. Removing index 1 of 3 therefore gives 0 and 2
// respectively.
TEST(List, RemovalResultsAtEachPlace) {
    using Remove = void* (*)(LIST_Handle*, void*);
    // LIST_DelNode returns nothing, so this wrapper gives it the signature of the other two. Its
    // null result matches the -1 in its rows.
    const Remove del_node = [](LIST_Handle* h, void* r) -> void* {
        LIST_DelNode(h, r);
        return nullptr;
    };
    struct Row {
        const char* name;
        Remove remove;
        int records;
        int removed;   // index of the record removed
        int returned;  // index of the record returned, -1 for null
    };
    const Row rows[] = {
        {"DelNode only", del_node, 1, 0, -1},          {"DelNode head", del_node, 3, 0, -1},
        {"DelNode tail", del_node, 3, 2, -1},          {"DelNode middle", del_node, 3, 1, -1},
        {"DelNodePrev only", LIST_DelNodePrev, 1, 0, -1}, {"DelNodePrev head", LIST_DelNodePrev, 3, 0, -1},
        {"DelNodePrev tail", LIST_DelNodePrev, 3, 2, 1},  {"DelNodePrev middle", LIST_DelNodePrev, 3, 1, 0},
        {"DelNodeSucc only", LIST_DelNodeSucc, 1, 0, -1}, {"DelNodeSucc head", LIST_DelNodeSucc, 3, 0, 1},
        {"DelNodeSucc tail", LIST_DelNodeSucc, 3, 2, -1}, {"DelNodeSucc middle", LIST_DelNodeSucc, 3, 1, 2},
    };
    for (const Row& row : rows) {
        List l(fixture::kListLayouts[2]);
        std::vector<Node> records = l.fill(row.records);
        // Fetched before the erase below, after which the row's indexes no longer fit the vector.
        const Node removed = records[static_cast<std::size_t>(row.removed)];
        unsigned char links[fixture::kListLinkBytes];
        // Copies the raw link bytes before the removal, for the comparison at the end of the loop.
        std::memcpy(links, static_cast<unsigned char*>(removed) + l.records.layout().link, sizeof links);
        const Node want = row.returned < 0 ? nullptr : records[static_cast<std::size_t>(row.returned)];
        EXPECT_EQ(row.remove(l.h, removed), want) << row.name;
        records.erase(records.begin() + row.removed);
        EXPECT_EQ(fixture::validate(l, records), "") << row.name;
        // The removed record keeps its links as they were.
        EXPECT_EQ(std::memcmp(links, static_cast<unsigned char*>(removed) + l.records.layout().link, sizeof links), 0)
            << row.name;
    }
}

// The rows cover an empty list on either side, on both, and on neither, where the two chains have
// to be joined in the middle.
TEST(List, ConcatTailAppendsAnotherBody) {
    struct Row {
        int have, appended;
    };
    for (const Row& row : {Row{0, 2}, Row{2, 0}, Row{2, 3}, Row{0, 0}, Row{1, 1}}) {
        List l(fixture::kListLayouts[1]);
        std::vector<Node> all = l.fill(row.have);
        // A copy starts empty but has the same link offsets, so records linked through it can be
        // walked by l after the append.
        LIST_Handle* other = LIST_Copy(l.h);
        ASSERT_NE(other, nullptr);
        for (int i = 0; i < row.appended; ++i) {
            all.push_back(l.make(100 + i));
            LIST_InsertTail(other, all.back());
        }
        // LIST_ConcatTail leaves the body it is given as it was, so afterwards both bodies name
        // the same records. Unlike adopt in the C++ list, the caller must stop using the old body
        // or clear it.
        const LIST_Body body = other->Body;
        LIST_ConcatTail(l.h, &other->Body);
        EXPECT_EQ(fixture::validate(l, all), "") << row.have << " + " << row.appended;
        EXPECT_EQ(other->Body.Head, body.Head);
        EXPECT_EQ(other->Body.Tail, body.Tail);
        EXPECT_EQ(other->Body.Count, body.Count);
        LIST_Destruktor(other);
    }
}

// A walk given null starts at the end it walks away from, and one given the last record in its
// direction returns null, so a loop can use null both to start and to stop.
TEST(List, WalksAndMembershipTestsReachBothEnds) {
    List l(fixture::kListLayouts[2]);
    const std::vector<Node> r = l.fill(4);
    EXPECT_EQ(LIST_WalkSucc(l.h, nullptr), r[0]);
    EXPECT_EQ(LIST_WalkSucc(l.h, r[1]), r[2]);
    EXPECT_EQ(LIST_WalkSucc(l.h, r[3]), nullptr);
    EXPECT_EQ(LIST_WalkPred(l.h, nullptr), r[3]);
    EXPECT_EQ(LIST_WalkPred(l.h, r[2]), r[1]);
    EXPECT_EQ(LIST_WalkPred(l.h, r[0]), nullptr);
    for (Node n : r) {
        EXPECT_EQ(LIST_TestNodefromHead(l.h, n), 1) << l.records.key(n);
        EXPECT_EQ(LIST_TestNodefromTail(l.h, n), 1) << l.records.key(n);
    }
    // This record has the layout's links but was never inserted, so both searches must run through
    // all four members and answer 0.
    const Node stranger = l.make(9);
    EXPECT_EQ(LIST_TestNodefromHead(l.h, stranger), 0);
    EXPECT_EQ(LIST_TestNodefromTail(l.h, stranger), 0);
}

TEST(ListModel, RandomOperationsAgreeWithStdList) {
    for (const fixture::Layout& layout : fixture::kListLayouts) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            // A fresh model for each layout and seed, so a failing run can be repeated on its own.
            fixture::ModelList m(layout, seed, 40);
            for (int i = 0; i < 3000; ++i) {
                const std::string problem = m.step();
                // Stops at the first disagreement, because later steps would work on a list
                // already out of line with its model. An empty string means the step agreed.
                ASSERT_EQ(problem, "") << "seed " << seed << ", links at " << layout.link << ", step " << i;
            }
        }
    }
}

}  // namespace
