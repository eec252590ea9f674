// The rows of the subtree summaries, for n = 1e3, 1e5, 1e6 random keys:
//   find    find(k) of a random key on the same tree, what select and rank
//           are measured against;
//   select  the record at a random index (nth; find_by_order);
//   rank    the number of records below a random key (count(less(k));
//           order_of_key); rank_of_record, the index of a random record
//           (rank(iterator_to(record))), on the avlpath tree alone;
//   count   the records between two random keys n/10 apart (count(between);
//           the difference of two order_of_key);
//   overlap the records whose interval meets a random query, over n random
//           intervals of random length below 1e9 / n, so that a query meets
//           a few (interval_max; a std::multiset ordered by the low end,
//           scanned from its start up to the query's high end);
//   vs_find the ratio of a query to find on the same tree, and vs_pbds of
//           ours to the policy-based tree's, paired (below).
// Each query cycles through kSpan random arguments.  The peers are GCC's
// policy-based tree with order statistics and, for intervals, the scan; the
// insertion, search and erase rows of the same trees are bench.cpp's
// avlpath_cxx_sized and pbds_tree rows.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "records.hpp"

namespace bench {
namespace {

// Random indices below n and keys (0 .. n-1), kSpan of each.
struct Queries {
    std::vector<std::size_t> index;
    std::vector<int> key;
};

const Queries& queries_for(std::size_t n) {
    static std::map<std::size_t, Queries> cache;
    auto [slot, fresh] = cache.try_emplace(n);
    if (fresh) {
        std::mt19937_64 rng(0x73756d6dULL ^ n);
        for (std::size_t i = 0; i < kSpan; ++i) {
            slot->second.index.push_back(static_cast<std::size_t>(rng() % n));
            slot->second.key.push_back(static_cast<int>(rng() % n));
        }
    }
    return slot->second;
}

// Both order-statistics trees over the keys 0 .. n-1, inserted at random.
struct Ordered {
    std::vector<CxxSizedRecord> records;
    std::vector<CxxSizedRecord*> by_key;
    CxxSizedSet tree;
    PbdsSet pbds;

    explicit Ordered(std::size_t n) : by_key(n) {
        const std::vector<int>& keys = keys_for(Order::Random, n).insert;
        records = records_with<CxxSizedRecord>(keys);
        for (CxxSizedRecord& r : records) {
            tree.insert_equal(r);
            by_key[static_cast<std::size_t>(r.key)] = &r;
        }
        for (const int k : keys) pbds.insert({k, {}});
    }
    ~Ordered() { tree.clear(); }
};

// One tree per n, kept for the whole run: interleaved repetitions then
// time find, nth and the counts on the same records in the same memory.
Ordered& ordered(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<Ordered>> built;
    std::unique_ptr<Ordered>& slot = built[n];
    if (!slot) slot = std::make_unique<Ordered>(n);
    return *slot;
}

template <class F>
void cycle(benchmark::State& state, F&& query) {
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(query(next));
        if (++next == kSpan) next = 0;
    }
    report_per_op(state, 1);
}

void bm_find_avlpath(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    cycle(state, [&](std::size_t i) { return &*o.tree.find(q.key[i]); });
}
void bm_select_avlpath(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    cycle(state, [&](std::size_t i) { return &*o.tree.nth(q.index[i]); });
}
void bm_select_pbds(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    cycle(state, [&](std::size_t i) { return &*o.pbds.find_by_order(q.index[i]); });
}
void bm_rank_avlpath(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    cycle(state, [&](std::size_t i) { return o.tree.count(avlpath::less(q.key[i])); });
}
void bm_rank_pbds(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    cycle(state, [&](std::size_t i) { return o.pbds.order_of_key(q.key[i]); });
}
void bm_rank_of_record(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    cycle(state, [&](std::size_t i) { return o.tree.rank(o.tree.iterator_to(*o.by_key[q.key[i]])); });
}
void bm_count_avlpath(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    const int width = static_cast<int>(n / 10);
    cycle(state, [&](std::size_t i) { return o.tree.count(avlpath::between(q.key[i], q.key[i] + width)); });
}
void bm_count_pbds(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    const int width = static_cast<int>(n / 10);
    cycle(state, [&](std::size_t i) { return o.pbds.order_of_key(q.key[i] + width + 1) - o.pbds.order_of_key(q.key[i]); });
}

// ---- paired with find --------------------------------------------------------

// A shared machine's last-level cache holds the tree at n = 1e5, so a
// row's time there moves with the neighbours between rows and runs, and a
// ratio of two rows taken seconds apart is mostly that drift.  The vs_find
// rows time a block of finds and a block of the query in each iteration, in
// turns (find first, then the query first), each block on random arguments
// of its own, so that both see the same neighbours.  The row's time is the
// query's, a block; counters give query_ns and find_ns, each one's time a
// query, and ratio, the query's total over find's.  The vs_pbds rows pair
// ours with the policy-based tree's the same way.
constexpr std::size_t kBlock = 512;

template <class F>
double block_seconds(F& query, std::size_t from) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = from; i < from + kBlock; ++i) benchmark::DoNotOptimize(query(i));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Reference, class Query>
void paired(benchmark::State& state, Reference reference, Query query, const char* reference_ns = "find_ns") {
    double reference_s = 0, query_s = 0;
    std::size_t at = 0;
    bool reference_first = true;
    for (auto _ : state) {
        if (reference_first) reference_s += block_seconds(reference, at);
        const double q = block_seconds(query, at + kBlock);
        if (!reference_first) reference_s += block_seconds(reference, at);
        reference_first = !reference_first;
        query_s += q;
        state.SetIterationTime(q);
        at += 2 * kBlock;
        if (at + 2 * kBlock > kSpan) at = 0;
    }
    const double queries = static_cast<double>(state.iterations()) * kBlock;
    state.counters["query_ns"] = query_s * 1e9 / queries;
    state.counters[reference_ns] = reference_s * 1e9 / queries;
    state.counters["ratio"] = query_s / reference_s;
}

