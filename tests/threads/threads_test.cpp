// Several handles on several trees, each handle used by one thread with
// records of its own, all at once: the library keeps no state that two
// handles share.  Built like the other tests, and with -fsanitize=thread by
// the tsan preset, which then reports any access two threads make to the
// same memory without an order between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <latch>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "avlpath/list.h"
#include "avlpath/tree.h"

namespace {

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

struct Item {
    AVL_LinkRecord links;
    void* list_links[2];
    std::int32_t number;
    double real;
    char name[12];
};

// Each thread orders its records by one key field with one stock comparator.
struct Flavour {
    AVL_CompareFunc compare;
    std::uint16_t key_offset;
};
const Flavour kFlavours[] = {
    {AVL_CMP_SignedLong, offsetof(Item, number)}, {AVL_CMP_Time, offsetof(Item, number)},
    {AVL_CMP_Double, offsetof(Item, real)},       {AVL_CMP_String, offsetof(Item, name)},
    {AVL_CMP_String_Upper, offsetof(Item, name)}, {AVL_CMP_StringRevers, offsetof(Item, name)},
};

// Shared by every thread, as a program's tables would be.  Records lent by
// address (kept in the thread's vector), or handed over through a variable
// and released to the heap when the tree lets them go.
AVL_VirtualTable g_lent{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_Ret};
AVL_VirtualTable g_heap{AVL_Malloc_RetHandlePointer, AVL_Realloc_RetHandlePointer, AVL_Free_FreeMem,
                        AVL_Kill_FreeMem};

thread_local int t_reports = 0;
void AVL_CALL count_report(std::int32_t, std::int32_t) { ++t_reports; }

const char* AVL_CALL name_text(char* buffer, void* record, void*) {
    std::snprintf(buffer, 32, "%s", static_cast<Item*>(record)->name);
    return buffer;
}

constexpr int kRecords = 400;
constexpr int kRounds = 40;
constexpr int kThreads = 8;

class Worker {
public:
    Worker(int index, std::FILE* sink)
        : flavour_(kFlavours[index % std::size(kFlavours)]), heap_(index % 2 == 1), rng_(index), sink_(sink) {}

    // Every round builds a tree and a list and takes them apart again;
    // returns the first thing that went wrong, or nothing.
    std::string run() {
        for (int round = 0; round < kRounds && problem_.empty(); ++round) {
            h_ = AVL_Konstruktor(offsetof(Item, links), heap_ ? &g_heap : &g_lent, flavour_.key_offset,
                                 flavour_.compare, count_report);
            list_ = LIST_KonstruktorHandle(offsetof(Item, list_links), nullptr);
            if (h_ == nullptr || list_ == nullptr) return "out of memory";
            fill();
            check_tree(kRecords, "after the inserts");
            search();
            write();
            use_list();
            ranges();
            remove();
            AVL_DelTree(h_, nullptr);
            check(AVL_CountNode(h_) == 0, "DelTree leaves an empty tree");
            for (Item* r : taken_) std::free(r);
            taken_.clear();
            LIST_Destruktor(list_);
            AVL_Destruktor(h_);
        }
        return problem_;
    }

private:
    void check(bool ok, const char* what) {
        if (!ok && problem_.empty()) problem_ = what;
    }

    void* key_of(Item* r) const { return reinterpret_cast<char*>(r) + flavour_.key_offset; }
    static void make(Item* r, int k) {
        std::memset(r, 0, sizeof *r);
        r->number = k;
        r->real = k * 0.5;
        std::snprintf(r->name, sizeof r->name, "k%05d", k);
    }

    // Records with keys below kRecords / 2, about two of each, inserted in a
    // random order by two policies.
    void fill() {
        if (!heap_) owned_.assign(kRecords, Item{});
        records_.clear();
        for (int i = 0; i < kRecords; ++i) {
            Item* r = heap_ ? static_cast<Item*>(std::malloc(sizeof(Item))) : &owned_[i];
            if (r == nullptr) std::abort();
            make(r, static_cast<int>(rng_() % (kRecords / 2)));
            records_.push_back(r);
        }
        for (Item* r : records_) {
            void* data = heap_ ? static_cast<void*>(&r) : r;
            void* in = r->number % 2 ? AVL_Insert(h_, key_of(r), data) : AVL_InsertStabil(h_, key_of(r), data);
            check(in == r, "an insert returns its record");
        }
        // a goes first when its key lies before b.
        std::sort(records_.begin(), records_.end(),
                  [&](Item* a, Item* b) { return flavour_.compare(key_of(b), key_of(a)) < 0; });
    }

