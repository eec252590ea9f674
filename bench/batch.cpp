// The batch rows: find_many, lower_bound_many and find_sorted_many on the
// C++ tree, each paired with a loop of one-key lookups over keys of the
// same kind: the tree's own find (or lower_bound), Boost.Intrusive's AVL
// multiset's and abseil's btree_set<int>'s.  Each iteration times one
// batch of the query and one of the loop, in turns (the loop first, then
// the query first), each on keys of its own, so that both see the same
// neighbours; the row's time is the query's batch, and the counters give
// batch_ns and loop_ns, each one's time a lookup, and ratio, batch over
// loop.
//
// Rows, for n = 1e3, 1e5, 1e6 (and 1e7, behind a filter: main leaves
// batch/.../10000000/ out unless --benchmark_filter is given):
//   batch/random/N/<query>_vs_<loop>   batches of 1024 random present keys;
//   batch/sorted/N/K/find_sorted_many_vs_<loop>  batches of K random
//           present keys in ascending order, K = 1024 and n/100.
// At n = 1e7 the two intrusive trees hold 640 MB of records each.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#ifdef AVLPATH_BENCH_ABSL
#include <absl/container/btree_set.h>
#endif

#include "records.hpp"

namespace bench {
namespace {

// The trees of one n, built once from the keys 0..n-1 in a random order.
struct Forest {
    std::vector<CxxRecord> records;
    CxxSet tree;
#ifdef AVLPATH_BENCH_BOOST
    std::vector<BoostAvlRecord> boost_records;
    BoostAvlSet boost;
#endif
#ifdef AVLPATH_BENCH_ABSL
    absl::btree_set<int> absl;
#endif
    explicit Forest(std::size_t n) {
        std::vector<int> keys(n);
        for (std::size_t i = 0; i < n; ++i) keys[i] = static_cast<int>(i);
        std::mt19937_64 rng(0x62617463ULL ^ n);
        std::shuffle(keys.begin(), keys.end(), rng);
        records = records_with<CxxRecord>(keys);
        for (CxxRecord& r : records) tree.insert_equal(r);
#ifdef AVLPATH_BENCH_BOOST
        boost_records = records_with<BoostAvlRecord>(keys);
        for (BoostAvlRecord& r : boost_records) boost.insert(r);
#endif
#ifdef AVLPATH_BENCH_ABSL
        absl.insert(keys.begin(), keys.end());
#endif
    }
    ~Forest() {
        tree.clear();
#ifdef AVLPATH_BENCH_BOOST
        boost.clear();
#endif
    }
};

Forest& forest(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<Forest>> built;
    auto& f = built[n];
    if (!f) f = std::make_unique<Forest>(n);
    return *f;
}

// Batches of `size` random present keys, as many as cover max(2^16, n)
// keys (at least two), each sorted when asked: a batch repeats only after
// all the others, so that no branch pattern or cached path is learnt.
using Batches = std::vector<std::vector<int>>;
const Batches& batches_for(std::size_t n, std::size_t size, bool sorted) {
    static std::map<std::tuple<std::size_t, std::size_t, bool>, Batches> made;
    Batches& b = made[{n, size, sorted}];
    if (b.empty()) {
        std::mt19937_64 rng(0x6b657973ULL ^ n ^ (size << 32) ^ sorted);
        std::uniform_int_distribution<int> key(0, static_cast<int>(n) - 1);
        const std::size_t count = std::max<std::size_t>(2, std::max(kSpan, n) / size) & ~std::size_t{1};
        b.resize(count);
        for (auto& batch : b) {
            batch.resize(size);
            for (int& k : batch) k = key(rng);
            if (sorted) std::sort(batch.begin(), batch.end());
        }
    }
    return b;
}

// A batch's answers, one a key: what each lookup found (null for none).
using Answers = std::vector<const void*>;

template <class F>
double seconds(F& lookups, const std::vector<int>& keys, Answers& out) {
    const auto start = std::chrono::steady_clock::now();
    lookups(keys, out);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Query, class Loop>
void paired(benchmark::State& state, const Batches& batches, Query query, Loop loop) {
    Answers got(batches[0].size()), want(batches[0].size());
    double query_s = 0, loop_s = 0;
    std::size_t at = 0;
    bool loop_first = true, found = true;
    for (auto _ : state) {
        const std::vector<int>& mine = batches[at];
        const std::vector<int>& theirs = batches[at + 1];
        if (loop_first) loop_s += seconds(loop, theirs, want);
        const double q = seconds(query, mine, got);
        if (!loop_first) loop_s += seconds(loop, theirs, want);
        loop_first = !loop_first;
        query_s += q;
        state.SetIterationTime(q);
        found &= std::find(got.begin(), got.end(), nullptr) == got.end() &&
                 std::find(want.begin(), want.end(), nullptr) == want.end();
        if ((at += 2) == batches.size()) at = 0;
    }
    if (!found) state.SkipWithError("a present key was not found");
    const double lookups = static_cast<double>(state.iterations()) * static_cast<double>(batches[0].size());
    state.counters["batch_ns"] = query_s * 1e9 / lookups;
    state.counters["loop_ns"] = loop_s * 1e9 / lookups;
    state.counters["ratio"] = query_s / loop_s;
}

// The queries: one call of the tree's batch form over a batch's keys.
auto find_many(Forest& f) {
    return [&f](const std::vector<int>& keys, Answers& out) { f.tree.find_many(keys.begin(), keys.end(), out.begin()); };
}
auto lower_bound_many(Forest& f) {
    return [&f](const std::vector<int>& keys, Answers& out) {
        f.tree.lower_bound_many(keys.begin(), keys.end(), out.begin());
    };
}
auto find_sorted_many(Forest& f) {
    return [&f](const std::vector<int>& keys, Answers& out) {
        f.tree.find_sorted_many(keys.begin(), keys.end(), out.begin());
    };
}

// The loops: a container's one-key lookup for each key.
template <class Set, class Lookup>
auto loop_of(Set& set, Lookup lookup) {
    return [&set, lookup](const std::vector<int>& keys, Answers& out) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto it = lookup(set, keys[i]);
            out[i] = it == set.end() ? nullptr : &*it;
        }
    };
}
const auto by_find = [](auto& set, int key) { return set.find(key); };
const auto by_lower_bound = [](auto& set, int key) { return set.lower_bound(key); };

void register_row(const std::string& name, std::function<void(benchmark::State&)> row) {
    benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State& state) { row(state); })
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->MinTime(0.5);
}

}  // namespace

