// The ends rows: the queue patterns, each contender's round timed in turn
// within one iteration (the order rotating), so that all see the same
// machine.  The row's time is the C++ tree's round; the counters give each
// contender's time an operation (ns) and ratio, the C++ tree over the faster
// Boost.Intrusive multiset.
//   timer     n records held: take the smallest out, put it back with its
//             key plus a random delay in 1..4n (equal keys occur);
//   window    n records held: take the first out, push it back with the
//             next key;
//   push_back n records pushed after the last, one at a time, into an
//             empty tree;
//   drain     n records taken from the front until none is left;
//   cancel    n records held, with unique keys or 16 distinct keys: a
//             random record taken out by itself, half of them a round (put
//             back untimed).
// The C functions run where they have the operation (AVL_GetMin,
// AVL_Insert).  begin and front: the C++ tree's first record, through
// begin() and through front().
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "records.hpp"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

using CxxTiesSet = avlpath::tree<CxxRecord, &CxxRecord::link, CxxKey, avlpath::ties_by_address<>>;

// The C++ tree, plain or ordered by address among equal keys.
template <class Set>
struct Cxx {
    std::vector<CxxRecord> records;
    Set set;
    explicit Cxx(std::size_t n) : records(n) {}
    ~Cxx() { set.clear(); }
    int& key(std::size_t i) { return records[i].key; }
    void insert(std::size_t i) { set.insert_equal(records[i]); }
    void push_back(std::size_t i) { set.push_back(records[i]); }
    std::size_t pop_front() { return static_cast<std::size_t>(set.pop_front() - records.data()); }
    void cancel(std::size_t i) {
        if constexpr (std::is_same_v<Set, CxxTiesSet>)
            set.unlink(records[i]);
        else
            set.erase(set.iterator_to(records[i]));
    }
    void clear() { set.clear(); }
};

#ifdef AVLPATH_BENCH_BOOST
template <class Set, class Record>
struct Boost {
    std::vector<Record> records;
    Set set;
    explicit Boost(std::size_t n) : records(n) {}
    ~Boost() { set.clear(); }
    int& key(std::size_t i) { return records[i].key; }
    void insert(std::size_t i) { set.insert(records[i]); }
    void push_back(std::size_t i) { set.push_back(records[i]); }
    std::size_t pop_front() {
        const auto first = set.begin();
        const std::size_t i = static_cast<std::size_t>(&*first - records.data());
        set.erase(first);
        return i;
    }
    void cancel(std::size_t i) { set.erase(set.iterator_to(records[i])); }
    void clear() { set.clear(); }
};
#endif

// std::multiset of values that carry their record's index; each node is
// allocated on insertion and freed on removal.
struct Std {
    struct Value {
        int key;
        std::uint32_t index;
        unsigned char payload[32 - sizeof(int) - sizeof(std::uint32_t)];
    };
    struct Less {
        bool operator()(const Value& a, const Value& b) const { return a.key < b.key; }
    };
    using Set = std::multiset<Value, Less>;
    std::vector<int> keys;
    std::vector<Set::iterator> at;
    Set set;
    explicit Std(std::size_t n) : keys(n), at(n) {}
    int& key(std::size_t i) { return keys[i]; }
    Value value(std::size_t i) const { return Value{keys[i], static_cast<std::uint32_t>(i), {}}; }
    void insert(std::size_t i) { at[i] = set.insert(value(i)); }
    void push_back(std::size_t i) { at[i] = set.emplace_hint(set.end(), value(i)); }
    std::size_t pop_front() {
        const std::size_t i = set.begin()->index;
        set.erase(set.begin());
        return i;
    }
    void cancel(std::size_t i) { set.erase(at[i]); }
    void clear() { set.clear(); }
};

// The C functions, with the bench's comparator.
struct C {
    std::vector<AvlRecord> records;
    AVL_Handle* tree;
    explicit C(std::size_t n) : records(n) {
        tree = AVL_Konstruktor(static_cast<std::uint16_t>(offsetof(AvlRecord, link)), &g_link_given,
                               static_cast<std::uint16_t>(offsetof(AvlRecord, key)), compare_int, abort_on_error);
        if (tree == nullptr) std::abort();
    }
    C(const C&) = delete;
    C& operator=(const C&) = delete;
    ~C() {
        AVL_GetTree(tree);
        AVL_Destruktor(tree);
    }
    int& key(std::size_t i) { return records[i].key; }
    void insert(std::size_t i) {
        records[i].link = AVL_LinkRecord{};
        AVL_Insert(tree, &records[i].key, &records[i]);
    }
    void push_back(std::size_t i) { insert(i); }
    std::size_t pop_front() { return static_cast<std::size_t>(static_cast<AvlRecord*>(AVL_GetMin(tree)) - records.data()); }
    void clear() { AVL_GetTree(tree); }
};

