// Damaged trees: the input builds a sound tree, overwrites links and
// balances (any 16-bit balance, cycles, deep chains, children pointing at
// ancestors or at records outside the tree), then runs operations on what
// is left.  Whatever the damage, each operation must end, read no null
// pointer (the sanitizers trap it), write nothing but link blocks of the
// pool's records and the path stack (guard bytes around every link block,
// a canary past the stack's last entry, the sentinel before it), and
// allocate nothing.  The first byte's top bits may make the comparator
// hostile as well: answering from the input's bytes, or in an order that
// reverses every few calls.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "avlpath/tree.h"
#include "core/path.hpp"

namespace {

using avl::Node;

constexpr std::size_t kPool = 64;
constexpr unsigned char kGuard = 0x5A;

struct Record {
    unsigned char before[8];
    AVL_LinkRecord links;
    unsigned char after[8];
    int key;
};

Record g_pool[kPool];

// Reads the input front to back; past its end every read gives 0.
struct Input {
    const std::uint8_t* at;
    std::size_t left;
    std::uint8_t byte() {
        if (left == 0) return 0;
        --left;
        return *at++;
    }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    Record* record_or_null() {
        const std::uint8_t b = byte();
        return b >= kPool ? nullptr : &g_pool[b];
    }
};

// Allocations are counted while an operation runs, on its own thread only:
// the fuzzer's other threads may allocate at any time.
thread_local bool g_watching = false;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "damaged_fuzz: %s\n", what);
    std::abort();
}

// The comparator's answers: by the keys, from the input's bytes read round
// from the start, or by the keys in an order that reverses every few calls.
enum class Hostility { None, Random, Flipping };
struct Answers {
    Hostility hostility;
    const std::uint8_t* tape;
    std::size_t size, at;
    int flip, countdown;
    int next() { return size == 0 ? 0 : tape[at++ % size]; }
};
Answers g_answers;

std::int32_t AVL_CALL compare(void* field, void* key) {
    const int have = *static_cast<int*>(field), want = *static_cast<int*>(key);
    int sign = want < have ? -1 : want > have ? 1 : 0;
    Answers& a = g_answers;
    if (a.hostility == Hostility::Random) {
        sign = a.next() % 3 - 1;
    } else if (a.hostility == Hostility::Flipping) {
        if (--a.countdown <= 0) {
            a.flip = -a.flip;
            a.countdown = 1 + a.next() % 8;
        }
        sign *= a.flip;
    }
    return sign * 1000;
}
void AVL_CALL ignore_report(std::int32_t, std::int32_t) {}
// Kill must not be called on memory that is not a pool record.
void AVL_CALL check_kill(void* record, void*) {
    const auto* r = static_cast<Record*>(record);
    if (r < g_pool || r >= g_pool + kPool) fail("Kill got memory outside the pool");
}
const char* AVL_CALL text_of(char* buffer, void* record, void*) {
    std::snprintf(buffer, 16, "%d", static_cast<Record*>(record)->key);
    return buffer;
}

// None is allowed; noted here and reported after the operation, since the
// fuzzer's own handlers allocate too.
bool g_allocated = false;
void on_malloc(const volatile void*, std::size_t) {
    if (g_watching) g_allocated = true;
}
void on_free(const volatile void*) {}

// The handle's stack replaced by one with a canary past its last entry.
constexpr std::size_t kEntries = avl::kHandleDepth + 1;
constexpr std::size_t kCanary = 8;
AVL_StackEntry g_stack[1 + kEntries + kCanary];

void arm_stack(AVL_Handle* h) {
    g_stack[0] = AVL_StackEntry{nullptr, avl::kSentinel};
    for (std::size_t i = 0; i < kCanary; ++i)
        g_stack[1 + kEntries + i] = AVL_StackEntry{reinterpret_cast<void*>(0x5A5A5A5A), 0x5A5A};
    h->Stack = g_stack + 1;
}

void check_memory() {
    if (g_allocated) fail("allocated inside an operation");
    if (g_stack[0].Node != nullptr || g_stack[0].Direction != avl::kSentinel) fail("the sentinel changed");
    for (std::size_t i = 0; i < kCanary; ++i) {
        const AVL_StackEntry& c = g_stack[1 + kEntries + i];
        if (c.Node != reinterpret_cast<void*>(0x5A5A5A5A) || c.Direction != 0x5A5A) fail("written past the stack");
    }
    for (const Record& r : g_pool)
        for (std::size_t i = 0; i < 8; ++i)
            if (r.before[i] != kGuard || r.after[i] != kGuard) fail("written outside a link block");
}

