// avlpath_bench: the tree's C API side by side with other ordered containers.
//
// Every container holds 64-byte records keyed by an int: the intrusive ones
// (avlpath, Boost.Intrusive's AVL and red-black multisets) embed their links
// in a 64-byte struct the bench owns; std::multiset allocates a node per
// value, and its 32-byte value plus the 32-byte node header make 64 bytes too.
// The C containers (GLib's GTree, libavl) allocate a node per insert that
// points at a 64-byte record of the bench's array.
//
// Rows, for n = 1e3, 1e5, 1e6 and keys inserted in random or ascending order:
//   insert  n records into an empty tree, per record;
//   insert_fenced  the same with a fence after each insertion, so that no
//           insertion overlaps the next: the latency of one insertion;
//   search  one present key per iteration, in a shuffled order;
//   erase   every key (find, then unlink), per record;
// random rows cycle through independent shuffles (records.hpp says why).
//   walk    a full in-order walk, per record.
// The avlpath search row also counts comparator calls per search.  avlpath
// runs as the C functions with a comparator of the bench's (avlpath) and
// with a stock one (avlpath_stock), and as the C++ interface (avlpath_cxx).
#include <avlpath/tree.h>
#include <avlpath/tree.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "c_peers.hpp"
#include "records.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define AVLPATH_BENCH_FENCE 1
#endif

namespace {

using namespace bench;

// The C functions, with the bench's own comparator (called through the
// handle's pointer) or, with Stock, the stock AVL_CMP_SignedLong, which the
// library runs inlined.  The stock comparator orders descending.
template <bool Stock>
class AvlPeer {
public:
    explicit AvlPeer(const std::vector<int>& keys) : records_(records_with<AvlRecord>(keys)) {
        tree_ = AVL_Konstruktor(static_cast<std::uint16_t>(offsetof(AvlRecord, link)), &g_link_given,
                                static_cast<std::uint16_t>(offsetof(AvlRecord, key)),
                                Stock ? AVL_CMP_SignedLong : compare_int, abort_on_error);
        if (tree_ == nullptr) {
            std::fputs("AVL_Konstruktor: out of memory\n", stderr);
            std::abort();
        }
    }
    AvlPeer(const AvlPeer&) = delete;
    AvlPeer& operator=(const AvlPeer&) = delete;
    ~AvlPeer() {
        AVL_GetTree(tree_);
        AVL_Destruktor(tree_);
    }

    bool insert(std::size_t i) {
        AvlRecord& record = records_[i];
        return AVL_Insert(tree_, &record.key, &record) == &record;
    }
    const void* find(int key) { return AVL_SearchKey(tree_, &key); }
    bool erase(int key) { return AVL_GetPfad(tree_, AVL_MakeKey(tree_, &key)) != nullptr; }
    std::size_t walk(long long& sum) {
        std::size_t visited = 0;
        for (AVL_StackEntry* at = AVL_WalkSuccInorder(tree_, nullptr); at != nullptr && at->Node != nullptr;
             at = AVL_WalkSuccInorder(tree_, at)) {
            sum += static_cast<const AvlRecord*>(at->Node)->key;
            ++visited;
        }
        return visited;
    }
    // Detaches every record and zeroes the link blocks for the next round.
    void clear() {
        AVL_GetTree(tree_);
        for (AvlRecord& record : records_) record.link = AVL_LinkRecord{};
    }
    // Holds `expected` records, balanced, in the comparator's order.
    bool sound(std::size_t expected) {
        if (AVL_CountNode(tree_) != expected || AVL_CheckBalance(tree_) != 1) return false;
        const int step = Stock ? -1 : +1;
        int last = Stock ? INT32_MAX : -1;
        std::size_t visited = 0;
        for (AVL_StackEntry* at = AVL_WalkSuccInorder(tree_, nullptr); at != nullptr && at->Node != nullptr;
             at = AVL_WalkSuccInorder(tree_, at)) {
            const int key = static_cast<const AvlRecord*>(at->Node)->key;
            if ((key - last) * step < 0) return false;
            last = key;
            ++visited;
        }
        return visited == expected;
    }

