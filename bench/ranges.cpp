// The range workloads: a tree of n records (keys 0..n-1 inserted in random
// order) loses a key range and gets it back, each container in the cheapest
// way it offers.  Only the operation itself is timed (manual time); putting
// the tree back runs between the timed parts.
//   cut_middle    the middle half out as a separate tree (avlpath:
//                 AVL_GetBetweenEqualEqual; peers move the records one by one)
//   split_median  the lower half out (AVL_GetLess)
//   join_halves   the upper half joined back on (AVL_ConcatLess)
//   del_middle    the middle half destroyed, a counting callback per record
//                 (AVL_DelBetweenEqualEqual; std erase(first, last);
//                 Boost erase_and_dispose)
//   del_tree      every record destroyed (AVL_DelTree; std clear; Boost
//                 clear_and_dispose)
// avlpath_cxx runs the same workloads through the C++ interface (cut, join_*,
// erase_and_dispose, clear_and_dispose); its destroyed records are inserted
// again one by one.
#include <chrono>
#include <functional>
#include <string>

#include "records.hpp"

namespace bench {

namespace {

// Picks the operation a row measures. Each peer class turns a value into a Round in its own
// round(), and work_name turns it into part of the row's title, so a new value needs a case in all
// of these places.
enum class Work { CutMiddle, SplitMedian, JoinHalves, DelMiddle, DelTree };

// Derived from n by bounds_for and used by every peer, so that all containers lose the same keys.
// Both lo and hi are inclusive, while median is the first key of the upper half.
struct Bounds {
    int lo, hi, median;  // the middle half is lo..hi
    std::size_t middle;  // records in it
};

// Relies on the keys being exactly 0..n-1, so that key arithmetic gives record counts. For n =
// 1000, lo = 250, hi = 250 + 500 - 1 = 749, median = 500 and middle = 500. For n = 1, hi is -1 and
// middle is 0. n must fit in an int.
Bounds bounds_for(std::size_t n) {
    const int lo = static_cast<int>(n / 4), hi = lo + static_cast<int>(n / 2) - 1;
    return {lo, hi, static_cast<int>(n / 2), static_cast<std::size_t>(hi - lo + 1)};
}

// The timed step, with the untimed ones around it; checks what the first
// round moved or destroyed.
struct Round {
    // Run in the order prepare, timed, check, restore. After restore the container must hold all n
    // keys again, because the next iteration starts from there. The lambdas hold a pointer to the
    // peer that made them, so the peer must outlive the Round and stay where it is.
    std::function<void()> prepare, timed, restore;
    std::function<bool()> check;
};

// Drives one row. Only the span between the two clock readings is reported, so prepare and restore
// may be as slow as they like without touching the result, though they still lengthen the run.
void run(benchmark::State& state, const Round& round) {
    bool checked = false;
    for (auto _ : state) {
        round.prepare();
        const auto start = std::chrono::steady_clock::now();
        round.timed();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        // check has to come before restore, since it looks at the detached piece or the number of
        // destroyed records, which restore takes back. Once it has passed it is not called again.
        // On failure the loop is left without restoring, and the peer is then destroyed in
        // whatever state the operation left it.
        if (!checked && !(checked = round.check())) {
            state.SkipWithError("the operation did not move or destroy the expected records");
            break;
        }
        round.restore();
    }
}

// Shared by the C callback and by the disposers of the C++ and Boost peers. It outlives a row, so
// the deletion workloads that count with it set it to 0 in prepare; otherwise the previous row's
// total would spoil the check.
std::size_t g_destroyed = 0;
// Counts and leaves the record alone: the records are elements of a vector, and restore links the
// same objects into the tree again.
void AVL_CALL count_kill(void*, void*) { ++g_destroyed; }
AVL_VirtualTable g_counting = {AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, count_kill};

// ---- avlpath -------------------------------------------------------------------

class AvlRanges {
public:
    // Each key is used as an index into by_key_, so the keys must be a permutation of 0..n-1: a
    // larger key would write past the end, and a missing one would leave a null pointer for relink
    // to follow. records_ is never resized, which keeps the pointers in by_key_ and in the tree
    // valid.
    explicit AvlRanges(std::size_t n) : records_(n), by_key_(n) {
        const std::vector<int>& keys = keys_for(Order::Random, n).insert;
        tree_ = AVL_Konstruktor(static_cast<std::uint16_t>(offsetof(AvlRecord, link)), &g_counting,
                                static_cast<std::uint16_t>(offsetof(AvlRecord, key)), compare_int, abort_on_error);
        // Taken while tree_ is still empty. This second handle exists for count(), which needs a
        // handle to hang a detached piece on.
        other_ = AVL_Copy(tree_);
        if (tree_ == nullptr || other_ == nullptr) std::abort();
        for (std::size_t i = 0; i < n; ++i) {
            records_[i].key = keys[i];
            by_key_[static_cast<std::size_t>(keys[i])] = &records_[i];
            AVL_Insert(tree_, &records_[i].key, &records_[i]);
        }
    }
    // The body runs before the members are destroyed, so the records still exist while both
    // handles are released. count() leaves other_ with a null Root, so the two handles do not
    // share records here.
    ~AvlRanges() {
        AVL_Destruktor(other_);
        AVL_Destruktor(tree_);
    }

