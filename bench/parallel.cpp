// avlpath_parallel_bench: the set operations and the build of parallel.hpp
// beside the sequential members and the standard library's peers.
//   par/OP/N/seq            the member function (merge, merge_unique,
//                           intersect, subtract)
//   par/OP/N/threads:K      avlpath::OP(std::execution::par, ...) in a TBB
//                           arena of K threads (K = 1, 2, 4, 8, all)
//   par/merge/N/std_multiset_merge, par/merge_unique/N/std_set_merge
//                           std::multiset::merge and std::set::merge of
//                           the same keys
//   par/intersect/N/std_set_intersection, par/subtract/N/std_set_difference
//                           the two sorted vectors of records into a third
//   par/build/N/insert_equal, /seq, /threads:K
//                           a tree from N records in random order: an
//                           insert_equal loop, std::sort of the record
//                           pointers and from_sorted, avlpath::build
//   par/clear/N/seq, /threads:K
//                           clear_and_dispose of a tree of N records with
//                           a disposer that does nothing (declared safe on
//                           several threads for the parallel form)
// Two trees of N records each, of random 64-bit keys, half of each tree's
// keys in the other; the records of 64 bytes lie in memory in random key
// order.  Only the operation is timed (manual time): the trees are made
// again between the timed parts.  The "bytes" counter is the memory the row
// works on: for avlpath the records and the path stacks of its tasks.
#include <avlpath/parallel.hpp>
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct alignas(64) Record {
    avlpath::links link;
    std::uint64_t key;
    unsigned char payload[64 - sizeof(avlpath::links) - sizeof(std::uint64_t)];
};
static_assert(sizeof(Record) == 64);

struct KeyOf {
    std::uint64_t operator()(const Record& r) const noexcept { return r.key; }
};
using Tree = avlpath::tree<Record, &Record::link, KeyOf>;

// A std::set value of the same 64 bytes per node (32 of header, 32 of value).
struct Value {
    std::uint64_t key;
    unsigned char payload[32 - sizeof(std::uint64_t)];
    bool operator<(const Value& o) const noexcept { return key < o.key; }
};

// The keys of the two trees: 3n/2 distinct random keys, the first tree's
// from 0 to n, the second's from n/2 to 3n/2, each in random order.
struct Keys {
    std::vector<std::uint64_t> first, second;
};

const Keys& keys_for(std::size_t n) {
    static std::map<std::size_t, Keys> cache;
    auto [slot, fresh] = cache.try_emplace(n);
    Keys& k = slot->second;
    if (fresh) {
        std::mt19937_64 rng(0x70617261ULL ^ n);
        std::vector<std::uint64_t> all;
        while (all.size() < n + n / 2) {
            while (all.size() < n + n / 2) all.push_back(rng());
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end()), all.end());
        }
        std::shuffle(all.begin(), all.end(), rng);
        k.first.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        k.second.assign(all.begin() + static_cast<std::ptrdiff_t>(n / 2), all.end());
    }
    return k;
}

// Records of the keys, in the keys' (random) order, and pointers to them in
// key order.
struct Records {
    std::vector<Record> records;
    std::vector<Record*> in_order;
    explicit Records(const std::vector<std::uint64_t>& keys) : records(keys.size()) {
        for (std::size_t i = 0; i < keys.size(); ++i) records[i].key = keys[i];
        for (Record& r : records) in_order.push_back(&r);
        std::sort(in_order.begin(), in_order.end(), [](const Record* a, const Record* b) { return a->key < b->key; });
    }
};

// Times `timed` after `prepare` in each iteration; `check` runs on the first
// round's result.
void run(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& timed,
         const std::function<bool()>& check, double bytes) {
    bool checked = false;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        timed();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!checked && !(checked = check())) {
            state.SkipWithError("the operation gave the wrong records");
            return;
        }
    }
    state.counters["bytes"] = bytes;
}

enum class Op { Merge, MergeUnique, Intersect, Subtract };
const char* const kOpNames[] = {"merge", "merge_unique", "intersect", "subtract"};