    // Comparator calls over the searches for probe[0..count).
    std::uint64_t count_compares(const int* probe, std::size_t count) {
        const AVL_CompareFunc timed = tree_->Compare;
        tree_->Compare = compare_int_counted;
        g_compare_calls = 0;
        for (std::size_t i = 0; i < count; ++i) {
            int key = probe[i];
            benchmark::DoNotOptimize(AVL_SearchKey(tree_, &key));
        }
        tree_->Compare = timed;
        return g_compare_calls;
    }
    int32_t height() { return AVL_MaxDeepth(tree_); }

private:
    std::vector<AvlRecord> records_;
    AVL_Handle* tree_ = nullptr;
};

// find, erase, walk and clear over a standard-style ordered container whose
// values carry an int `key`; the peers differ only in how they insert.
template <class Set>
class OrderedPeer {
public:
    const void* find(int key) {
        const auto it = set_.find(key);
        return it == set_.end() ? nullptr : &*it;
    }
    bool erase(int key) {
        const auto it = set_.find(key);
        if (it == set_.end()) return false;
        set_.erase(it);
        return true;
    }
    std::size_t walk(long long& sum) {
        std::size_t visited = 0;
        for (const auto& value : set_) {
            sum += value.key;
            ++visited;
        }
        return visited;
    }
    void clear() { set_.clear(); }
    bool sound(std::size_t expected) { return set_.size() == expected; }

protected:
    Set set_;
};

class StdPeer : public OrderedPeer<std::multiset<StdValue, StdLess>> {
public:
    explicit StdPeer(const std::vector<int>& keys) : keys_(keys) {}

    bool insert(std::size_t i) {
        set_.insert(StdValue{keys_[i], {}});
        return true;
    }

private:
    const std::vector<int>& keys_;
};

// The C++ interface: insert_equal, find, erase by key, range-for; with
// CxxSizedSet, the same keeping subtree_size (the overhead of the summary).
template <class Set, class Record>
class CxxPeerOf : public OrderedPeer<Set> {
public:
    explicit CxxPeerOf(const std::vector<int>& keys) : records_(records_with<Record>(keys)) {}
    CxxPeerOf(const CxxPeerOf&) = delete;
    CxxPeerOf& operator=(const CxxPeerOf&) = delete;

    bool insert(std::size_t i) {
        this->set_.insert_equal(records_[i]);
        return true;
    }
    bool erase(int key) { return this->set_.erase(key) == 1; }
    bool sound(std::size_t expected) { return this->set_.size() == expected && this->set_.check(); }

private:
    std::vector<Record> records_;
};
using CxxPeer = CxxPeerOf<CxxSet, CxxRecord>;
using CxxSizedPeer = CxxPeerOf<CxxSizedSet, CxxSizedRecord>;

// GCC's policy-based tree with order statistics (keys are distinct).
class PbdsPeer {
public:
    explicit PbdsPeer(const std::vector<int>& keys) : keys_(keys) {}
    bool insert(std::size_t i) { return set_.insert({keys_[i], {}}).second; }
    const void* find(int key) {
        const auto it = set_.find(key);
        return it == set_.end() ? nullptr : &*it;
    }
    bool erase(int key) { return set_.erase(key); }
    std::size_t walk(long long& sum) {
        std::size_t visited = 0;
        for (const auto& value : set_) {
            sum += value.first;
            ++visited;
        }
        return visited;
    }
    void clear() { set_.clear(); }
    bool sound(std::size_t expected) { return set_.size() == expected; }

private:
    const std::vector<int>& keys_;
    PbdsSet set_;
};

#ifdef AVLPATH_BENCH_BOOST
template <class Set>
class IntrusivePeer : public OrderedPeer<Set> {
    using Record = typename Set::value_type;

public:
    explicit IntrusivePeer(const std::vector<int>& keys) : records_(records_with<Record>(keys)) {}
    IntrusivePeer(const IntrusivePeer&) = delete;
    IntrusivePeer& operator=(const IntrusivePeer&) = delete;
    // The base's set outlives the records: empty it while they still exist.
    ~IntrusivePeer() { this->set_.clear(); }