    // Bounds are captured by value because the caller passes a temporary. The C functions take
    // keys by address, hence the local copies of lo, hi and median inside the lambdas.
    Round round(Work work, const Bounds& b) {
        switch (work) {
            case Work::CutMiddle:
                return {[] {}, [this, b] { piece_ = take_middle(b); },
                        [this, b] {
                            // After the cut the tree has a gap: for n = 1000 it holds 0..249 and
                            // 750..999. A join needs all keys of one side below those of the
                            // other, so the upper part is cut off first, then 250..749 and finally
                            // 750..999 are joined on at the end.
                            int hi = b.hi;
                            void* above = AVL_GetGreater(tree_, &hi);
                            AVL_ConcatLess(tree_, piece_);
                            AVL_ConcatLess(tree_, above);
                        },
                        [this, b] { return count(piece_) == b.middle; }};
            // The piece holds keys 0..median-1, so its expected count equals median itself. It
            // lies wholly below what stays in the tree, so a single join puts it back.
            case Work::SplitMedian:
                return {[] {}, [this, b] { piece_ = take_below(b.median); },
                        [this] { AVL_ConcatGreater(tree_, piece_); },
                        [this, b] { return count(piece_) == static_cast<std::size_t>(b.median); }};
            // The roles are swapped here: the cut is the untimed preparation and the join is what
            // gets timed. Since the join already makes the tree whole, restore is empty, and check
            // can test the full count and the balance of tree_ directly.
            case Work::JoinHalves:
                return {[this, b] {
                            int median = b.median;
                            piece_ = AVL_GetEqualGreater(tree_, &median);
                        },
                        [this] { AVL_ConcatLess(tree_, piece_); }, [] {},
                        [this] { return AVL_CountNode(tree_) == records_.size() && AVL_CheckBalance(tree_) == 1; }};
            case Work::DelMiddle:
                return {[] { g_destroyed = 0; },
                        [this, b] {
                            int lo = b.lo, hi = b.hi;
                            AVL_DelBetweenEqualEqual(tree_, &lo, &hi, nullptr);
                        },
                        [this, b] {
                            // Closes the gap in the same order as for cut_middle, except that the
                            // middle is first rebuilt from by_key_. The slice starting at b.lo
                            // with b.middle entries is exactly the keys lo..hi, because a record's
                            // index there is its key.
                            int hi = b.hi;
                            void* above = AVL_GetGreater(tree_, &hi);
                            AVL_ConcatLess(tree_, relink(by_key_.data() + b.lo, b.middle));
                            AVL_ConcatLess(tree_, above);
                        },
                        [b] { return g_destroyed == b.middle; }};
            case Work::DelTree:
                // With every record gone, restore can set Root directly to a newly linked tree of
                // all records; no insert or join is needed.
                return {[] { g_destroyed = 0; }, [this] { AVL_DelTree(tree_, nullptr); },
                        [this] { tree_->Root = relink(by_key_.data(), by_key_.size()); },
                        [this] { return g_destroyed == records_.size(); }};
        }
        std::abort();
    }

private:
    void* take_middle(const Bounds& b) {
        int lo = b.lo, hi = b.hi;
        return AVL_GetBetweenEqualEqual(tree_, &lo, &hi);
    }
    void* take_below(int key) { return AVL_GetLess(tree_, &key); }
    // A detached piece is a bare root pointer, so it is lent to other_ for the count. Root must go
    // back to null afterwards: the same records are about to be joined to tree_, and two handles
    // must not hold them at once.
    std::size_t count(void* root) {
        other_->Root = root;
        const std::size_t counted = AVL_CountNode(other_);
        other_->Root = nullptr;
        return counted;
    }
    // Links records sorted by key into a perfectly balanced tree: putting
    // destroyed records back costs no more than it must.
    static void* relink(AvlRecord** sorted, std::size_t count) {
        int height = 0;
        return link(sorted, count, height);
    }
    // Builds the tree bottom up in one pass, each call handing its height back through the
    // reference so that the parent can set Balance as right height minus left height. Old link
    // contents do not matter, as Left, Right and Balance are all overwritten. The recursion is as
    // deep as the tree, 20 levels for 1000000 records.
    static AvlRecord* link(AvlRecord** sorted, std::size_t count, int& height) {
        if (count == 0) {
            height = 0;
            return nullptr;
        }
        // The left side gets count / 2 records, at most one more than the right, so Balance comes
        // out as 0 or -1. For count = 4, mid is 2: two records on the left give height 2, one on
        // the right gives height 1, Balance is -1 and the height is 3.
        const std::size_t mid = count / 2;
        int hl = 0, hr = 0;
        AvlRecord* root = sorted[mid];
        root->link.Left = link(sorted, mid, hl);
        root->link.Right = link(sorted + mid + 1, count - mid - 1, hr);
        root->link.Balance = static_cast<std::int16_t>(hr - hl);
        height = 1 + std::max(hl, hr);
        return root;
    }

