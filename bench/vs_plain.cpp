// The vs_plain rows: insertion and removal by key on the C++ tree keeping
// subtree_size, paired with the same on the plain tree.  Each iteration
// times one round of n random operations on each tree, in turns (the plain
// tree first, then the sized one first), so that both see the same
// neighbours; the row's time is the sized tree's round, and the counters
// give sized_ns and plain_ns, each one's time an operation, and ratio,
// sized over plain.  A file of their own: in bench.cpp the two trees'
// extra instantiations moved GCC's inlining of the plain tree's erase in
// the other rows (commit 7b5605a).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records.hpp"

namespace bench {
namespace {

template <class Set, class Record>
struct Round {
    const Keys& keys;
    std::vector<Record> records;
    Set set;

    explicit Round(const Keys& k) : keys(k), records(records_with<Record>(k.insert)) {}
    ~Round() { set.clear(); }

    // One timed round: n insertions, or n removals of a tree filled first.
    template <bool Erase>
    double seconds(std::size_t round, bool& done) {
        if constexpr (Erase) {
            for (const std::uint32_t i : keys.rounds[round]) set.insert_equal(records[i]);
        }
        const auto start = std::chrono::steady_clock::now();
        if constexpr (Erase) {
            for (const int key : keys.erase[round]) done &= set.erase(key) == 1;
        } else {
            for (const std::uint32_t i : keys.rounds[round]) set.insert_equal(records[i]);
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        set.clear();
        return s;
    }
};

template <bool Erase>
void bm_vs_plain(benchmark::State& state, std::size_t n) {
    const Keys& keys = keys_for(Order::Random, n);
    Round<CxxSet, CxxRecord> plain(keys);
    Round<CxxSizedSet, CxxSizedRecord> sized(keys);
    double plain_s = 0, sized_s = 0;
    bool done = true, plain_first = true;
    std::size_t round = 0;
    for (auto _ : state) {
        if (plain_first) plain_s += plain.template seconds<Erase>(round, done);
        const double s = sized.template seconds<Erase>(round, done);
        if (!plain_first) plain_s += plain.template seconds<Erase>(round, done);
        plain_first = !plain_first;
        sized_s += s;
        state.SetIterationTime(s);
        if (++round == keys.rounds.size()) round = 0;
    }
    if (!done) state.SkipWithError("a present key could not be removed");
    const double ops = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["sized_ns"] = sized_s * 1e9 / ops;
    state.counters["plain_ns"] = plain_s * 1e9 / ops;
    state.counters["ratio"] = sized_s / plain_s;
}

}  // namespace

void register_vs_plain_rows() {
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
        for (const bool erase : {false, true}) {
            const std::string name = "vs_plain/random/" + std::to_string(n) + (erase ? "/erase" : "/insert");
            const auto row = erase ? bm_vs_plain<true> : bm_vs_plain<false>;
            benchmark::RegisterBenchmark(name.c_str(), [row, n](benchmark::State& state) { row(state, n); })
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime()
                // Rounds at 1e6 are long: enough of them for a median.
                ->MinTime(n < 1000000 ? 1.0 : 4.0);
        }
    }
}

}  // namespace bench
