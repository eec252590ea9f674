// Range and whole-tree deletion through Kill: the exact order of the Kill
// calls and the shape left on a small perfect tree, no record read after its
// Kill (its page is made inaccessible there), records freed by Kill, the
// damaged-path reports, and a damaged tree whose work stack would overflow.
#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX  // libstdc++ defines it for mingw
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ops/range.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using fixture::Tree;

using Delete = void (*)(AVL_Handle*, int*, int*, void*);
struct Named {
    const char* name;
    Delete run;
};
const Named kDeletions[] = {
    {"DelLess", [](AVL_Handle* h, int* k, int*, void* d) { AVL_DelLess(h, k, d); }},
    {"DelEqualLess", [](AVL_Handle* h, int* k, int*, void* d) { AVL_DelEqualLess(h, k, d); }},
    {"DelGreater", [](AVL_Handle* h, int* k, int*, void* d) { AVL_DelGreater(h, k, d); }},
    {"DelEqualGreater", [](AVL_Handle* h, int* k, int*, void* d) { AVL_DelEqualGreater(h, k, d); }},
    {"DelBetweenKey", [](AVL_Handle* h, int* k, int*, void* d) { AVL_DelBetweenKey(h, k, d); }},
    {"DelBetweenEqualEqual", [](AVL_Handle* h, int* a, int* b, void* d) { AVL_DelBetweenEqualEqual(h, a, b, d); }},
    {"DelBetweenGreaterLess", [](AVL_Handle* h, int* a, int* b, void* d) { AVL_DelBetweenGreaterLess(h, a, b, d); }},
    {"DelOutsideKey", [](AVL_Handle* h, int* k, int*, void* d) { AVL_DelOutsideKey(h, k, d); }},
    {"DelOutsideEqualEqual", [](AVL_Handle* h, int* a, int* b, void* d) { AVL_DelOutsideEqualEqual(h, a, b, d); }},
    {"DelOutsideLessGreater", [](AVL_Handle* h, int* a, int* b, void* d) { AVL_DelOutsideLessGreater(h, a, b, d); }},
    {"DelTree", [](AVL_Handle* h, int*, int*, void* d) { AVL_DelTree(h, d); }},
};

const Named& deletion(const std::string& name) {
    for (const Named& n : kDeletions)
        if (name == n.name) return n;
    throw std::invalid_argument(name);
}

// Kill records the keys it is given, in order; data is the Tree.
void AVL_CALL record_kill(void* record, void* data) {
    auto& t = *static_cast<std::pair<Tree*, std::vector<int>>*>(data);
    t.second.push_back(t.first->records.key(record));
}

TEST(Delete, KillOrderAndShapeOnThePerfectTree) {
    struct Case {
        const char* op;
        int k1, k2;
        std::vector<int> killed;
        const char* shape;  // what remains
    };
    const Case cases[] = {
        {"DelLess", 4, 0, {3, 1, 2}, "6(4(-,5),7)"},
        {"DelEqualLess", 4, 0, {2, 3, 1, 4}, "6(5,7)"},
        {"DelGreater", 4, 0, {5, 7, 6}, "2(1,4(3,-))"},
        {"DelEqualGreater", 4, 0, {6, 7, 5, 4}, "2(1,3)"},
        {"DelBetweenKey", 4, 0, {4}, "5(2(1,3),6(-,7))"},
        {"DelBetweenEqualEqual", 2, 6, {4, 5, 6, 3, 2}, "7(1,-)"},
        {"DelOutsideKey", 4, 0, {5, 7, 6, 3, 1, 2}, "4"},
        {"DelBetweenKey", 8, 0, {}, "4(2(1,3),6(5,7))"},
        {"DelTree", 0, 0, {4, 6, 7, 5, 2, 3, 1}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << "(" << c.k1 << ", " << c.k2 << ")");
        for (const fixture::Layout& layout : fixture::kLayouts) {
            Tree t(layout);
            t.table.Kill = record_kill;
            int next = 1;
            t.h->Root = fixture::build_perfect(t, 3, next);
            std::pair<Tree*, std::vector<int>> log{&t, {}};
            int k1 = c.k1, k2 = c.k2;
            deletion(c.op).run(t.h, &k1, &k2, &log);
            EXPECT_EQ(log.second, c.killed);
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), c.shape);
            const fixture::Verdict v = fixture::validate(t);
            EXPECT_TRUE(v) << v.problem;
        }
    }
}