// find(k) of a random key, what nth and the counts are paired with; rank of
// a record is also paired with find of the same record's key, which reads
// that record first as rank does.
auto find_key(Ordered& o, const Queries& q) {
    return [&o, &q](std::size_t i) { return &*o.tree.find(q.key[i]); };
}
void bm_vs_find_select(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    paired(state, find_key(o, q), [&](std::size_t i) { return &*o.tree.nth(q.index[i]); });
}
void bm_vs_find_rank(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    paired(state, find_key(o, q), [&](std::size_t i) { return o.tree.count(avlpath::less(q.key[i])); });
}
auto rank_of_record(Ordered& o, const Queries& q) {
    return [&o, &q](std::size_t i) { return o.tree.rank(o.tree.iterator_to(*o.by_key[q.key[i]])); };
}
void bm_vs_find_rank_of_record(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    paired(state, find_key(o, q), rank_of_record(o, q));
}
void bm_vs_find_of_record_rank_of_record(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    paired(state, [&](std::size_t i) { return &*o.tree.find(o.by_key[q.key[i]]->key); }, rank_of_record(o, q));
}

// Ours paired with the policy-based tree's, the same way: its query is the
// reference (pbds_ns), so a ratio below 1 is ours faster.
void bm_vs_pbds_select(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    paired(
        state, [&](std::size_t i) { return &*o.pbds.find_by_order(q.index[i]); },
        [&](std::size_t i) { return &*o.tree.nth(q.index[i]); }, "pbds_ns");
}
void bm_vs_pbds_rank(benchmark::State& state, std::size_t n) {
    Ordered& o = ordered(n);
    const Queries& q = queries_for(n);
    paired(
        state, [&](std::size_t i) { return o.pbds.order_of_key(q.key[i]); },
        [&](std::size_t i) { return o.tree.count(avlpath::less(q.key[i])); }, "pbds_ns");
}

// ---- intervals ----------------------------------------------------------------

struct alignas(kRecordSize) IntervalRecord {
    avlpath::links link;
    int low, high;
    int reach;
    unsigned char payload[kRecordSize - sizeof(avlpath::links) - 3 * sizeof(int)];
};
static_assert(sizeof(IntervalRecord) == kRecordSize);
struct LowOf {
    int operator()(const IntervalRecord& r) const noexcept { return r.low; }
};
struct HighOf {
    int operator()(const IntervalRecord& r) const noexcept { return r.high; }
};
using IntervalTree = avlpath::tree<IntervalRecord, &IntervalRecord::link, LowOf, std::less<>,
                                   avlpath::summary<&IntervalRecord::reach, avlpath::interval_max<HighOf>>>;