    void check_tree(std::uint32_t n, const char* when) {
        check(AVL_CountNode(h_) == n, when);
        check(AVL_CheckBalance(h_) == 1, when);
        check(AVL_MaxDeepth(h_) <= Deepth_Nodes(n) && AVL_MinDeepth(h_) <= AVL_MaxDeepth(h_), when);
        std::uint32_t seen = 0;
        void* before = nullptr;
        for (AVL_StackEntry* p = AVL_WalkSuccInorder(h_, nullptr); p->Node; p = AVL_WalkSuccInorder(h_, p), ++seen) {
            check(before == nullptr || flavour_.compare(static_cast<char*>(p->Node) + flavour_.key_offset,
                                                        key_of(static_cast<Item*>(before))) <= 0,
                  "the in-order walk ascends");
            before = p->Node;
        }
        check(seen == n, "the in-order walk meets every record");
        for (AVL_WalkFunc walk : {AVL_WalkPredInorder, AVL_WalkSuccPreorder, AVL_WalkPredPreorder,
                                  AVL_WalkSuccPostorder, AVL_WalkPredPostorder}) {
            seen = 0;
            for (AVL_StackEntry* p = walk(h_, nullptr); p != nullptr && p->Node; p = walk(h_, p)) ++seen;
            check(seen == n, "every walk meets every record");
        }
    }

    void search() {
        for (Item* r : records_) {
            auto* found = static_cast<Item*>(AVL_SearchKey(h_, key_of(r)));
            check(found != nullptr && flavour_.compare(key_of(found), key_of(r)) == 0, "SearchKey finds the key");
        }
        Item* first = records_.front();
        check(AVL_SearchMin(h_) != nullptr && flavour_.compare(key_of(static_cast<Item*>(AVL_SearchMin(h_))),
                                                               key_of(first)) == 0,
              "SearchMin");
        check(AVL_InsertUnique(h_, key_of(first), first) == nullptr, "InsertUnique refuses a present key");
        void* found = AVL_SearchKey(h_, key_of(first));
        check(AVL_InsertKey(h_, key_of(first), heap_ ? static_cast<void*>(&found) : found) == found,
              "Realloc keeps the equal record");
        // A walk step from an empty place is reported to this thread's handler.
        Item absent;
        make(&absent, kRecords);
        const int reports = t_reports;
        AVL_StackEntry* place = AVL_MakeKey(h_, key_of(&absent));
        check(place->Node == nullptr && AVL_WalkSuccPreorder(h_, place) == nullptr && t_reports == reports + 1,
              "a damaged walk step is reported");
        char* text = Error_GetErrorText(24);
        check(text != nullptr && std::strcmp(text, "Error Code (024)") == 0, "Error_GetErrorText");
        std::free(text);
        text = Error_GetFuncText(99);
        check(text != nullptr && std::strcmp(text, "Function Code (099)") == 0, "Error_GetFuncText");
        std::free(text);
    }

    void write() {
        AVL_TreeWrite(h_, nullptr, AVL_WalkSuccInorder, name_text, sink_, 60, nullptr, nullptr);
        AVL_TreeWrite(h_, nullptr, AVL_WalkPredInorder, name_text, sink_, 0, key_of(records_.back()),
                      key_of(records_.front()));
        char* drawing = AVL_GetString(h_, AVL_MakeMax(h_), nullptr);
        check(drawing != nullptr, "GetString");
        std::free(drawing);
    }