    std::vector<AvlRecord> records_;
    std::vector<AvlRecord*> by_key_;
    AVL_Handle* tree_ = nullptr;
    AVL_Handle* other_ = nullptr;
    // Root of the part currently cut off. It is meaningful only between the cut and the join that
    // takes it back; after that it is stale until the next round overwrites it.
    void* piece_ = nullptr;
};

// ---- avlpath's C++ interface ------------------------------------------------------

class CxxRanges {
public:
    explicit CxxRanges(std::size_t n) : records_(n), by_key_(n) {
        const std::vector<int>& keys = keys_for(Order::Random, n).insert;
        for (std::size_t i = 0; i < n; ++i) {
            records_[i].key = keys[i];
            by_key_[static_cast<std::size_t>(keys[i])] = &records_[i];
            set_.insert_equal(records_[i]);
        }
    }

    Round round(Work work, const Bounds& b) {
        // Captures nothing and does not touch the record, so the same object can be inserted again
        // by restore.
        const auto disposer = [](CxxRecord*) { ++g_destroyed; };
        switch (work) {
            case Work::CutMiddle:
                return {[] {}, [this, b] { other_ = set_.cut(avlpath::between(b.lo, b.hi)); },
                        [this, b] {
                            // As in the C variant, the part above the gap must come off before the
                            // middle can be appended, or join_after would be given keys that do
                            // not all lie after those in set_.
                            CxxSet above = set_.cut(avlpath::greater(b.hi));
                            set_.join_after(std::move(other_));
                            set_.join_after(std::move(above));
                        },
                        [this, b] { return other_.size() == b.middle; }};
            case Work::SplitMedian:
                return {[] {}, [this, b] { other_ = set_.cut(avlpath::less(b.median)); },
                        [this] { set_.join_before(std::move(other_)); },
                        [this, b] { return other_.size() == static_cast<std::size_t>(b.median); }};
            case Work::JoinHalves:
                return {[this, b] { other_ = set_.cut(avlpath::greater_equal(b.median)); },
                        [this] { set_.join_after(std::move(other_)); }, [] {},
                        [this] { return set_.size() == records_.size() && set_.check(); }};
            case Work::DelMiddle:
                return {[] { g_destroyed = 0; },
                        [this, b, disposer] { set_.erase_and_dispose(avlpath::between(b.lo, b.hi), disposer); },
                        [this, b] {
                            // Walks the keys lo..hi and finds each record by index, so every
                            // destroyed record goes back once. This costs a search per record, but
                            // outside the timed part.
                            for (int k = b.lo; k <= b.hi; ++k) set_.insert_equal(*by_key_[static_cast<std::size_t>(k)]);
                        },
                        [b] { return g_destroyed == b.middle; }};
            case Work::DelTree:
                return {[] { g_destroyed = 0; }, [this, disposer] { set_.clear_and_dispose(disposer); },
                        [this] {
                            for (CxxRecord* r : by_key_) set_.insert_equal(*r);
                        },
                        [this] { return g_destroyed == records_.size(); }};
        }
        std::abort();
    }

private:
    std::vector<CxxRecord> records_;
    std::vector<CxxRecord*> by_key_;
    // Declared after records_, so both sets are destroyed before the records they link to.
    CxxSet set_, other_;
};

// ---- std::multiset ---------------------------------------------------------------

class StdRanges {
    using Set = std::multiset<StdValue, StdLess>;

public:
    // The set owns its values in nodes, so there is no record array or key index here; n_ is kept
    // because the checks need the full size.
    explicit StdRanges(std::size_t n) : n_(n) {
        for (const int k : keys_for(Order::Random, n).insert) set_.insert(StdValue{k, {}});
    }