    bool insert(std::size_t i) {
        this->set_.insert(records_[i]);
        return true;
    }

private:
    std::vector<Record> records_;
};

using BoostAvlPeer = IntrusivePeer<BoostAvlSet>;
using BoostRbPeer = IntrusivePeer<BoostRbSet>;
#endif

// One prebuilt tree per container kind, kept while the search and walk rows
// of one (order, n) run; the next (order, n) replaces it.
template <class Peer>
Peer* prebuilt(Order order, std::size_t n) {
    static std::unique_ptr<Peer> peer;
    static std::pair<Order, std::size_t> built_for{Order::Random, 0};
    static bool sound = false;
    if (!peer || built_for != std::pair{order, n}) {
        peer.reset();
        peer = std::make_unique<Peer>(keys_for(order, n).insert);
        bool inserted = true;
        for (std::size_t i = 0; i < n; ++i) inserted &= peer->insert(i);
        built_for = {order, n};
        sound = inserted && peer->sound(n);
    }
    return sound ? peer.get() : nullptr;
}

// Fenced, an lfence follows every insertion: no later instruction starts
// before the insertion's own have completed, so consecutive insertions
// cannot overlap and the row gives the latency of one.  The unfenced row
// gives the throughput, where the processor may run the next insertion's
// descent while the last one still waits on memory.
template <class Peer, bool Fenced>
void bm_insert(benchmark::State& state, Order order, std::size_t n) {
    const Keys& keys = keys_for(order, n);
    Peer peer(keys.insert);
    bool checked = false;
    std::size_t round = 0;
    for (auto _ : state) {
        bool inserted = true;
        for (const std::uint32_t i : keys.rounds[round]) {
            inserted &= peer.insert(i);
#ifdef AVLPATH_BENCH_FENCE
            if constexpr (Fenced) _mm_lfence();
#endif
        }
        if (++round == keys.rounds.size()) round = 0;
        state.PauseTiming();
        if (!checked) {
            checked = true;
            if (!inserted || !peer.sound(n)) {
                state.ResumeTiming();
                state.SkipWithError("the tree failed its check after inserting");
                break;
            }
        }
        peer.clear();
        state.ResumeTiming();
    }
    report_per_op(state, n);
}

template <class Peer>
void bm_search(benchmark::State& state, Order order, std::size_t n) {
    const Keys& keys = keys_for(order, n);
    Peer* peer = prebuilt<Peer>(order, n);
    if (peer == nullptr) {
        state.SkipWithError("the tree failed its check after building");
        return;
    }
    const int* probe = keys.probe.data();
    std::size_t next = 0;
    for (auto _ : state) {
        const void* found = peer->find(probe[next]);
        if (found == nullptr) {
            state.SkipWithError("a present key was not found");
            break;
        }
        benchmark::DoNotOptimize(found);
        if (++next == keys.probe.size()) next = 0;
    }
    report_per_op(state, 1);
    if constexpr (std::is_same_v<Peer, AvlPeer<false>>) {
        const std::size_t counted = std::min<std::size_t>(n, 100000);
        const std::uint64_t calls = peer->count_compares(probe, counted);
        state.counters["cmp_per_search"] = static_cast<double>(calls) / static_cast<double>(counted);
        state.counters["log2n"] = std::log2(static_cast<double>(n));
        state.counters["height"] = peer->height();
    }
}

template <class Peer>
void bm_erase(benchmark::State& state, Order order, std::size_t n) {
    const Keys& keys = keys_for(order, n);
    Peer peer(keys.insert);
    bool erased = true;
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        peer.clear();
        for (const std::uint32_t i : keys.rounds[round]) peer.insert(i);
        state.ResumeTiming();
        for (const int key : keys.erase[round]) erased &= peer.erase(key);
        if (++round == keys.rounds.size()) round = 0;
    }
    if (!erased || !peer.sound(0)) state.SkipWithError("a present key could not be removed");
    report_per_op(state, n);
}

template <class Peer>
void bm_walk(benchmark::State& state, Order order, std::size_t n) {
    Peer* peer = prebuilt<Peer>(order, n);
    if (peer == nullptr) {
        state.SkipWithError("the tree failed its check after building");
        return;
    }
    bool complete = true;
    for (auto _ : state) {
        long long sum = 0;
        complete &= peer->walk(sum) == n;
        benchmark::DoNotOptimize(sum);
    }
    if (!complete) state.SkipWithError("the walk missed records");
    report_per_op(state, n);
}