TEST(Delete, EmptyTreeCallsNoKillAndDelTreeLeavesAUsableHandle) {
    Tree t(fixture::kLayouts[0]);
    t.table.Kill = record_kill;
    std::pair<Tree*, std::vector<int>> log{&t, {}};
    int k1 = 1, k2 = 9;
    for (const Named& op : kDeletions) op.run(t.h, &k1, &k2, &log);
    EXPECT_TRUE(log.second.empty());
    EXPECT_EQ(t.h->Root, nullptr);
    for (int k = 0; k < 10; ++k) AVL_Insert(t.h, &k, t.records.make(k));
    AVL_DelTree(t.h, &log);
    EXPECT_EQ(log.second.size(), 10u);
    EXPECT_EQ(t.h->Root, nullptr);
    AVL_Insert(t.h, &k1, t.records.make(k1));
    EXPECT_EQ(fixture::keys_of(t.records, fixture::validate(t).inorder), std::vector<int>{1});
}

// The subtree deletion on its own: every record of the subtree goes, each
// before its subtrees and the right subtree before the left, using only the
// entries from work on; the links into the subtree are the caller's.  With
// no entry to wait on, it stops rather than write past the stack.
TEST(Delete, SubtreeDeletionUsesOnlyTheEntriesItIsGiven) {
    Tree t(fixture::kLayouts[1]);
    t.table.Kill = record_kill;
    int next = 1;
    t.h->Root = fixture::build_perfect(t, 4, next);  // 1..15 under 8
    const Node right = t.links().child(t.h->Root, avl::Side::Right);  // 12(10(9,11),14(13,15))
    t.h->Stack[0] = AVL_StackEntry{t.h->Root, +1};
    std::pair<Tree*, std::vector<int>> log{&t, {}};
    AVL_DelSubTree(t.h, t.h->Stack + 1, right, &log);
    EXPECT_EQ(log.second, (std::vector<int>{12, 14, 15, 13, 10, 11, 9}));
    EXPECT_EQ(t.h->Stack[0].Node, t.h->Root);
    EXPECT_EQ(t.h->Stack[0].Direction, +1);
    EXPECT_EQ(t.links().child(t.h->Root, avl::Side::Right), right);

    AVL_StackEntry* const last = avl::stack_last(t.h);
    log.second.clear();
    const Node left = t.links().child(t.h->Root, avl::Side::Left);
    AVL_DelSubTree(t.h, last, left, &log);  // room for one waiting record
    EXPECT_FALSE(log.second.empty());
    EXPECT_LE(log.second.size(), 7u);
    EXPECT_EQ(t.stack_problem(), "");
    log.second.clear();
    AVL_DelSubTree(t.h, last + 1, left, &log);  // no room at all
    EXPECT_TRUE(log.second.empty());
}

// Each record on a page of its own; Kill takes all access to the page away,
// so a read after Kill faults in any build.
struct PagedRecord {
    AVL_LinkRecord links;
    int key;
};

// Whole pages from the system, and taking all access to one away.
#ifdef _WIN32
std::size_t page_size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}
void* map_pages(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }
void unmap_pages(void* p, std::size_t) { VirtualFree(p, 0, MEM_RELEASE); }
bool seal_page(void* p, std::size_t bytes) {
    DWORD before = 0;
    return VirtualProtect(p, bytes, PAGE_NOACCESS, &before) != 0;
}
#else
std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
void* map_pages(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
void unmap_pages(void* p, std::size_t bytes) { munmap(p, bytes); }
bool seal_page(void* p, std::size_t bytes) { return mprotect(p, bytes, PROT_NONE) == 0; }
#endif

// Pages are taken from the system in runs of kRun: Windows hands out address
// space 64 KiB at a time, which a page each would exhaust in a 32-bit process.
class Pages {
public:
    Pages() : size_(page_size()) {}
    ~Pages() {
        for (void* run : runs_) unmap_pages(run, kRun * size_);
    }
    PagedRecord* make(int key) {
        if (runs_.empty() || used_ == kRun) {
            void* run = map_pages(kRun * size_);
            if (run == nullptr) throw std::bad_alloc();
            runs_.push_back(run);
            used_ = 0;
        }
        void* p = static_cast<char*>(runs_.back()) + used_++ * size_;
        return new (p) PagedRecord{{nullptr, nullptr, 0}, key};
    }
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kRun = 16;
    std::size_t size_;
    std::size_t used_ = 0;
    std::vector<void*> runs_;
};

struct Sealed {
    Pages* pages;
    std::size_t killed = 0;
};

void AVL_CALL seal(void* record, void* data) {
    auto& s = *static_cast<Sealed*>(data);
    ASSERT_TRUE(seal_page(record, s.pages->size()));
    ++s.killed;
}

std::int32_t AVL_CALL compare_paged(void* field, void* key) {
    const int f = *static_cast<int*>(field), k = *static_cast<int*>(key);
    return (k > f) - (k < f);
}

// Small trees, and large ones whose deletion fetches waiting records ahead.
TEST(Delete, NoRecordIsReadAfterItsKill) {
    for (const int records : {300, 20000}) {
        for (const Named& op : kDeletions) {
            if (records > 300 && op.name != std::string("DelTree") && op.name != std::string("DelOutsideKey")) continue;
            SCOPED_TRACE(testing::Message() << op.name << ", " << records << " records");
            Pages pages;
            AVL_VirtualTable table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, seal};
            AVL_Handle* h = AVL_Konstruktor(offsetof(PagedRecord, links), &table, offsetof(PagedRecord, key),
                                            compare_paged, fixture::record_report);
            std::mt19937 rng(5);
            for (int i = 0; i < records; ++i) {
                int k = static_cast<int>(rng() % static_cast<unsigned>(records / 5));
                AVL_Insert(h, &k, pages.make(k));
            }
            Sealed sealed{&pages};
            int k1 = records / 15, k2 = records / 7;
            op.run(h, &k1, &k2, &sealed);
            EXPECT_GT(sealed.killed, 0u);
            const fixture::Verdict v = fixture::validate(avl::handle_links(h), h->Root);
            EXPECT_TRUE(v) << v.problem;
            EXPECT_EQ(v.inorder.size() + sealed.killed, static_cast<std::size_t>(records));
            AVL_GetTree(h);
            AVL_Destruktor(h);
        }
    }
}