    Round round(Work work, const Bounds& b) {
        switch (work) {
            case Work::CutMiddle:
                // The two bound searches are inside the timed step, as finding the range is part
                // of the operation. Restoring with merge relinks the nodes into set_ without
                // copying values and leaves other_ empty for the next round.
                return {[] {}, [this, b] { splice(set_, set_.lower_bound(b.lo), set_.upper_bound(b.hi), other_); },
                        [this] { set_.merge(other_); }, [this, b] { return other_.size() == b.middle; }};
            case Work::SplitMedian:
                return {[] {}, [this, b] { splice(set_, set_.begin(), set_.lower_bound(b.median), other_); },
                        [this] { set_.merge(other_); },
                        [this, b] { return other_.size() == static_cast<std::size_t>(b.median); }};
            case Work::JoinHalves:
                return {[this, b] { splice(set_, set_.lower_bound(b.median), set_.end(), other_); },
                        [this] { splice(other_, other_.begin(), other_.end(), set_); }, [] {},
                        [this] { return set_.size() == n_; }};
            // No callback sees the erased values, so the check uses what remains: for n = 1000,
            // 1000 - 500 = 500.
            case Work::DelMiddle:
                return {[] {}, [this, b] { set_.erase(set_.lower_bound(b.lo), set_.upper_bound(b.hi)); },
                        [this, b] {
                            // The first key above the gap, or end() if there is none. Inserting
                            // does not invalidate it, and with ascending keys each new value
                            // belongs directly before it: 250 goes between 249 and 750, then 251
                            // between 250 and 750. The hint is therefore exact every time and
                            // saves the search from the root.
                            const auto at = set_.lower_bound(b.hi + 1);
                            for (int k = b.lo; k <= b.hi; ++k) set_.emplace_hint(at, StdValue{k, {}});
                        },
                        [this, b] { return set_.size() == n_ - b.middle; }};
            case Work::DelTree:
                return {[] {}, [this] { set_.clear(); },
                        [this] {
                            for (int k = 0; k < static_cast<int>(n_); ++k) set_.emplace_hint(set_.end(), StdValue{k, {}});
                        },
                        [this] { return set_.empty(); }};
        }
        std::abort();
    }

private:
    // Moves the nodes of [first, last) to the end of to, one by one: no
    // allocation, one rebalance each on both sides.
    static void splice(Set& from, Set::iterator first, Set::iterator last, Set& to) {
        while (first != last) to.insert(to.end(), from.extract(first++));
    }

    std::size_t n_;
    Set set_, other_;
};

// ---- Boost.Intrusive ---------------------------------------------------------------

#ifdef AVLPATH_BENCH_BOOST
template <class Set>
class BoostRanges {
    using Record = typename Set::value_type;

public:
    explicit BoostRanges(std::size_t n) : records_(n), by_key_(n) {
        const std::vector<int>& keys = keys_for(Order::Random, n).insert;
        for (std::size_t i = 0; i < n; ++i) {
            records_[i].key = keys[i];
            by_key_[static_cast<std::size_t>(keys[i])] = &records_[i];
            set_.insert(records_[i]);
        }
    }
    BoostRanges(const BoostRanges&) = delete;
    BoostRanges& operator=(const BoostRanges&) = delete;
    // clear() unlinks the records without destroying them, so no hook is still linked when the
    // record array goes away. Copying is deleted because by_key_ in a copy would point at the
    // records of the source.
    ~BoostRanges() {
        set_.clear();
        other_.clear();
    }