using Row = std::function<void(benchmark::State&, Order, std::size_t)>;

struct PeerRows {
    const char* name;
    Row insert, insert_fenced, search, erase, walk;
};

template <class Peer>
PeerRows rows_for(const char* name) {
    return {name, bm_insert<Peer, false>, bm_insert<Peer, true>, bm_search<Peer>, bm_erase<Peer>, bm_walk<Peer>};
}

void register_rows() {
    const std::vector<PeerRows> peers = {
        rows_for<AvlPeer<false>>("avlpath"),
        rows_for<AvlPeer<true>>("avlpath_stock"),
        rows_for<CxxPeer>("avlpath_cxx"),
        rows_for<CxxSizedPeer>("avlpath_cxx_sized"),
        rows_for<PbdsPeer>("pbds_tree"),
        rows_for<StdPeer>("std_multiset"),
#ifdef AVLPATH_BENCH_BOOST
        rows_for<BoostAvlPeer>("boost_avl_multiset"),
        rows_for<BoostRbPeer>("boost_rb_multiset"),
#endif
#ifdef AVLPATH_BENCH_GLIB
        rows_for<GTreePeer>("gtree"),
#endif
#ifdef AVLPATH_BENCH_LIBAVL
        rows_for<LibavlPeer>("libavl"),
#endif
    };
    struct Operation {
        const char* name;
        Row PeerRows::*row;
        benchmark::TimeUnit unit;
    };
    const Operation operations[] = {
        {"insert", &PeerRows::insert, benchmark::kMicrosecond},
#ifdef AVLPATH_BENCH_FENCE
        {"insert_fenced", &PeerRows::insert_fenced, benchmark::kMicrosecond},
#endif
        {"search", &PeerRows::search, benchmark::kNanosecond},
        {"erase", &PeerRows::erase, benchmark::kMicrosecond},
        {"walk", &PeerRows::walk, benchmark::kMicrosecond},
    };
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
        for (const Order order : {Order::Random, Order::Ascending}) {
            for (const Operation& op : operations) {
                for (const PeerRows& peer : peers) {
                    const std::string name = std::string(op.name) + "/" + order_name(order) + "/" +
                                             std::to_string(n) + "/" + peer.name;
                    Row row = peer.*op.row;
                    benchmark::RegisterBenchmark(name.c_str(),
                                                 [row, order, n](benchmark::State& state) { row(state, order, n); })
                        ->Unit(op.unit)
                        // On a shared machine the fastest repetition is the one
                        // least disturbed by neighbours.
                        ->ComputeStatistics("min", [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        });
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (AVL_TestVersion(259) != 1) {
        std::fputs("libavlpath does not speak interface version 259\n", stderr);
        return 1;
    }
    // A shorter default than the library's 0.5 s keeps the whole run to a
    // few minutes; an explicit --benchmark_min_time wins.
    std::vector<char*> args(argv, argv + argc);
    static char default_min_time[] = "--benchmark_min_time=0.2";
    const bool has_min_time = std::any_of(args.begin(), args.end(), [](const char* arg) {
        return std::strncmp(arg, "--benchmark_min_time", 20) == 0;
    });
    if (!has_min_time) args.insert(args.begin() + 1, default_min_time);
    // The batch rows at 1e7 build 1.3 GB of trees: only a filter of the
    // caller's runs them.
    static char default_filter[] = "--benchmark_filter=-^batch/[a-z]+/10000000/";
    const bool has_filter = std::any_of(args.begin(), args.end(), [](const char* arg) {
        return std::strncmp(arg, "--benchmark_filter", 18) == 0;
    });
    if (!has_filter) args.insert(args.begin() + 1, default_filter);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    register_rows();
    bench::register_range_rows();
    bench::register_bulk_rows();
    bench::register_summary_rows();
    bench::register_vs_plain_rows();
    bench::register_ends_rows();
    bench::register_batch_rows();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