    void use_list() {
        LIST_Handle* other = LIST_Copy(list_);
        LIST_Handle* same = LIST_Dup(list_);
        check(other != nullptr && same == list_, "LIST_Copy and LIST_Dup");
        if (other == nullptr) return;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (i % 2)
                LIST_InsertTail(list_, records_[i]);
            else
                LIST_InsertHead(other, records_[i]);
        }
        LIST_ConcatTail(list_, &other->Body);
        check(list_->Body.Count == records_.size(), "ConcatTail adds the counts");
        check(LIST_TestNodefromHead(list_, records_[0]) == 1 && LIST_TestNodefromTail(list_, records_[1]) == 1,
              "members are found");
        LIST_Write(list_, nullptr, LIST_WalkSucc, name_text, sink_);
        int walked = 0;
        for (void* r = LIST_WalkPred(list_, nullptr); r != nullptr; r = LIST_WalkPred(list_, r)) ++walked;
        check(walked == kRecords, "the list walk meets every record");
        for (void* r = LIST_WalkSucc(list_, nullptr); r != nullptr;) r = LIST_DelNodeSucc(list_, r);
        check(list_->Body.Count == 0 && LIST_GetHead(list_) == nullptr, "the list is emptied");
        LIST_Destruktor(same);
        LIST_Destruktor(other);
    }

    // A range out into a copy of the handle and back, another destroyed.
    void ranges() {
        const std::uint32_t n = kRecords;
        Item* quarter = records_[n / 4];
        Item* middle = records_[n / 2];
        Item* three_quarters = records_[3 * n / 4];
        AVL_Handle* copy = AVL_Copy(h_);
        if (copy == nullptr) {
            check(false, "AVL_Copy");
            return;
        }
        copy->Root = AVL_GetGreater(h_, key_of(middle));
        const std::uint32_t above = AVL_CountNode(copy);
        check(above > 0 && above + AVL_CountNode(h_) == n && AVL_CheckBalance(copy) == 1, "GetGreater");
        AVL_ConcatLess(h_, AVL_GetTree(copy));
        check_tree(n, "after GetGreater and ConcatLess");

        copy->Root = AVL_GetBetweenEqualEqual(h_, key_of(quarter), key_of(three_quarters));
        const std::uint32_t inside = AVL_CountNode(copy);
        check(inside > 0 && AVL_CheckBalance(copy) == 1, "GetBetweenEqualEqual");
        AVL_DelTree(copy, nullptr);
        AVL_Destruktor(copy);
        check_tree(n - inside, "after GetBetweenEqualEqual");

        const std::uint32_t left = AVL_CountNode(h_);
        AVL_DelLess(h_, key_of(records_[n / 8]), nullptr);
        check(AVL_CountNode(h_) < left, "DelLess destroys records");
        check(AVL_CheckBalance(h_) == 1, "after DelLess");
    }

    // Single records out: the ends, one by key, and one through Free.
    void remove() {
        const std::uint32_t n = AVL_CountNode(h_);
        for (void* taken : {AVL_GetMin(h_), AVL_GetMax(h_)}) {
            check(taken != nullptr, "GetMin and GetMax");
            if (heap_) taken_.push_back(static_cast<Item*>(taken));
        }
        void* max = AVL_SearchMax(h_);
        void* key = key_of(static_cast<Item*>(max));
        void* taken = AVL_GetPfad(h_, AVL_MakeKey(h_, key));
        check(taken != nullptr, "GetPfad at a key");
        if (heap_) taken_.push_back(static_cast<Item*>(taken));
        AVL_DelMin(h_, nullptr);
        check_tree(n - 4, "after the single removals");
    }

    Flavour flavour_;
    bool heap_;
    std::mt19937 rng_;
    std::FILE* sink_;  // the null device, this thread's own stream
    AVL_Handle* h_ = nullptr;
    LIST_Handle* list_ = nullptr;
    std::vector<Item> owned_;
    std::vector<Item*> records_;  // in the tree's order after fill()
    std::vector<Item*> taken_;    // heap records taken out by Get
    std::string problem_;
};

TEST(Threads, HandlesOnTheirOwnTreesRunAtOnce) {
    std::vector<std::string> problems(kThreads);
    std::vector<std::thread> threads;
    std::latch start(kThreads);  // all begin together, so their work overlaps
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &problems, &start] {
            start.arrive_and_wait();
            std::FILE* sink = std::fopen(kNullDevice, "w");
            if (sink == nullptr) {
                problems[i] = std::string("cannot open ") + kNullDevice;
                return;
            }
            problems[i] = Worker(i, sink).run();
            std::fclose(sink);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(problems[i], "") << "thread " << i;
}

}  // namespace