    Round round(Work work, const Bounds& b) {
        const auto disposer = [](Record*) { ++g_destroyed; };
        switch (work) {
            case Work::CutMiddle:
                return {[] {}, [this, b] { move(set_, set_.lower_bound(b.lo), set_.upper_bound(b.hi), other_); },
                        [this] { put_back(); }, [this, b] { return other_.size() == b.middle; }};
            case Work::SplitMedian:
                return {[] {}, [this, b] { move(set_, set_.begin(), set_.lower_bound(b.median), other_); },
                        [this] { put_back(); },
                        [this, b] { return other_.size() == static_cast<std::size_t>(b.median); }};
            case Work::JoinHalves:
                // Taking the leftmost record without rebalancing hands the
                // records over in order, so each goes in at the end in O(1).
                return {[this, b] { move(set_, set_.lower_bound(b.median), set_.end(), other_); },
                        [this] {
                            while (Record* r = other_.unlink_leftmost_without_rebalance()) set_.push_back(*r);
                        },
                        [] {}, [this] { return set_.size() == records_.size() && other_.empty(); }};
            case Work::DelMiddle:
                return {[] { g_destroyed = 0; },
                        [this, b, disposer] {
                            set_.erase_and_dispose(set_.lower_bound(b.lo), set_.upper_bound(b.hi), disposer);
                        },
                        [this, b] {
                            for (int k = b.lo; k <= b.hi; ++k) set_.insert(*by_key_[static_cast<std::size_t>(k)]);
                        },
                        [b] { return g_destroyed == b.middle; }};
            case Work::DelTree:
                return {[] { g_destroyed = 0; }, [this, disposer] { set_.clear_and_dispose(disposer); },
                        [this] {
                            // push_back does no ordering check of its own; it is correct here
                            // because the set is empty and by_key_ lists the records by ascending
                            // key.
                            for (Record* r : by_key_) set_.push_back(*r);
                        },
                        [this] { return g_destroyed == records_.size(); }};
        }
        std::abort();
    }

private:
    // Erases [first, last) one record at a time, appending each to to.
    static void move(Set& from, typename Set::iterator first, typename Set::iterator last, Set& to) {
        // Erasing only unlinks, so r stays valid and can be linked into the target straight away.
        // The next position must come from erase, since the old iterator's record has left the
        // set. The target has to be empty or hold only smaller keys, as push_back trusts the
        // order.
        while (first != last) {
            Record& r = *first;
            first = from.erase(first);
            to.push_back(r);
        }
    }
    // Skipping the rebalance leaves other_ out of balance, which is fine only because the loop
    // drains it until the call returns null. Records go in by insert, not push_back, because set_
    // still holds larger keys after either kind of cut.
    void put_back() {
        while (Record* r = other_.unlink_leftmost_without_rebalance()) set_.insert(*r);
    }

    std::vector<Record> records_;
    std::vector<Record*> by_key_;
    Set set_, other_;
};
#endif

// The result becomes part of the row's title, so changing a string here renames the rows. The
// final return is reached only for a value outside the enumerators.
const char* work_name(Work w) {
    switch (w) {
        case Work::CutMiddle: return "cut_middle";
        case Work::SplitMedian: return "split_median";
        case Work::JoinHalves: return "join_halves";
        case Work::DelMiddle: return "del_middle";
        case Work::DelTree: return "del_tree";
    }
    return "";
}

// Peer needs a constructor from a record count and a round(work, bounds) method. Building it lies
// outside the measured loop, and declaring it first keeps it alive while the Round's lambdas point
// into it.
template <class Peer>
void bm_range(benchmark::State& state, Work work, std::size_t n) {
    Peer peer(n);
    run(state, peer.round(work, bounds_for(n)));
}

}  // namespace

void register_range_rows() {
    using Row = void (*)(benchmark::State&, Work, std::size_t);
    // Every instantiation of bm_range has the same signature, so the different containers fit in
    // one table of plain function pointers. Adding a container means adding one entry here.
    const std::pair<const char*, Row> peers[] = {
        {"avlpath", bm_range<AvlRanges>},
        {"avlpath_cxx", bm_range<CxxRanges>},
        {"std_multiset", bm_range<StdRanges>},
#ifdef AVLPATH_BENCH_BOOST
        {"boost_avl_multiset", bm_range<BoostRanges<BoostAvlSet>>},
        {"boost_rb_multiset", bm_range<BoostRanges<BoostRbSet>>},
#endif
    };
    for (const std::size_t n : {std::size_t{1000}, std::size_t{100000}, std::size_t{1000000}}) {
        for (const Work work : {Work::CutMiddle, Work::SplitMedian, Work::JoinHalves, Work::DelMiddle, Work::DelTree}) {
            for (const auto& [name, row] : peers) {
                // Gives titles such as range/cut_middle/1000/avlpath, with the container last so
                // that rows for the same work and size stand together.
                const std::string title = std::string("range/") + work_name(work) + "/" + std::to_string(n) + "/" + name;
                // row is a structured binding, so it is copied into the lambda under its own name
                // with an initializer; work and n are copied too, because the lambda runs after
                // these loops have ended.
                benchmark::RegisterBenchmark(title.c_str(), [row = row, work, n](benchmark::State& s) { row(s, work, n); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

}  // namespace bench
