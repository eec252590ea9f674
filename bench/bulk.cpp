// The bulk workloads: loads of ascending keys, the sorted build, and the set
// operations of two trees.  Only the operation is timed (manual time); the
// trees are made again between the timed parts.
//   load/ascending/N/P  N records in ascending key order, one at a time:
//                       avlpath_cxx_push_back, _appender (push_back through
//                       one back_appender), _hint_end (insert_equal(end(),
//                       r)) and _insert_equal; Boost.Intrusive's avl_multiset
//                       push_back, insert(end(), r) and insert(r)
//   build/N/P           a tree of N records given in order at once:
//                       avlpath_cxx_from_sorted (a std::vector<T*>), Boost's
//                       push_back loop over the same
//   merge/S/P           the second tree's records into the first: avlpath_cxx
//                       merge, Boost inserting them one by one, std::multiset
//                       merge (its nodes in the records' memory order, and
//                       _nodes_in_key_order)
//   intersect/S/P       the first tree keeps the records whose key the second
//   subtract/S/P        holds (lacks): avlpath_cxx intersect / subtract,
//                       Boost walking the first with find in the second and
//                       erase
// The shapes S: random_N_M, trees of N and M records of random keys in
// [0, 2N) (about 40% of either tree's keys are in the other), and
// apart_N_N, the second tree's keys all after the first's.  Records lie in
// memory in random key order, and std::multiset's nodes lie in one block in
// the same order (the node of a key where that key's record lies); every
// tree is made from its records in key order (avlpath by from_sorted, Boost
// by push_back, std::multiset with the hint at its end), so all start from
// the same shapes.  The _nodes_in_key_order row lays its nodes in key order.
#include <chrono>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "records.hpp"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times `timed` after `prepare` in each iteration; `check` runs on the first
// round's result.
void run(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& timed,
         const std::function<bool()>& check, std::size_t per_iteration) {
    bool checked = false;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        timed();
        state.SetIterationTime(seconds_since(start));
        if (!checked && !(checked = check())) {
            state.SkipWithError("the operation gave the wrong records");
            return;
        }
    }
    report_per_op(state, per_iteration);
}

// Records of the keys given, and pointers to them in key order.
template <class Record>
struct Sorted {
    std::vector<Record> records;
    std::vector<Record*> in_order;
    explicit Sorted(const std::vector<int>& keys) : records(records_with<Record>(keys)) {
        for (Record& r : records) in_order.push_back(&r);
        std::stable_sort(in_order.begin(), in_order.end(), [](const Record* a, const Record* b) { return a->key < b->key; });
    }
};

// ---- loads and builds -------------------------------------------------------

enum class Load { PushBack, Appender, HintEnd, Insert };

void bm_load_cxx(benchmark::State& state, Load how, std::size_t n) {
    std::vector<CxxRecord> records = records_with<CxxRecord>(keys_for(Order::Ascending, n).insert);
    CxxSet set;
    run(
        state, [&] { set.clear(); },
        [&] {
            if (how == Load::Appender) {
                auto back = set.back_appender();
                for (CxxRecord& r : records) back.push(r);
                return;
            }
            for (CxxRecord& r : records) {
                if (how == Load::PushBack)
                    set.push_back(r);
                else if (how == Load::HintEnd)
                    set.insert_equal(set.end(), r);
                else
                    set.insert_equal(r);
            }
        },
        [&] { return set.size() == n && set.check(); }, n);
}

void bm_build_cxx(benchmark::State& state, std::size_t n) {
    Sorted<CxxRecord> sorted(keys_for(Order::Random, n).insert);
    CxxSet set;
    run(
        state, [&] { set.clear(); }, [&] { set.assign_sorted(sorted.in_order.begin(), sorted.in_order.end()); },
        [&] { return set.size() == n && set.check(); }, n);
}

#ifdef AVLPATH_BENCH_BOOST
void bm_load_boost(benchmark::State& state, Load how, std::size_t n) {
    std::vector<BoostAvlRecord> records = records_with<BoostAvlRecord>(keys_for(Order::Ascending, n).insert);
    BoostAvlSet set;
    run(
        state, [&] { set.clear(); },
        [&] {
            for (BoostAvlRecord& r : records) {
                if (how == Load::PushBack)
                    set.push_back(r);
                else if (how == Load::HintEnd)
                    set.insert(set.end(), r);
                else
                    set.insert(r);
            }
        },
        [&] { return set.size() == n; }, n);
    set.clear();
}

void bm_build_boost(benchmark::State& state, std::size_t n) {
    Sorted<BoostAvlRecord> sorted(keys_for(Order::Random, n).insert);
    BoostAvlSet set;
    run(
        state, [&] { set.clear(); },
        [&] {
            for (BoostAvlRecord* r : sorted.in_order) set.push_back(*r);
        },
        [&] { return set.size() == n; }, n);
    set.clear();
}
#endif