enum class Pattern { Timer, Window, PushBack, Drain, CancelUnique, Cancel16 };

// The random draws every contender sees alike: delays in 1..4n, start keys,
// and cancel orders, cycling through independent shuffles so that a small
// tree's branches are not learnt.
struct Draws {
    std::vector<int> delay, start;
    std::vector<std::vector<std::uint32_t>> cancel;
    explicit Draws(std::size_t n) {
        std::mt19937_64 rng(0x656e6473ULL ^ n);
        const std::size_t span = std::max<std::size_t>(n, kSpan);
        delay.resize(span);
        for (int& d : delay) d = 1 + static_cast<int>(rng() % (4 * n));
        start.resize(n);
        for (int& k : start) k = static_cast<int>(rng() % (4 * n));
        std::vector<std::uint32_t> all(n);
        for (std::size_t i = 0; i < n; ++i) all[i] = static_cast<std::uint32_t>(i);
        for (std::size_t r = 0; r < std::max<std::size_t>(1, kSpan / n); ++r) {
            std::shuffle(all.begin(), all.end(), rng);
            cancel.emplace_back(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cancelled(n)));
        }
    }
    static std::size_t cancelled(std::size_t n) { return std::min<std::size_t>(n / 2, 32768); }
};

// One contender of a row: its records, in the state the pattern holds
// between rounds.
template <class X>
struct Runner {
    Pattern pattern;
    std::size_t n;
    const Draws& draws;
    X x;
    std::size_t cursor = 0, round = 0;
    int next_key = 0;

    Runner(Pattern p, std::size_t count, const Draws& d) : pattern(p), n(count), draws(d), x(count) {
        switch (pattern) {
            case Pattern::Timer:
                for (std::size_t i = 0; i < n; ++i) x.key(i) = draws.start[i], x.insert(i);
                break;
            case Pattern::Window:
                for (std::size_t i = 0; i < n; ++i) x.key(i) = next_key++, x.push_back(i);
                break;
            case Pattern::CancelUnique:
            case Pattern::Cancel16:
                for (std::size_t i = 0; i < n; ++i) {
                    x.key(i) = pattern == Pattern::Cancel16 ? static_cast<int>(draws.start[i] % 16) : draws.start[i];
                    x.insert(i);
                }
                break;
            default:
                for (std::size_t i = 0; i < n; ++i) x.key(i) = static_cast<int>(i);
        }
    }
    // Operations a round.
    std::size_t ops() const {
        switch (pattern) {
            case Pattern::Timer:
            case Pattern::Window:
                return std::min<std::size_t>(n, 1u << 16);
            case Pattern::CancelUnique:
            case Pattern::Cancel16:
                return Draws::cancelled(n);
            default:
                return n;
        }
    }
    // One round, timed: what is done to prepare or undo it is not.
    double seconds() {
        const std::size_t m = ops();
        Clock::time_point start;
        double s = 0;
        switch (pattern) {
            case Pattern::Timer:
                start = Clock::now();
                for (std::size_t k = 0; k < m; ++k) {
                    const std::size_t i = x.pop_front();
                    x.key(i) += draws.delay[cursor];
                    if (++cursor == draws.delay.size()) cursor = 0;
                    x.insert(i);
                }
                return std::chrono::duration<double>(Clock::now() - start).count();
            case Pattern::Window:
                start = Clock::now();
                for (std::size_t k = 0; k < m; ++k) {
                    const std::size_t i = x.pop_front();
                    x.key(i) = next_key++;
                    x.push_back(i);
                }
                return std::chrono::duration<double>(Clock::now() - start).count();
            case Pattern::PushBack:
                start = Clock::now();
                for (std::size_t i = 0; i < m; ++i) x.push_back(i);
                s = std::chrono::duration<double>(Clock::now() - start).count();
                x.clear();
                return s;
            case Pattern::Drain:
                for (std::size_t i = 0; i < m; ++i) x.push_back(i);
                start = Clock::now();
                for (std::size_t i = 0; i < m; ++i) benchmark::DoNotOptimize(x.pop_front());
                return std::chrono::duration<double>(Clock::now() - start).count();
            default: {
                const std::vector<std::uint32_t>& order = draws.cancel[round];
                if (++round == draws.cancel.size()) round = 0;
                if constexpr (!std::is_same_v<X, C>) {
                    start = Clock::now();
                    for (const std::uint32_t i : order) x.cancel(i);
                    s = std::chrono::duration<double>(Clock::now() - start).count();
                    for (const std::uint32_t i : order) x.insert(i);
                }
                return s;
            }
        }
    }
};