struct Interval {
    int low, high;
};
struct ByLow {
    bool operator()(const Interval& a, const Interval& b) const { return a.low < b.low; }
};

constexpr int kIntervalSpace = 1000000000;

struct Intervals {
    std::vector<IntervalRecord> records;
    IntervalTree tree;
    std::multiset<Interval, ByLow> scan;
    std::vector<Interval> query;

    explicit Intervals(std::size_t n) : records(n) {
        std::mt19937_64 rng(0x696e7476ULL ^ n);
        const int longest = static_cast<int>(kIntervalSpace / n);
        for (IntervalRecord& r : records) {
            r.low = static_cast<int>(rng() % kIntervalSpace);
            r.high = r.low + static_cast<int>(rng() % longest);
            tree.insert_equal(r);
            scan.insert({r.low, r.high});
        }
        for (std::size_t i = 0; i < kSpan; ++i) {
            const int low = static_cast<int>(rng() % kIntervalSpace);
            query.push_back({low, low + static_cast<int>(rng() % longest)});
        }
    }
    ~Intervals() { tree.clear(); }
};

Intervals& intervals(std::size_t n) {
    static std::unique_ptr<Intervals> built;
    if (!built || built->records.size() != n) {
        built.reset();
        built = std::make_unique<Intervals>(n);
    }
    return *built;
}

void bm_overlap_avlpath(benchmark::State& state, std::size_t n) {
    Intervals& v = intervals(n);
    std::size_t found = 0;
    cycle(state, [&](std::size_t i) {
        long sum = 0;
        for (const IntervalRecord& r : v.tree.overlaps(v.query[i].low, v.query[i].high)) sum += r.low, ++found;
        return sum;
    });
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
void bm_overlap_scan(benchmark::State& state, std::size_t n) {
    Intervals& v = intervals(n);
    std::size_t found = 0;
    cycle(state, [&](std::size_t i) {
        long sum = 0;
        const Interval& q = v.query[i];
        for (auto it = v.scan.begin(); it != v.scan.end() && it->low <= q.high; ++it)
            if (it->high >= q.low) sum += it->low, ++found;
        return sum;
    });
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

}  // namespace

void register_summary_rows() {
    using Row = void (*)(benchmark::State&, std::size_t);
    struct Named {
        const char* op;
        const char* peer;
        Row row;
    };
    const Named rows[] = {
        {"find", "avlpath_cxx_sized", bm_find_avlpath},
        {"select", "avlpath_cxx_sized", bm_select_avlpath},
        {"select", "pbds_tree", bm_select_pbds},
        {"rank", "avlpath_cxx_sized", bm_rank_avlpath},
        {"rank", "pbds_tree", bm_rank_pbds},
        {"rank_of_record", "avlpath_cxx_sized", bm_rank_of_record},
        {"count", "avlpath_cxx_sized", bm_count_avlpath},
        {"count", "pbds_tree", bm_count_pbds},
        {"overlap", "avlpath_cxx_intervals", bm_overlap_avlpath},
        {"overlap", "std_multiset_scan", bm_overlap_scan},
    };
    const Named pairs[] = {
        {"vs_find", "select", bm_vs_find_select},
        {"vs_find", "rank", bm_vs_find_rank},
        {"vs_find", "rank_of_record", bm_vs_find_rank_of_record},
        {"vs_find_of_record", "rank_of_record", bm_vs_find_of_record_rank_of_record},
        {"vs_pbds", "select", bm_vs_pbds_select},
        {"vs_pbds", "rank", bm_vs_pbds_rank},
    };
    const auto add = [](const Named& r, std::size_t n) {
        const std::string name = std::string(r.op) + "/random/" + std::to_string(n) + "/" + r.peer;
        const Row row = r.row;
        return benchmark::RegisterBenchmark(name.c_str(), [row, n](benchmark::State& state) { row(state, n); })
            ->Unit(benchmark::kNanosecond);
    };
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
        for (const Named& r : rows)
            add(r, n)->ComputeStatistics("min", [](const std::vector<double>& v) {
                return *std::min_element(v.begin(), v.end());
            });
        for (const Named& r : pairs) add(r, n)->UseManualTime();
    }
}

}  // namespace bench