void register_batch_rows() {
    constexpr std::size_t kBatch = 1024;
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}, std::size_t{10000000}}) {
        const std::string random = "batch/random/" + std::to_string(n) + "/";
        const auto rows = [n](auto query, auto loop, bool sorted, std::size_t size) {
            return [=](benchmark::State& state) {
                Forest& f = forest(n);
                paired(state, batches_for(n, size, sorted), query(f), loop(f));
            };
        };
        const auto own_find = [](Forest& f) { return loop_of(f.tree, by_find); };
        const auto own_lower_bound = [](Forest& f) { return loop_of(f.tree, by_lower_bound); };
        register_row(random + "find_many_vs_find", rows(find_many, own_find, false, kBatch));
        register_row(random + "lower_bound_many_vs_lower_bound",
                     rows(lower_bound_many, own_lower_bound, false, kBatch));
#ifdef AVLPATH_BENCH_BOOST
        const auto boost_find = [](Forest& f) { return loop_of(f.boost, by_find); };
        register_row(random + "find_many_vs_boost_find", rows(find_many, boost_find, false, kBatch));
#endif
#ifdef AVLPATH_BENCH_ABSL
        const auto absl_find = [](Forest& f) { return loop_of(f.absl, by_find); };
        register_row(random + "find_many_vs_absl_find", rows(find_many, absl_find, false, kBatch));
#endif
        for (const std::size_t size : {kBatch, std::max<std::size_t>(1, n / 100)}) {
            const std::string sorted = "batch/sorted/" + std::to_string(n) + "/" + std::to_string(size) + "/";
            register_row(sorted + "find_sorted_many_vs_find", rows(find_sorted_many, own_find, true, size));
#ifdef AVLPATH_BENCH_BOOST
            register_row(sorted + "find_sorted_many_vs_boost_find", rows(find_sorted_many, boost_find, true, size));
#endif
#ifdef AVLPATH_BENCH_ABSL
            register_row(sorted + "find_sorted_many_vs_absl_find", rows(find_sorted_many, absl_find, true, size));
#endif
        }
    }
}

}  // namespace bench