// Records from the heap, freed by the stock Kill: under the sanitizers
// nothing may be read after free or leak.
TEST(Delete, KillFreeMemReleasesEachRecordOnce) {
    AVL_VirtualTable table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_FreeMem};
    AVL_Handle* h = AVL_Konstruktor(offsetof(PagedRecord, links), &table, offsetof(PagedRecord, key), compare_paged,
                                    fixture::record_report);
    for (int i = 0; i < 2000; ++i) {
        auto* r = static_cast<PagedRecord*>(std::malloc(sizeof(PagedRecord)));
        *r = PagedRecord{{nullptr, nullptr, 0}, i % 500};
        AVL_Insert(h, &r->key, r);
    }
    int k1 = 100, k2 = 300;
    AVL_DelBetweenEqualEqual(h, &k1, &k2, nullptr);
    AVL_DelOutsideKey(h, &k1, nullptr);  // no record is left equal to 100
    EXPECT_EQ(h->Root, nullptr);
    for (int i = 0; i < 50; ++i) {
        auto* r = static_cast<PagedRecord*>(std::malloc(sizeof(PagedRecord)));
        *r = PagedRecord{{nullptr, nullptr, 0}, i};
        AVL_Insert(h, &r->key, r);
    }
    AVL_DelTree(h, nullptr);
    EXPECT_EQ(h->Root, nullptr);
    AVL_Destruktor(h);
}

TEST(Delete, PathEntriesWithoutADirectionAreReported) {
    for (bool less : {true, false}) {
        Tree t(fixture::kLayouts[0]);
        int next = 1;
        t.h->Root = fixture::build_perfect(t, 3, next);
        fixture::reports.clear();
        int key = 4;
        AVL_StackEntry* end = AVL_MakeLess(t.h, &key);  // 4 <, 2 >, 3 >
        end->Direction = 0;  // taken as a step onto the doomed side
        std::int16_t deficit = 0;
        const Node kept = static_cast<Node>(less ? AVL_DelLessPfad(t.h, t.h->Stack, end, &deficit, nullptr)
                                                 : AVL_DelGreaterPfad(t.h, t.h->Stack, end, &deficit, nullptr));
        EXPECT_EQ(fixture::reports, (std::vector<fixture::Report>{{less ? 112 : 113, 32}}));
        const fixture::Verdict v = fixture::validate(t, kept);
        EXPECT_TRUE(v) << v.problem;
        // DelLess: 3 goes as if the path went right; DelGreater: 3 goes as
        // if it went left, with the records after the descent.
        EXPECT_EQ(fixture::keys_of(t.records, v.inorder),
                  less ? std::vector<int>({4, 5, 6, 7}) : std::vector<int>({1, 2}));
        EXPECT_EQ(deficit, v.height - 3);
    }
}

// A damaged comb, each record with a leaf on the left and the rest on the
// right, 200 levels deep: the work stack would need a slot per level.  The
// deletion ends and stays inside the path stack (its canaries hold).
TEST(Delete, DeepDamagedTreeStaysInsideTheStack) {
    Tree t(fixture::kLayouts[0]);
    const avl::Links L = t.links();
    Node root = nullptr;
    for (int k = 400; k > 0; k -= 2) {
        Node n = t.records.make(k), leaf = t.records.make(k - 1);
        L.set_child(n, avl::Side::Left, leaf);
        L.set_child(n, avl::Side::Right, root);
        root = n;
    }
    t.h->Root = root;
    t.table.Kill = record_kill;
    std::pair<Tree*, std::vector<int>> log{&t, {}};
    AVL_DelTree(t.h, &log);
    EXPECT_EQ(t.h->Root, nullptr);
    EXPECT_LE(log.second.size(), 400u);
    EXPECT_EQ(t.stack_problem(), "");
}

}  // namespace