// The records the first tree holds after op.
std::size_t expected(Op op, std::size_t n) {
    switch (op) {
    case Op::Merge: return 2 * n;
    case Op::MergeUnique: return n + n - n / 2;
    case Op::Intersect: return n - n / 2;
    case Op::Subtract: return n / 2;
    }
    return 0;
}

// The records of both trees of n, made once: every round's assign_sorted
// overwrites all their links.
std::pair<Records, Records>& records_for(std::size_t n) {
    static std::map<std::size_t, std::pair<Records, Records>> cache;
    auto slot = cache.find(n);
    if (slot == cache.end()) {
        const Keys& k = keys_for(n);
        slot = cache.emplace(n, std::make_pair(Records(k.first), Records(k.second))).first;
    }
    return slot->second;
}

// threads 0: the member function; else the parallel form in an arena of
// that many threads.
void bm_set(benchmark::State& state, Op op, std::size_t n, int threads) {
    auto& both = records_for(n);
    Records &a = both.first, &b = both.second;
    Tree first, second, rest;
    std::optional<tbb::task_arena> arena;
    if (threads > 0) arena.emplace(threads);
    const auto timed = [&] {
        const auto par = std::execution::par;
        switch (op) {
        case Op::Merge: threads ? avlpath::merge(par, first, std::move(second)) : first.merge(std::move(second)); break;
        case Op::MergeUnique:
            rest = threads ? avlpath::merge_unique(par, first, std::move(second)) : first.merge_unique(std::move(second));
            break;
        case Op::Intersect: rest = threads ? avlpath::intersect(par, first, second) : first.intersect(second); break;
        case Op::Subtract: rest = threads ? avlpath::subtract(par, first, second) : first.subtract(second); break;
        }
    };
    run(
        state,
        [&] {
            first.assign_sorted(a.in_order.begin(), a.in_order.end());
            second.assign_sorted(b.in_order.begin(), b.in_order.end());
            rest.clear();
        },
        [&] {
            if (arena)
                arena->execute(timed);
            else
                timed();
        },
        [&] { return first.size() == expected(op, n) && first.check() && rest.check(); },
        static_cast<double>(2 * n * sizeof(Record)));
}

void bm_std_merge(benchmark::State& state, bool unique, std::size_t n) {
    const Keys& k = keys_for(n);
    std::vector<Value> va(k.first.size()), vb(k.second.size());
    for (std::size_t i = 0; i < va.size(); ++i) va[i].key = k.first[i];
    for (std::size_t i = 0; i < vb.size(); ++i) vb[i].key = k.second[i];
    std::optional<std::multiset<Value>> ma, mb;
    std::optional<std::set<Value>> sa, sb;
    run(
        state,
        [&] {
            if (unique) {
                sa.emplace(va.begin(), va.end());
                sb.emplace(vb.begin(), vb.end());
            } else {
                ma.emplace(va.begin(), va.end());
                mb.emplace(vb.begin(), vb.end());
            }
        },
        [&] { unique ? sa->merge(*sb) : ma->merge(*mb); },
        [&] { return (unique ? sa->size() : ma->size()) == expected(unique ? Op::MergeUnique : Op::Merge, n); },
        static_cast<double>(2 * n * 64));
}

// Sorted vectors of the records' keys and payloads, the output reserved.
void bm_std_filter(benchmark::State& state, bool intersect, std::size_t n) {
    const Keys& k = keys_for(n);
    std::vector<Value> va(k.first.size()), vb(k.second.size()), out;
    for (std::size_t i = 0; i < va.size(); ++i) va[i].key = k.first[i];
    for (std::size_t i = 0; i < vb.size(); ++i) vb[i].key = k.second[i];
    std::sort(va.begin(), va.end());
    std::sort(vb.begin(), vb.end());
    out.reserve(n);
    run(
        state, [&] { out.clear(); },
        [&] {
            if (intersect)
                std::set_intersection(va.begin(), va.end(), vb.begin(), vb.end(), std::back_inserter(out));
            else
                std::set_difference(va.begin(), va.end(), vb.begin(), vb.end(), std::back_inserter(out));
        },
        [&] { return out.size() == expected(intersect ? Op::Intersect : Op::Subtract, n); },
        static_cast<double>(3 * n * sizeof(Value)));
}

enum class Build { InsertEqual, Sequential, Parallel };