struct Entrant {
    const char* name;
    std::function<double()> round;
};

void bm_ends(benchmark::State& state, Pattern pattern, std::size_t n) {
    const Draws draws(n);
    const bool cancel = pattern == Pattern::CancelUnique || pattern == Pattern::Cancel16;
    std::vector<std::unique_ptr<void, void (*)(void*)>> keep;
    std::vector<Entrant> entrants;
    std::size_t ops = 0;
    const auto enter = [&](const char* name, auto* runner) {
        using R = std::remove_pointer_t<decltype(runner)>;
        keep.emplace_back(runner, [](void* p) { delete static_cast<R*>(p); });
        ops = runner->ops();
        entrants.push_back({name, [runner] { return runner->seconds(); }});
    };
    // The C++ tree first: the row's time.  Cancelling among 16 keys walks
    // their runs without ties_by_address, so only that tree runs there.
    if (pattern == Pattern::Cancel16)
        enter("cxx_ns", new Runner<Cxx<CxxTiesSet>>(pattern, n, draws));
    else
        enter("cxx_ns", new Runner<Cxx<CxxSet>>(pattern, n, draws));
    if (pattern == Pattern::CancelUnique) enter("cxx_ties_ns", new Runner<Cxx<CxxTiesSet>>(pattern, n, draws));
#ifdef AVLPATH_BENCH_BOOST
    enter("boost_avl_ns", new Runner<Boost<BoostAvlSet, BoostAvlRecord>>(pattern, n, draws));
    enter("boost_rb_ns", new Runner<Boost<BoostRbSet, BoostRbRecord>>(pattern, n, draws));
#endif
    enter("std_ns", new Runner<Std>(pattern, n, draws));
    if (!cancel) enter("c_ns", new Runner<C>(pattern, n, draws));

    std::vector<double> total(entrants.size(), 0.0);
    std::size_t first = 0;
    for (auto _ : state) {
        double ours = 0;
        for (std::size_t k = 0; k < entrants.size(); ++k) {
            const std::size_t e = (first + k) % entrants.size();
            const double s = entrants[e].round();
            total[e] += s;
            if (e == 0) ours = s;
        }
        first = (first + 1) % entrants.size();
        state.SetIterationTime(ours);
    }
    const double all = static_cast<double>(state.iterations()) * static_cast<double>(ops);
    double boost = 0;
    for (std::size_t e = 0; e < entrants.size(); ++e) {
        state.counters[entrants[e].name] = total[e] * 1e9 / all;
        const std::string name = entrants[e].name;
        if (name.rfind("boost", 0) == 0 && (boost == 0 || total[e] < boost)) boost = total[e];
    }
    if (boost > 0) state.counters["ratio"] = total[0] / boost;
}

// The first record through begin() or front(), 64 reads an iteration.
template <bool Front>
void bm_first(benchmark::State& state, std::size_t n) {
    std::vector<CxxRecord> records(n);
    CxxSet set;
    const Keys& keys = keys_for(Order::Random, n);
    for (std::size_t i = 0; i < n; ++i) records[i].key = keys.insert[i], set.insert_equal(records[i]);
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k) {
            CxxSet* t = &set;
            benchmark::DoNotOptimize(t);
            if constexpr (Front)
                benchmark::DoNotOptimize(&t->front());
            else
                benchmark::DoNotOptimize(&*t->begin());
        }
    }
    report_per_op(state, 64);
    set.clear();
}

}  // namespace

void register_ends_rows() {
    const struct {
        const char* name;
        Pattern pattern;
    } patterns[] = {
        {"timer", Pattern::Timer},         {"window", Pattern::Window},
        {"push_back", Pattern::PushBack},  {"drain", Pattern::Drain},
        {"cancel_unique", Pattern::CancelUnique}, {"cancel_16keys", Pattern::Cancel16},
    };
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
        for (const auto& p : patterns) {
            const std::string name = std::string("ends/") + p.name + "/" + std::to_string(n);
            const Pattern pattern = p.pattern;
            benchmark::RegisterBenchmark(name.c_str(), [pattern, n](benchmark::State& state) { bm_ends(state, pattern, n); })
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime()
                ->MinTime(0.3);
        }
        for (const bool front : {false, true}) {
            const std::string name = std::string("ends/") + (front ? "front/" : "begin/") + std::to_string(n);
            const auto row = front ? bm_first<true> : bm_first<false>;
            benchmark::RegisterBenchmark(name.c_str(), [row, n](benchmark::State& state) { row(state, n); });
        }
    }
}

}  // namespace bench