// ---- set operations -----------------------------------------------------------

enum class SetOp { Merge, Intersect, Subtract };

struct Shape {
    std::size_t n, m;
    bool apart;
    std::string name() const {
        return std::string(apart ? "apart_" : "random_") + std::to_string(n) + "_" + std::to_string(m);
    }
};

// The keys of the two trees, and what each operation must leave in the
// first: its record count.
struct SetKeys {
    std::vector<int> first, second;
    std::size_t merged, kept, left;
};

const SetKeys& set_keys(const Shape& shape) {
    static std::map<std::string, SetKeys> cache;
    auto [slot, fresh] = cache.try_emplace(shape.name());
    SetKeys& k = slot->second;
    if (fresh) {
        std::mt19937_64 rng(0x6d657267ULL ^ shape.n ^ (shape.m << 20));
        const auto span = static_cast<std::uint64_t>(2 * shape.n);
        for (std::size_t i = 0; i < shape.n; ++i) k.first.push_back(static_cast<int>(rng() % span));
        for (std::size_t i = 0; i < shape.m; ++i)
            k.second.push_back(static_cast<int>(rng() % span + (shape.apart ? span : 0)));
        std::set<int> theirs(k.second.begin(), k.second.end());
        k.merged = shape.n + shape.m;
        k.kept = static_cast<std::size_t>(
            std::count_if(k.first.begin(), k.first.end(), [&](int key) { return theirs.count(key) != 0; }));
        k.left = shape.n - k.kept;
    }
    return k;
}

std::size_t expected_after(SetOp op, const SetKeys& k) {
    return op == SetOp::Merge ? k.merged : op == SetOp::Intersect ? k.kept : k.left;
}

void bm_set_cxx(benchmark::State& state, SetOp op, const Shape& shape) {
    const SetKeys& k = set_keys(shape);
    Sorted<CxxRecord> a(k.first), b(k.second);
    CxxSet first, second, rest;
    run(
        state,
        [&] {
            first.assign_sorted(a.in_order.begin(), a.in_order.end());
            second.assign_sorted(b.in_order.begin(), b.in_order.end());
        },
        [&] {
            if (op == SetOp::Merge)
                first.merge(std::move(second));
            else
                rest = op == SetOp::Intersect ? first.intersect(second) : first.subtract(second);
        },
        [&] { return first.size() == expected_after(op, k) && first.check() && rest.check(); }, shape.m);
}

#ifdef AVLPATH_BENCH_BOOST
void bm_set_boost(benchmark::State& state, SetOp op, const Shape& shape) {
    const SetKeys& k = set_keys(shape);
    Sorted<BoostAvlRecord> a(k.first), b(k.second);
    BoostAvlSet first, second;
    run(
        state,
        [&] {
            first.clear();
            second.clear();
            for (BoostAvlRecord* r : a.in_order) first.push_back(*r);
            for (BoostAvlRecord* r : b.in_order) second.push_back(*r);
        },
        [&] {
            if (op == SetOp::Merge) {
                while (BoostAvlRecord* r = second.unlink_leftmost_without_rebalance()) first.insert(*r);
                return;
            }
            const bool keep_found = op == SetOp::Intersect;
            for (auto it = first.begin(); it != first.end();) {
                if ((second.find(it->key) != second.end()) == keep_found)
                    ++it;
                else
                    it = first.erase(it);
            }
        },
        [&] { return first.size() == expected_after(op, k); }, shape.m);
    first.clear();
    second.clear();
}
#endif

// Places the nodes of the std::multiset rows in one block, one 64-byte
// slot each, as the intrusive rows' records lie in one vector: the k-th
// node allocated goes to slot slots[k].  Nothing is freed until the next
// round starts again at the first slot; both trees of a row share one
// block, so their allocators compare equal, as merge requires.
struct NodeBlock {
    std::vector<unsigned char> bytes;
    std::vector<std::size_t> slots;
    std::size_t next = 0;
};

template <class T>
struct BlockAllocator {
    using value_type = T;
    NodeBlock* block;
    explicit BlockAllocator(NodeBlock* b) noexcept : block(b) {}
    template <class U>
    BlockAllocator(const BlockAllocator<U>& other) noexcept : block(other.block) {}
    T* allocate(std::size_t n) {
        if (n * sizeof(T) > kRecordSize || block->next == block->slots.size()) throw std::bad_alloc();
        return reinterpret_cast<T*>(block->bytes.data() + block->slots[block->next++] * kRecordSize);
    }
    void deallocate(T*, std::size_t) noexcept {}
    template <class U>
    bool operator==(const BlockAllocator<U>& other) const noexcept { return block == other.block; }
    template <class U>
    bool operator!=(const BlockAllocator<U>& other) const noexcept { return block != other.block; }
};