void bm_build(benchmark::State& state, Build how, std::size_t n, int threads) {
    const Keys& k = keys_for(n);
    std::vector<Record> records(n);
    for (std::size_t i = 0; i < n; ++i) records[i].key = k.first[i];
    std::vector<Record*> given(n);
    Tree t;
    std::optional<tbb::task_arena> arena;
    if (threads > 0) arena.emplace(threads);
    run(
        state,
        [&] {
            t.clear();
            for (std::size_t i = 0; i < n; ++i) given[i] = &records[i];
        },
        [&] {
            switch (how) {
            case Build::InsertEqual:
                for (Record& r : records) t.insert_equal(r);
                break;
            case Build::Sequential: t = avlpath::build<Tree>(std::execution::seq, given.begin(), given.end()); break;
            case Build::Parallel:
                arena->execute([&] { t = avlpath::build<Tree>(std::execution::par, given.begin(), given.end()); });
                break;
            }
        },
        [&] { return t.size() == n && t.check(); },
        static_cast<double>(n * (sizeof(Record) + (how == Build::InsertEqual ? 0 : sizeof(Record*)))));
}

void bm_clear(benchmark::State& state, std::size_t n, int threads) {
    Records& a = records_for(n).first;
    Tree t;
    std::optional<tbb::task_arena> arena;
    if (threads > 0) arena.emplace(threads);
    const auto nothing = [](Record*) noexcept {};
    run(
        state, [&] { t.assign_sorted(a.in_order.begin(), a.in_order.end()); },
        [&] {
            if (arena)
                arena->execute([&] { avlpath::clear_and_dispose(std::execution::par, t, nothing); });
            else
                t.clear_and_dispose(nothing);
        },
        [&] { return t.empty(); }, static_cast<double>(n * sizeof(Record)));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int all = tbb::this_task_arena::max_concurrency();
    std::vector<int> counts = {1, 2, 4, 8};
    counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int c) { return c >= all; }), counts.end());
    counts.push_back(all);
    const auto add = [](const std::string& title, std::function<void(benchmark::State&)> row, int iterations) {
        benchmark::RegisterBenchmark(title.c_str(), std::move(row))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    };
    for (const std::size_t n : {std::size_t{1000000}, std::size_t{10000000}}) {
        const std::string size = std::to_string(n);
        // A repetition at 1e7 is one round: its untimed rebuild costs more
        // than the operation.
        const int iterations = n > 1000000 ? 1 : 5;
        for (int o = 0; o < 4; ++o) {
            const Op op = static_cast<Op>(o);
            const std::string title = std::string("par/") + kOpNames[o] + "/" + size + "/";
            add(title + "seq", [=](benchmark::State& s) { bm_set(s, op, n, 0); }, iterations);
            for (const int c : counts)
                add(title + "threads:" + std::to_string(c), [=](benchmark::State& s) { bm_set(s, op, n, c); },
                    iterations);
            if (op == Op::Merge || op == Op::MergeUnique)
                add(title + (op == Op::Merge ? "std_multiset_merge" : "std_set_merge"),
                    [=](benchmark::State& s) { bm_std_merge(s, op == Op::MergeUnique, n); }, iterations);
            else
                add(title + (op == Op::Intersect ? "std_set_intersection" : "std_set_difference"),
                    [=](benchmark::State& s) { bm_std_filter(s, op == Op::Intersect, n); }, iterations);
        }
        const std::string title = "par/build/" + size + "/";
        add(title + "insert_equal", [=](benchmark::State& s) { bm_build(s, Build::InsertEqual, n, 0); }, iterations);
        add(title + "seq", [=](benchmark::State& s) { bm_build(s, Build::Sequential, n, 0); }, iterations);
        for (const int c : counts)
            add(title + "threads:" + std::to_string(c),
                [=](benchmark::State& s) { bm_build(s, Build::Parallel, n, c); }, iterations);
        const std::string cleared = "par/clear/" + size + "/";
        add(cleared + "seq", [=](benchmark::State& s) { bm_clear(s, n, 0); }, iterations);
        for (const int c : counts)
            add(cleared + "threads:" + std::to_string(c), [=](benchmark::State& s) { bm_clear(s, n, c); }, iterations);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
