// What the benchmark's workloads share: 64-byte records for each container,
// the keys and the orders they go in, the comparator, and the per-operation
// counters.  Each record type is aligned to its size, so a record fills one
// cache line: with malloc's 16-byte alignment, whether a record's links and
// the fields after them shared a line depended on where the heap put the
// array, and a row's time with it (commit cb85374).
#pragma once

#include <avlpath/tree.h>
#include <avlpath/tree.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#ifdef AVLPATH_BENCH_BOOST
#include <boost/intrusive/avl_set.hpp>
#include <boost/intrusive/set.hpp>
#endif

namespace bench {

constexpr std::size_t kRecordSize = 64;

enum class Order { Random, Ascending };

inline const char* order_name(Order order) { return order == Order::Random ? "random" : "ascending"; }

// The keys are 0..n-1. `insert` is the order the records lie in memory and
// the order of the first insertion round. A row repeats, so at n = 1e3 one
// fixed random sequence of a few thousand branches would be learnt by the
// branch predictor, which no program with random keys sees. Shuffled
// sequences therefore cycle through independent shuffles covering at least
// kSpan operations: `probe` (lookups, each key equally often), and for
// random rows `rounds` (orders of insertion, as indices into `insert`) and
// `erase` (removal orders, one per round). Ascending rows insert and remove
// in their one order, which is learnt as it would be in a program.
constexpr std::size_t kSpan = std::size_t{1} << 16;

struct Keys {
    std::vector<int> insert, probe;
    std::vector<std::vector<std::uint32_t>> rounds;
    std::vector<std::vector<int>> erase;
};

inline const Keys& keys_for(Order order, std::size_t n) {
    static std::map<std::pair<Order, std::size_t>, Keys> cache;
    auto [slot, fresh] = cache.try_emplace({order, n});
    Keys& keys = slot->second;
    if (fresh) {
        std::mt19937_64 rng(0x61766c70ULL ^ n);
        const std::size_t shuffles = std::max<std::size_t>(1, kSpan / n);
        const std::size_t span = order == Order::Random ? shuffles : 1;
        keys.insert.resize(n);
        std::iota(keys.insert.begin(), keys.insert.end(), 0);
        for (std::size_t i = 0; i < shuffles; ++i) {
            std::vector<int> shuffled = keys.insert;
            std::shuffle(shuffled.begin(), shuffled.end(), rng);
            keys.probe.insert(keys.probe.end(), shuffled.begin(), shuffled.end());
        }
        if (order == Order::Random) std::shuffle(keys.insert.begin(), keys.insert.end(), rng);
        std::vector<std::uint32_t> identity(n);
        std::iota(identity.begin(), identity.end(), 0U);
        for (std::size_t r = 0; r < span; ++r) {
            keys.rounds.push_back(identity);
            if (r > 0) std::shuffle(keys.rounds.back().begin(), keys.rounds.back().end(), rng);
            keys.erase.push_back(keys.insert);
            if (order == Order::Random) std::shuffle(keys.erase.back().begin(), keys.erase.back().end(), rng);
        }
    }
    return keys;
}

// One record per key, in the keys' order; Record has an int `key`.
template <class Record>
std::vector<Record> records_with(const std::vector<int>& keys) {
    std::vector<Record> records(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) records[i].key = keys[i];
    return records;
}

// ---- avlpath -----------------------------------------------------------------

struct alignas(kRecordSize) AvlRecord {
    AVL_LinkRecord link;
    int key;
    unsigned char payload[kRecordSize - sizeof(AVL_LinkRecord) - sizeof(int)];
};
static_assert(sizeof(AvlRecord) == kRecordSize);

// Ascending ints: negative when the key lies before the record.
inline int32_t AVL_CALL compare_int(void* field, void* key) {
    const int have = *static_cast<const int*>(field);
    const int want = *static_cast<const int*>(key);
    return (want > have) - (want < have);
}

inline std::uint64_t g_compare_calls = 0;

inline int32_t AVL_CALL compare_int_counted(void* field, void* key) {
    ++g_compare_calls;
    return compare_int(field, key);
}

// Nothing in the bench should ever reach the error handler: a report means
// the numbers are worthless, so stop at once.
inline void AVL_CALL abort_on_error(int32_t function_code, int32_t error_code) {
    std::fprintf(stderr, "avlpath reported function %d, error %d\n", function_code, error_code);
    std::abort();
}

// AVL_Insert links the record passed as data.
inline AVL_VirtualTable g_link_given = {AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle,
                                 AVL_Free_RetNULL, AVL_Kill_Ret};

// ---- avlpath's C++ interface ---------------------------------------------------

struct alignas(kRecordSize) CxxRecord {
    avlpath::links link;
    int key;
    unsigned char payload[kRecordSize - sizeof(avlpath::links) - sizeof(int)];
};
static_assert(sizeof(CxxRecord) == kRecordSize);

struct CxxKey {
    int operator()(const CxxRecord& record) const noexcept { return record.key; }
};

using CxxSet = avlpath::tree<CxxRecord, &CxxRecord::link, CxxKey>;

// The same tree keeping subtree_size in each record.
struct alignas(kRecordSize) CxxSizedRecord {
    avlpath::links link;
    int key;
    avlpath::subtree_counts size;
    unsigned char payload[kRecordSize - sizeof(avlpath::links) - sizeof(std::size_t) - sizeof(avlpath::subtree_counts)];
};
static_assert(sizeof(CxxSizedRecord) == kRecordSize);

struct CxxSizedKey {
    int operator()(const CxxSizedRecord& record) const noexcept { return record.key; }
};

using CxxSizedSet = avlpath::tree<CxxSizedRecord, &CxxSizedRecord::link, CxxSizedKey, std::less<>,
                                  avlpath::summary<&CxxSizedRecord::size, avlpath::subtree_size>>;

// ---- std::multiset -----------------------------------------------------------

// libstdc++'s rb-tree node header is colour + three links (32 bytes), so a
// 32-byte value makes a 64-byte node.
struct StdValue {
    int key;
    unsigned char payload[32 - sizeof(int)];
};
static_assert(sizeof(StdValue) == 32);

struct StdLess {
    using is_transparent = void;
    bool operator()(const StdValue& a, const StdValue& b) const { return a.key < b.key; }
    bool operator()(const StdValue& a, int b) const { return a.key < b; }
    bool operator()(int a, const StdValue& b) const { return a < b.key; }
};

// ---- GCC's policy-based tree with order statistics ----------------------------

// A map from the key to a payload that, with the key, makes 32 bytes as
// StdValue does; its node adds the links, colour and subtree size.
struct PbdsPayload {
    unsigned char bytes[32 - sizeof(int)];
};
using PbdsSet = __gnu_pbds::tree<int, PbdsPayload, std::less<int>, __gnu_pbds::rb_tree_tag,
                                 __gnu_pbds::tree_order_statistics_node_update>;

// ---- Boost.Intrusive -----------------------------------------------------------

#ifdef AVLPATH_BENCH_BOOST
namespace bi = boost::intrusive;

// normal_link: no unlink bookkeeping, the closest match to avlpath's links.
using AvlHook = bi::avl_set_base_hook<bi::link_mode<bi::normal_link>>;
using RbHook = bi::set_base_hook<bi::link_mode<bi::normal_link>>;

template <class Hook>
struct alignas(kRecordSize) HookedRecord : Hook {
    int key;
    unsigned char payload[kRecordSize - sizeof(Hook) - sizeof(int)];
};

template <class Record>
struct KeyOf {
    using type = int;
    const int& operator()(const Record& record) const { return record.key; }
};

using BoostAvlRecord = HookedRecord<AvlHook>;
using BoostRbRecord = HookedRecord<RbHook>;
static_assert(sizeof(BoostAvlRecord) == kRecordSize);
static_assert(sizeof(BoostRbRecord) == kRecordSize);

using BoostAvlSet = bi::avl_multiset<BoostAvlRecord, bi::key_of_value<KeyOf<BoostAvlRecord>>>;
using BoostRbSet = bi::multiset<BoostRbRecord, bi::key_of_value<KeyOf<BoostRbRecord>>>;
#endif

// ---- the rows ------------------------------------------------------------------

// Per-operation figures for rows whose iteration does `per_iteration` ops.
inline void report_per_op(benchmark::State& state, std::size_t per_iteration) {
    const double ops = static_cast<double>(state.iterations()) * static_cast<double>(per_iteration);
    state.SetItemsProcessed(static_cast<int64_t>(ops));
    // Ops per second, inverted: seconds per op (the console prints "ns").
    state.counters["per_op"] = benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The range workloads of ranges.cpp.
void register_range_rows();
// The loads, builds and set operations of bulk.cpp.
void register_bulk_rows();
// The order-statistics and interval rows of summaries.cpp.
void register_summary_rows();
// The sized tree's updates paired with the plain tree's, vs_plain.cpp.
void register_vs_plain_rows();
// The queue patterns at the ends of ends.cpp.
void register_ends_rows();
// The batched lookups of batch.cpp, paired with loops of one-key lookups.
void register_batch_rows();

}  // namespace bench