// Both trees are built in key order with the hint at their end, so they
// have the intrusive trees' shapes.  Their nodes lie where the intrusive
// rows' records of the same keys lie, in random key order, or (in_key_order)
// in key order.
void bm_merge_std(benchmark::State& state, const Shape& shape, bool in_key_order) {
    const SetKeys& k = set_keys(shape);
    Sorted<StdValue> a(k.first), b(k.second);
    NodeBlock block;
    block.bytes.resize((a.records.size() + b.records.size()) * kRecordSize);
    for (const Sorted<StdValue>* tree : {&a, &b}) {
        const std::size_t offset = tree == &a ? 0 : a.records.size();
        for (const StdValue* v : tree->in_order)
            block.slots.push_back(offset + (in_key_order ? block.slots.size() - offset
                                                         : static_cast<std::size_t>(v - tree->records.data())));
    }
    using Set = std::multiset<StdValue, StdLess, BlockAllocator<StdValue>>;
    std::optional<Set> first, second;
    run(
        state,
        [&] {
            first.reset();
            second.reset();
            block.next = 0;
            first.emplace(StdLess{}, BlockAllocator<StdValue>(&block));
            second.emplace(StdLess{}, BlockAllocator<StdValue>(&block));
            for (const StdValue* v : a.in_order) first->insert(first->end(), *v);
            for (const StdValue* v : b.in_order) second->insert(second->end(), *v);
        },
        [&] { first->merge(*second); }, [&] { return first->size() == k.merged && second->empty(); }, shape.m);
}

}  // namespace

void register_bulk_rows() {
    const auto min = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    auto add = [&](const std::string& title, std::function<void(benchmark::State&)> row) {
        return benchmark::RegisterBenchmark(title.c_str(), std::move(row))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", min);
    };
    const std::pair<const char*, Load> loads[] = {
        {"push_back", Load::PushBack}, {"hint_end", Load::HintEnd}, {"insert", Load::Insert}};
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
        const std::string size = std::to_string(n);
        for (const auto& [name, how] : loads) {
            const Load load = how;
            add("load/ascending/" + size + "/avlpath_cxx_" + (load == Load::Insert ? "insert_equal" : name),
                [load, n](benchmark::State& s) { bm_load_cxx(s, load, n); });
#ifdef AVLPATH_BENCH_BOOST
            add("load/ascending/" + size + "/boost_avl_" + name,
                [load, n](benchmark::State& s) { bm_load_boost(s, load, n); });
#endif
        }
        add("load/ascending/" + size + "/avlpath_cxx_appender",
            [n](benchmark::State& s) { bm_load_cxx(s, Load::Appender, n); });
        add("build/" + size + "/avlpath_cxx_from_sorted", [n](benchmark::State& s) { bm_build_cxx(s, n); });
#ifdef AVLPATH_BENCH_BOOST
        add("build/" + size + "/boost_avl_push_back", [n](benchmark::State& s) { bm_build_boost(s, n); });
#endif
    }
    const Shape shapes[] = {{1000000, 1000000, false}, {1000000, 1000, false}, {1000000, 1000000, true},
                            {100000, 100000, false}};
    const std::pair<const char*, SetOp> ops[] = {
        {"merge", SetOp::Merge}, {"intersect", SetOp::Intersect}, {"subtract", SetOp::Subtract}};
    for (const auto& [op_name, op_value] : ops) {
        const SetOp op = op_value;
        for (const Shape& shape : shapes) {
            if (op != SetOp::Merge && shape.apart) continue;
            const std::string title = std::string(op_name) + "/" + shape.name() + "/";
            // The timed part can be microseconds while the untimed rebuild of
            // both trees takes milliseconds: a fixed count of iterations keeps
            // such a row from running for minutes to reach the minimum time.
            const int iterations = shape.n >= 1000000 ? 5 : 20;
            add(title + "avlpath_cxx", [op, shape](benchmark::State& s) { bm_set_cxx(s, op, shape); })
                ->Iterations(iterations);
#ifdef AVLPATH_BENCH_BOOST
            add(title + (op == SetOp::Merge ? "boost_avl_insert_each" : "boost_avl_find_erase"),
                [op, shape](benchmark::State& s) { bm_set_boost(s, op, shape); })
                ->Iterations(iterations);
#endif
            if (op == SetOp::Merge) {
                add(title + "std_multiset_merge", [shape](benchmark::State& s) { bm_merge_std(s, shape, false); })
                    ->Iterations(iterations);
                add(title + "std_multiset_merge_nodes_in_key_order",
                    [shape](benchmark::State& s) { bm_merge_std(s, shape, true); })
                    ->Iterations(iterations);
            }
        }
    }
}

}  // namespace bench