// True when the links from root reach no record twice (and stay in the pool).
bool acyclic(Node root) {
    static bool seen[kPool];
    std::memset(seen, 0, sizeof seen);
    Node todo[kPool + 1];
    std::size_t n = 0;
    if (root != nullptr) todo[n++] = root;
    while (n > 0) {
        auto* r = static_cast<Record*>(todo[--n]);
        const std::size_t i = static_cast<std::size_t>(r - g_pool);
        if (seen[i]) return false;
        seen[i] = true;
        for (void* c : {r->links.Left, r->links.Right})
            if (c != nullptr) todo[n++] = c;
    }
    return true;
}

// Walks from a made position, at most a bounded number of steps.
void walk(AVL_Handle* h, AVL_WalkFunc step, AVL_StackEntry* from) {
    AVL_StackEntry* p = from;
    for (int i = 0; i < 4 * static_cast<int>(kPool) && p != nullptr; ++i) {
        p = step(h, p);
        if (p != nullptr && p->Node == nullptr) break;
    }
}

void run(AVL_Handle* h, Input& in, std::FILE* sink) {
    int k1 = in.byte() % 40, k2 = in.byte() % 40;
    void* piece = nullptr;
    const std::uint8_t op = in.byte();
    const bool tree_like = acyclic(h->Root);
    // DAMAGED_TRACE=1 names each operation, to narrow a finding down.
    static const bool trace = std::getenv("DAMAGED_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "op %d (%d, %d)\n", op % 40, k1, k2);
    // Deletions, counts and listings visit whole subtrees: on links that
    // bring a record round again they end only after a bound of 2^32
    // visits, so they run on damage that leaves a tree shape.
    const unsigned pick = op % 40;
    if (!tree_like && ((pick >= 10 && pick <= 20) || pick == 37 || pick == 38)) return;
    g_watching = true;
    switch (pick) {
        case 0: piece = AVL_GetLess(h, &k1); break;
        case 1: piece = AVL_GetEqualLess(h, &k1); break;
        case 2: piece = AVL_GetGreater(h, &k1); break;
        case 3: piece = AVL_GetEqualGreater(h, &k1); break;
        case 4: piece = AVL_GetBetweenKey(h, &k1); break;
        case 5: piece = AVL_GetBetweenEqualEqual(h, &k1, &k2); break;
        case 6: piece = AVL_GetBetweenGreaterLess(h, &k1, &k2); break;
        case 7: piece = AVL_GetOutsideKey(h, &k1); break;
        case 8: piece = AVL_GetOutsideEqualEqual(h, &k1, &k2); break;
        case 9: piece = AVL_GetOutsideLessGreater(h, &k1, &k2); break;
        case 10: AVL_DelLess(h, &k1, nullptr); break;
        case 11: AVL_DelEqualLess(h, &k1, nullptr); break;
        case 12: AVL_DelGreater(h, &k1, nullptr); break;
        case 13: AVL_DelEqualGreater(h, &k1, nullptr); break;
        case 14: AVL_DelBetweenKey(h, &k1, nullptr); break;
        case 15: AVL_DelBetweenEqualEqual(h, &k1, &k2, nullptr); break;
        case 16: AVL_DelBetweenGreaterLess(h, &k1, &k2, nullptr); break;
        case 17: AVL_DelOutsideKey(h, &k1, nullptr); break;
        case 18: AVL_DelOutsideEqualEqual(h, &k1, &k2, nullptr); break;
        case 19: AVL_DelOutsideLessGreater(h, &k1, &k2, nullptr); break;
        case 20: AVL_DelTree(h, nullptr); break;
        case 21: AVL_ConcatLess(h, in.record_or_null()); break;
        case 22: AVL_ConcatGreater(h, in.record_or_null()); break;
        case 23: {
            Record* r = in.record_or_null();
            if (r != nullptr) {
                r->links = AVL_LinkRecord{};
                r->key = k1;
                AVL_InsertStabil(h, &r->key, r);
            }
            break;
        }
        case 24: AVL_GetPfad(h, AVL_MakeKey(h, &k1)); break;
        case 25: AVL_DelPfad(h, AVL_MakeFirstKey(h, &k1), &k1, nullptr); break;
        case 26: AVL_GetMin(h); break;
        case 27: AVL_GetMax(h); break;
        case 28: AVL_DelMin(h, nullptr); break;
        case 29: AVL_DelMax(h, nullptr); break;
        case 30: AVL_SearchKey(h, &k1); AVL_SearchLess(h, &k1); AVL_SearchGreaterEqual(h, &k1); AVL_SearchSucc(h, &k1); break;
        case 31: walk(h, AVL_WalkSuccInorder, AVL_MakeLastKey(h, &k1)); break;
        case 32: walk(h, AVL_WalkPredInorder, AVL_MakeSucc(h, &k1)); break;
        case 33: walk(h, AVL_WalkSuccPreorder, AVL_MakePred(h, &k1)); break;
        case 34: walk(h, AVL_WalkPredPreorder, AVL_MakeMax(h)); break;
        case 35: walk(h, AVL_WalkSuccPostorder, AVL_MakeMin(h)); break;
        case 36: walk(h, AVL_WalkPredPostorder, AVL_MakeBetweenEqualEqual(h, &k1, &k2)); break;
        case 37: AVL_MaxDeepth(h); AVL_MinDeepth(h); AVL_CountNode(h); AVL_CheckBalance(h); break;
        case 38: AVL_TreeWrite(h, nullptr, AVL_WalkSuccInorder, text_of, sink, 40, nullptr, nullptr); break;
        default: {
            char drawing[256];
            AVL_StackEntry* p = AVL_MakeLastKey(h, &k1);
            if (p - h->Stack < 50) AVL_GetString(h, p, drawing);
            break;
        }
    }
    g_watching = false;
    check_memory();
    // A piece cut out goes back in, or stays out (its records are the pool's).
    if (piece != nullptr && op & 0x40) {
        g_watching = true;
        AVL_ConcatLess(h, piece);
        g_watching = false;
        check_memory();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    // AVLPATH_FUZZ_HOSTILE set: only inputs with a hostile comparator run.
    static const bool hostile_only = std::getenv("AVLPATH_FUZZ_HOSTILE") != nullptr;
    if (hostile_only && (size == 0 || data[0] >> 6 < 2)) return 0;
    // The stream gets a buffer of ours, so that stdio allocates nothing
    // inside an operation.
    static char sink_buffer[4096];
    static std::FILE* sink = [] {
        std::FILE* f = std::fopen("/dev/null", "w");
        if (f != nullptr) std::setvbuf(f, sink_buffer, _IOFBF, sizeof sink_buffer);
        return f;
    }();
    if (sink == nullptr) return 0;

    for (Record& r : g_pool) {
        std::memset(r.before, kGuard, sizeof r.before);
        std::memset(r.after, kGuard, sizeof r.after);
        r.links = AVL_LinkRecord{};
        r.key = 0;
    }
    static AVL_VirtualTable table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, check_kill};
    AVL_Handle* h = AVL_Konstruktor(offsetof(Record, links), &table, offsetof(Record, key), compare, ignore_report);
    if (h == nullptr) return 0;
    AVL_StackEntry* const own_stack = h->Stack;
    arm_stack(h);

    // A sound tree first: equal keys are common.
    const std::uint8_t first = in.byte();
    const std::size_t records = 1 + first % kPool;
    g_answers = Answers{Hostility::None, data, size, 0, 1, 1};
    for (std::size_t i = 0; i < records; ++i) {
        g_pool[i].key = in.byte() % 40;
        AVL_Insert(h, &g_pool[i].key, &g_pool[i]);
    }
    // Damage: (record, field, value) triples.
    for (std::size_t n = in.byte() % 32; n > 0; --n) {
        Record* r = &g_pool[in.byte() % kPool];
        switch (in.byte() % 4) {
            case 0: r->links.Left = in.record_or_null(); break;
            case 1: r->links.Right = in.record_or_null(); break;
            case 2: r->links.Balance = static_cast<std::int16_t>(in.word()); break;
            default: h->Root = in.record_or_null(); break;
        }
    }
    check_memory();
    static_assert(kPool == 64, "the mode lies in the first byte's bits above a record count");
    if (first >> 6 == 2) g_answers.hostility = Hostility::Random;
    if (first >> 6 == 3) g_answers.hostility = Hostility::Flipping;
    for (int ops = 0; ops < 16 && in.left > 0; ++ops) run(h, in, sink);

    h->Stack = own_stack;
    AVL_GetTree(h);
    AVL_Destruktor(h);
    return 0;
}
