// avlpath::tree used wrongly, in the mode this file is compiled in (the
// default mode in avlpath_cxx_tests, checked mode in avlpath_checked_tests):
// each misuse is refused with its defined result and its report, and both
// trees keep every record, in order, with their links as they were.  A
// misuse that only checked mode catches is not run in the default mode,
// where it breaks the tree.
#include <gtest/gtest.h>

#include <avlpath/tree.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "support/int_items.hpp"

namespace {

using Item = fixture::IntItem;
using KeyOf = fixture::IntKeyOf;
using Tree = avlpath::tree<Item, &Item::hook, KeyOf>;
using avlpath::misuse;

// Filled by record_report and shared by the tests below. The handler receives nothing but the
// report, so it has no other place to put it. Clear this before each group of calls whose reports
// are to be counted, or reports from earlier steps are counted too.
std::vector<avlpath::report> g_reports;
// Puts a record the test linked by hand in no tree again.
void forget(Item& r) { static_cast<AVL_LinkRecord&>(r.hook) = {nullptr, nullptr, avlpath::links::unlinked_balance}; }
// Appends a copy and returns, so the refused operation goes on to its own result, and a test can
// check that result first and the reports, in order, afterwards.
void record_report(const avlpath::report& r) { g_reports.push_back(r); }

// Two trees of 100 records each (keys 0, 2, ... in t, 1, 3, ... in u), a
// record in no tree, and the reports made; every link block is compared
// with its copy taken before the misuse.
struct Trees {
    static constexpr int kRecords = 100;
    // The records are declared before the trees, so on destruction both trees go first, while the
    // records they link still exist.
    std::array<Item, kRecords> mine, theirs;
    Item loose;
    Tree t, u;
    std::vector<AVL_LinkRecord> links_before;
    avlpath::report_handler old_handler;

    // The keys interleave: t holds 0, 2, ... 198 and u holds 1, 3, ... 199, so no key of one tree
    // occurs in the other. The loose record's 1001 is above them all, so a search for it finds no
    // equal key in either tree.
    Trees() {
        for (int i = 0; i < kRecords; ++i) {
            mine[i].key = 2 * i;
            theirs[i].key = 2 * i + 1;
            t.insert_equal(mine[i]);
            u.insert_equal(theirs[i]);
        }
        loose.key = 1001;
        // Taken once both trees are full, because an insertion may rotate and so rewrite the links
        // of records put in earlier.
        links_before = links();
        // Emptied before the handler goes in, so g_reports holds just what is reported after this
        // constructor. The previous handler is kept for the destructor to put back.
        g_reports.clear();
        old_handler = avlpath::set_report_handler(&record_report);
    }
    // Restores the handler also when a failed ASSERT leaves a test early, so later tests do not
    // report into g_reports by accident.
    ~Trees() { avlpath::set_report_handler(old_handler); }
    // Copies the link part of every hook, first mine and then theirs, each in array order. Index
    // 103 is therefore theirs[3], with key 7. The damage test relies on mine coming first when it
    // looks up a root's saved balance by its array index.
    std::vector<AVL_LinkRecord> links() const {
        std::vector<AVL_LinkRecord> all;
        for (const Item& r : mine) all.push_back(r.hook);
        for (const Item& r : theirs) all.push_back(r.hook);
        return all;
    }
    // Both trees as they were, and the loose record in neither.
    void expect_untouched() const {
        // check() alone would accept a tree that was relinked into another valid shape. The
        // comparison below of child pointers and balances with the saved copies catches that as
        // well.
        EXPECT_TRUE(t.check());
        EXPECT_TRUE(u.check());
        EXPECT_EQ(t.size(), std::size_t{kRecords});
        EXPECT_EQ(u.size(), std::size_t{kRecords});
        const std::vector<AVL_LinkRecord> now = links();
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].Left, links_before[i].Left) << "record " << i;
            EXPECT_EQ(now[i].Right, links_before[i].Right) << "record " << i;
            EXPECT_EQ(now[i].Balance, links_before[i].Balance) << "record " << i;
        }
    }
};

// A record deep in a tree: neither its root nor an end.
Item& inner(Tree& t) {
    // Two steps from the first record give the third in key order: key 4 in t, key 5 in u. The
    // root is ruled out because misuse of the root has cases of its own, some of which are refused
    // in both modes where the same misuse of an inner record is caught in checked mode only.
    Item& r = *++++t.begin();
    EXPECT_NE(&r, t.root());
    return r;
}

// One row of the table below. Each row runs on a Trees of its own, so rows do not depend on each
// other and may stand in any order.
struct Misuse {
    const char* name;
    bool default_catches;           // else checked mode only
    // Compared as a whole sequence, so the order and the number of reports both matter.
    std::vector<misuse> reports;    // in the mode the case runs in
    std::function<void(Trees&)> run;  // makes the misuse and checks its result
};

// A new row must leave t, u and the loose record as it found them, since the test checks all three
// after every run. Where the two modes report differently, the row picks its expected reports by
// checked_mode.
const Misuse kMisuses[] = {
    {"erase with an iterator of another tree", true, {misuse::foreign_position},
     [](Trees& x) {
         auto it = x.u.begin();
         ++it;
         ++it;
         EXPECT_TRUE(x.t.erase(it) == x.t.end());
     }},
    {"erase of a range of another tree", true, {misuse::foreign_position},
     [](Trees& x) { EXPECT_TRUE(x.t.erase(x.u.begin(), x.u.end()) == x.t.end()); }},
    {"erase with a reverse iterator of another tree", true, {misuse::foreign_position},
     [](Trees& x) { EXPECT_TRUE(x.t.erase(x.u.rbegin()) == x.t.rend()); }},
    {"erase(end())", true, {misuse::end_position}, [](Trees& x) { EXPECT_TRUE(x.t.erase(x.t.end()) == x.t.end()); }},
    {"erase_and_dispose with an iterator of another tree", true, {misuse::foreign_position},
     [](Trees& x) {
         // A refused erase must not call the disposer: a real one might free the record while u
         // still links it.
         int disposed = 0;
         x.t.erase_and_dispose(x.u.begin(), [&](Item*) { ++disposed; });
         EXPECT_EQ(disposed, 0);
     }},
    {"erase with a default-made iterator", true, {misuse::foreign_position},
     [](Trees& x) { EXPECT_TRUE(x.t.erase(Tree::iterator()) == x.t.end()); }},
    {"insert_before a position of another tree", true, {misuse::foreign_position},
     [](Trees& x) { EXPECT_TRUE(x.t.insert_before(x.u.begin(), x.loose) == x.t.end()); }},
    {"insert_equal with a hint of another tree", true, {misuse::foreign_position},
     [](Trees& x) { EXPECT_TRUE(x.t.insert_equal(x.u.end(), x.loose) == x.t.end()); }},
    {"insert_unique with a hint of another tree", true, {misuse::foreign_position},
     [](Trees& x) { EXPECT_FALSE(x.t.insert_unique(x.u.begin(), x.loose).second); }},
    {"insert_equal of the tree's root", true, {misuse::linked_record},
     [](Trees& x) { EXPECT_TRUE(x.t.insert_equal(*x.t.root()) == x.t.end()); }},
    {"push_back of the tree's root", true, {misuse::linked_record}, [](Trees& x) { x.t.push_back(*x.t.root()); }},
    {"insert_unique of a record of the tree", true, {misuse::linked_record},
     [](Trees& x) {
         Item& r = inner(x.t);
         const auto [it, inserted] = x.t.insert_unique(r);
         EXPECT_FALSE(inserted);
         // In the default mode the search by key ends at the record with the equal key, which is r
         // itself, so the returned iterator must lead to it. In checked mode only the refusal is
         // tested.
         if (!avlpath::checked_mode) {
             EXPECT_EQ(&*it, &r);
         }
     }},
    {"insert_or_replace of the tree's root", true, {misuse::linked_record},
     [](Trees& x) { EXPECT_EQ(x.t.insert_or_replace(*x.t.root()), nullptr); }},
    {"erase of a record the tree does not hold", true,
     avlpath::checked_mode ? std::vector<misuse>{misuse::unlinked_record, misuse::end_position}
                           : std::vector<misuse>{misuse::end_position},
     [](Trees& x) { EXPECT_TRUE(x.t.erase(x.t.iterator_to(x.loose)) == x.t.end()); }},
    {"unlink of a record the tree does not hold", true,
     {avlpath::checked_mode ? misuse::unlinked_record : misuse::end_position}, [](Trees& x) { x.t.unlink(x.loose); }},
    {"unlink of a record of another tree", true, {misuse::end_position}, [](Trees& x) { x.t.unlink(inner(x.u)); }},
    {"appender of a tree moved since", true, {misuse::stale_position},
     [](Trees& x) {
         // The appender is made while x.t still holds the records. After the move its tree no
         // longer has them, so the push must be refused and leave loose unlinked. The records are
         // then moved back, because the check after the run expects them in x.t.
         auto a = x.t.back_appender();
         Tree moved(std::move(x.t));
         a.push(x.loose);
         x.t = std::move(moved);
     }},
    {"insert_equal of a record of the tree", false, {misuse::linked_record},
     [](Trees& x) { EXPECT_TRUE(x.t.insert_equal(inner(x.t)) == x.t.end()); }},
    {"insert_equal of a record of another tree", false, {misuse::linked_record},
     [](Trees& x) { EXPECT_TRUE(x.t.insert_equal(inner(x.u)) == x.t.end()); }},
    {"push_front of a record of another tree", false, {misuse::linked_record},
     [](Trees& x) { x.t.push_front(inner(x.u)); }},
    {"insert_or_take of a record of the tree", false, {misuse::linked_record},
     [](Trees& x) { EXPECT_EQ(x.t.insert_or_take(inner(x.t)), nullptr); }},
    {"assign_sorted of records of another tree", false, {misuse::linked_record},
     [](Trees& x) {
         // Both records are linked in u. The refusal has to come before t gives up its old
         // contents, or the later check would miss t's 100 records.
         std::vector<Item*> records{&x.theirs[0], &x.theirs[1]};
         x.t.assign_sorted(records.begin(), records.end());
     }},
    {"iterator_to a record in no tree", false, {misuse::unlinked_record},
     [](Trees& x) { EXPECT_TRUE(x.t.iterator_to(x.loose) == x.t.end()); }},
    {"a step of an iterator made before another change", false, {misuse::stale_position},
     [](Trees& x) {
         auto it = x.t.begin();
         // Merging an empty tree moves no record and alters no link, yet it counts as a change and
         // makes the iterator stale. That lets the case test staleness while both trees still
         // match their saved links.
         x.t.merge(Tree());
         ++it;
         EXPECT_TRUE(it == x.t.end());
     }},
    {"erase with an iterator made before another change", false, {misuse::stale_position},
     [](Trees& x) {
         auto it = x.t.begin();
         x.t.merge(Tree());
         EXPECT_TRUE(x.t.erase(it) == x.t.end());
     }},
    {"an appender used after another change", false, {misuse::stale_position},
     [](Trees& x) {
         // A record of the case's own, so its balance is checked here; the test looks at loose
         // alone. It ends with this lambda, and a push that linked it would leave t pointing at a
         // dead record.
         Item last;
         last.key = 5000;
         auto a = x.t.back_appender();
         x.t.merge(Tree());
         a.push(last);
         EXPECT_EQ(last.hook.Balance, avlpath::links::unlinked_balance);
     }},
};

TEST(TreeMisuse, EachIsRefusedAndReportedAndLeavesBothTreesAsTheyWere) {
    for (const Misuse& m : kMisuses) {
        // In the default mode these rows would damage the trees instead of being refused, so they
        // are skipped before anything is built.
        if (!m.default_catches && !avlpath::checked_mode) continue;
        SCOPED_TRACE(m.name);
        Trees x;
        // reports() is a running total for the program, so the difference from this value is used.
        // It checks the library's own count separately from what the handler received.
        const std::size_t counted = avlpath::reports();
        m.run(x);
        std::vector<misuse> seen;
        for (const avlpath::report& r : g_reports) seen.push_back(r.what);
        // For example, erasing the loose record in checked mode gives two reports: unlinked_record
        // from iterator_to, which returns end(), and then end_position from the erase of that
        // end().
        EXPECT_EQ(seen, m.reports);
        EXPECT_EQ(avlpath::reports() - counted, m.reports.size());
        for (const avlpath::report& r : g_reports) EXPECT_NE(r.operation, nullptr);
        x.expect_untouched();
        EXPECT_EQ(x.loose.hook.Balance, avlpath::links::unlinked_balance);
    }
}

// A damaged tree: a removal that cannot unlink says it removed nothing, an
// insertion deeper than any tree returns end() and leaves the record in no
// tree, and a join of a root whose balance is out of range joins nothing.
TEST(TreeMisuse, DamageIsReportedAndResultsSayWhatHappened) {
    Trees x;
    Item* const root = x.t.root();
    // Breaks the root alone, so that both erase by key and erase by iterator find the right record
    // and then fail to unlink it.
    root->hook.Balance = 7;
    EXPECT_EQ(x.t.erase(root->key), 0U);
    EXPECT_TRUE(x.t.erase(x.t.iterator_to(*root)) == x.t.end());
    // An ASSERT, because the lines below index into g_reports.
    ASSERT_EQ(g_reports.size(), 2U);
    EXPECT_EQ(g_reports[0].what, misuse::damaged_tree);
    EXPECT_EQ(g_reports[0].record, root);
    // The root of t is an element of mine, and links_before starts with mine, so the distance from
    // mine.data() is its index there. The balance must be back before the trees are compared, and
    // before t is used again for the join below.
    root->hook.Balance = x.links_before[static_cast<std::size_t>(root - x.mine.data())].Balance;
    x.expect_untouched();

    // A chain of right children deeper than any tree of 32-bit record count.
    std::vector<std::unique_ptr<Item>> chain;
    // Each record is allocated by itself, so its address stays the same while the vector grows and
    // the Right pointers remain valid. Balance 0 replaces the value that marks a record as being
    // in no tree.
    for (int i = 0; i < 60; ++i) {
        chain.push_back(std::make_unique<Item>());
        chain.back()->key = i;
        chain.back()->hook.Balance = 0;
        if (i > 0) chain[static_cast<std::size_t>(i) - 1]->hook.Right = chain.back().get();
    }
    Tree deep = Tree::adopt(chain.front().get());
    g_reports.clear();
    Item tail;
    // Above every key of the chain (0 to 59), so a descent by key goes right at each record and
    // runs the full length.
    tail.key = 100;
    EXPECT_TRUE(deep.insert_equal(tail) == deep.end());
    EXPECT_FALSE(deep.insert_unique(tail).second);
    deep.push_back(tail);
    EXPECT_EQ(g_reports.size(), 3U);
    for (const avlpath::report& r : g_reports) EXPECT_EQ(r.what, misuse::damaged_tree);
    // Nothing was hung below the last record, and the tail still reads as unlinked, which is why
    // the same tail can serve all three attempts.
    EXPECT_EQ(chain.back()->hook.Right, nullptr);
    EXPECT_EQ(tail.hook.Balance, avlpath::links::unlinked_balance);
    // Makes deep give up its root before the records are marked as being in no tree.
    deep.release();
    for (auto& r : chain) forget(*r);

    g_reports.clear();
    Tree high;
    Item piece;
    piece.key = 5000;
    high.insert_equal(piece);
    // Set after the insertion, while piece is the only record and so the root of high. Its key
    // 5000 is above all of t's, so the order is right for a join and the balance is the one thing
    // wrong.
    piece.hook.Balance = 9;
    x.t.join_after(std::move(high));
    ASSERT_EQ(g_reports.size(), 1U);
    EXPECT_EQ(g_reports[0].what, misuse::damaged_tree);
    // A refused join leaves the argument its records, although it was passed with std::move.
    EXPECT_EQ(high.root(), &piece);
    forget(piece);
    x.expect_untouched();
}

// A chain of right children (keys 0..length-1, balances 0) as a damaged
// tree's shape: an insertion after its end is refused exactly where its way
// would pass more records than a path holds (core::kHandleDepth), and, in a
// tree keeping subtree counts, a refused one leaves every count as it was.
template <class Record, class Set>
void expect_chain_insertions() {
    constexpr int kDepth = avlpath::core::kHandleDepth;
    for (const bool unique : {false, true}) {
        // Three lengths that must fit and three that must not, so a limit that is off by one in
        // either direction fails the test.
        for (const int length : {kDepth - 2, kDepth - 1, kDepth, kDepth + 1, kDepth + 2, kDepth + 3}) {
            std::vector<std::unique_ptr<Record>> chain;
            for (int i = 0; i < length; ++i) {
                chain.push_back(std::make_unique<Record>());
                chain.back()->key = i;
                chain.back()->hook.Balance = 0;
                if (i > 0) chain[static_cast<std::size_t>(i) - 1]->hook.Right = chain.back().get();
            }
            Set deep = Set::adopt(chain.front().get());
            // Measured and not assumed to be length: the chain is linked by hand and its subtree
            // counts are not set here, so the test compares the change and not the absolute value.
            const std::size_t before = deep.size();
            g_reports.clear();
            // The way to the new place passes every record of the chain. With kDepth records the
            // path is just full and the insertion succeeds; with kDepth + 1 it is refused.
            const bool fits = length <= kDepth;
            Record tail;
            tail.key = length;
            const bool inserted = unique ? deep.insert_unique(tail).second : deep.insert_equal(tail) != deep.end();
            EXPECT_EQ(inserted, fits) << length << ' ' << unique;
            EXPECT_EQ(g_reports.size(), fits ? 0U : 1U) << length << ' ' << unique;
            for (const avlpath::report& r : g_reports) EXPECT_EQ(r.what, misuse::damaged_tree);
            // An accepted tail stays directly below the last record: all balances are 0, so each
            // record on the way becomes one level heavier on the right and none needs a rotation.
            EXPECT_EQ(chain.back()->hook.Right, fits ? &tail : nullptr) << length << ' ' << unique;
            EXPECT_EQ(deep.size(), before + (fits ? 1 : 0)) << length << ' ' << unique;
            deep.release();
            for (auto& r : chain) forget(*r);
        }
    }
}

struct SizedItem {
    int key = 0;
    avlpath::links hook;
    // Kept up to date by the tree through the summary named in SizedTree. The test above reads the
    // effect through size(), so a refused insertion that had already raised counts on its way down
    // would show.
    avlpath::subtree_counts size;
};
struct SizedKeyOf {
    int operator()(const SizedItem& r) const noexcept { return r.key; }
};
using SizedTree = avlpath::tree<SizedItem, &SizedItem::hook, SizedKeyOf, std::less<>,
                                avlpath::summary<&SizedItem::size, avlpath::subtree_size>>;
// Declared after the template that calls it, and found there because SizedItem is in the same
// namespace. Moving the type to another namespace without this overload would break that call.
void forget(SizedItem& r) { static_cast<AVL_LinkRecord&>(r.hook) = {nullptr, nullptr, avlpath::links::unlinked_balance}; }

TEST(TreeMisuse, AChainRefusesInsertionsExactlyPastTheDeepestPath) {
    // No Trees object is made here, so the handler is installed and put back by hand.
    const avlpath::report_handler old_handler = avlpath::set_report_handler(&record_report);
    expect_chain_insertions<Item, Tree>();
    expect_chain_insertions<SizedItem, SizedTree>();
    avlpath::set_report_handler(old_handler);
}

// Every operation is noexcept, so a comparator that throws ends the program
// (std::terminate) before an operation can go on with a tree half changed.
struct ThrowingLess {
    bool operator()(int a, int b) const {
        if (a == 13 || b == 13) throw 13;
        return a < b;
    }
};

// The keys are 12, 13 and 14. Putting in 12 cannot throw; putting in 13 compares it with the 12
// already there and throws, so 14 and the clear are not reached.
void insert_past_a_throw() {
    Item r[3];
    avlpath::tree<Item, &Item::hook, KeyOf, ThrowingLess> t;
    for (int i = 0; i < 3; ++i) {
        r[i].key = 12 + i;
        t.insert_equal(r[i]);
    }
    t.clear();
}

// The statement runs in a child process, so its termination does not end the test program. If it
// returned normally, the test would fail.
TEST(TreeMisuseDeathTest, AThrowingComparatorEndsTheProgram) { EXPECT_DEATH(insert_past_a_throw(), ""); }

#if defined(AVLPATH_CHECKED)
using Records = std::array<Item, 8>;
struct WayOut {
    const char* name;
    std::function<void(Tree&, Records&)> leave;  // takes records out of a tree of all eight
};
// Each row must make no report and leave a valid tree that holds records of the array only,
// because the test walks the tree after the row's own locals are gone.
const WayOut kWaysOut[] = {
    {"erase(iterator)", [](Tree& t, Records&) { t.erase(t.begin()); }},
    {"erase(key)", [](Tree& t, Records& r) { t.erase(r[3].key); }},
    {"erase_and_dispose(iterator)", [](Tree& t, Records&) { t.erase_and_dispose(t.begin(), [](Item*) {}); }},
    {"erase_and_dispose(range)", [](Tree& t, Records&) { t.erase_and_dispose(avlpath::less(4), [](Item*) {}); }},
    {"clear_and_dispose", [](Tree& t, Records&) { t.clear_and_dispose([](Item*) {}); }},
    {"clear", [](Tree& t, Records&) { t.clear(); }},
    {"pop_front", [](Tree& t, Records&) { t.pop_front(); }},
    {"pop_back", [](Tree& t, Records&) { t.pop_back(); }},
    {"unlink", [](Tree& t, Records& r) { t.unlink(r[5]); }},
    {"insert_or_take", [](Tree& t, Records& r) {
         // A local is enough here: r[2] is taken out and same is not linked in its place.
         // Otherwise the tree would point at a dead record once the lambda returns.
         Item same;
         same.key = r[2].key;
         t.insert_or_take(same);
     }},
    {"insert_or_replace", [](Tree& t, Records& r) {
         // Here same does take the place of r[2], so it is static and outlives the lambda. It is
         // unlinked at once, so that the tree ends with records of the array only.
         static Item same;
         same.key = r[2].key;
         t.insert_or_replace(same);
         t.unlink(same);
     }},
    {"move assignment", [](Tree& t, Records&) { t = Tree(); }},
    {"a cut tree's end", [](Tree& t, Records&) { t.cut(avlpath::greater(4)); }},
    {"assign_sorted", [](Tree& t, Records& r) {
         // The records are still linked on entry, and clear makes them unlinked before two of them
         // are handed over again. The last assignment drops those two, so all eight end up
         // unlinked.
         t.clear();
         std::vector<Item*> some{&r[0], &r[1]};
         t.assign_sorted(some.begin(), some.end());
         t = Tree();
     }},
};

// Checked mode: a record leaving a tree by any way reads as unlinked, and
// every record still in it as linked.
TEST(TreeMisuse, EveryWayOutLeavesTheRecordUnlinked) {
    for (const WayOut& w : kWaysOut) {
        SCOPED_TRACE(w.name);
        Records r;
        Tree t;
        for (int i = 0; i < 8; ++i) {
            r[static_cast<std::size_t>(i)].key = i;
            t.insert_equal(r[static_cast<std::size_t>(i)]);
        }
        for (const Item& x : r) EXPECT_TRUE(Tree::is_linked(x));
        // No handler is installed in this test, so the running total shows whether a way out made
        // a report.
        const std::size_t reports = avlpath::reports();
        w.leave(t, r);
        EXPECT_EQ(avlpath::reports(), reports);
        EXPECT_TRUE(t.check());
        std::vector<const Item*> held;
        for (const Item& x : t) held.push_back(&x);
        // Compares two yes-or-no answers by address, which checks both directions. After
        // pop_front, for example, key 0 must be unlinked and not found by the walk, and keys 1 to
        // 7 linked and found.
        for (const Item& x : r)
            EXPECT_EQ(Tree::is_linked(x), std::find(held.begin(), held.end(), &x) != held.end()) << "key " << x.key;
    }
}

// Checked mode: after each kind of change, an iterator made before it is
// stale, and one made after it is not.
TEST(TreeMisuse, EveryChangeMakesOlderIteratorsStale) {
    // Each change gets a tree with keys 0 to 7, its records, and a spare record with key 100 that
    // the inserting rows use.
    const std::pair<const char*, std::function<void(Tree&, Records&, Item&)>> changes[] = {
        {"insert_equal", [](Tree& t, Records&, Item& x) { t.insert_equal(x); }},
        {"insert_unique", [](Tree& t, Records&, Item& x) { t.insert_unique(x); }},
        {"insert_beside", [](Tree& t, Records&, Item& x) { t.insert_beside(x); }},
        {"insert_or_take", [](Tree& t, Records&, Item& x) { t.insert_or_take(x); }},
        {"insert_or_replace", [](Tree& t, Records&, Item& x) { t.insert_or_replace(x); }},
        {"push_back", [](Tree& t, Records&, Item& x) { t.push_back(x); }},
        {"push_front", [](Tree& t, Records&, Item& x) {
             // The spare's key 100 would be out of order at the front, and the tree is checked
             // afterwards, so it is lowered below 0 first.
             x.key = -1;
             t.push_front(x);
         }},
        {"an appender's push", [](Tree& t, Records&, Item& x) { t.back_appender().push(x); }},
        {"insert_before", [](Tree& t, Records&, Item& x) { t.insert_before(t.end(), x); }},
        {"hinted insert_equal", [](Tree& t, Records&, Item& x) { t.insert_equal(t.end(), x); }},
        {"erase(key)", [](Tree& t, Records& r, Item&) { t.erase(r[1].key); }},
        {"unlink", [](Tree& t, Records& r, Item&) { t.unlink(r[1]); }},
        {"pop_back", [](Tree& t, Records&, Item&) { t.pop_back(); }},
        {"cut", [](Tree& t, Records&, Item&) { t.cut(avlpath::greater(5)); }},
        {"join_after", [](Tree& t, Records&, Item& x) {
             Tree u;
             u.insert_equal(x);
             t.join_after(std::move(u));
         }},
        {"merge", [](Tree& t, Records&, Item& x) {
             Tree u;
             u.insert_equal(x);
             t.merge(std::move(u));
         }},
        {"subtract", [](Tree& t, Records&, Item&) { t.subtract(Tree()); }},
        {"release and adopt", [](Tree& t, Records&, Item&) { t = Tree::adopt(t.release()); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Records r;
        Item x;
        x.key = 100;
        Tree t;
        for (int i = 0; i < 8; ++i) {
            r[static_cast<std::size_t>(i)].key = i;
            t.insert_equal(r[static_cast<std::size_t>(i)]);
        }
        auto old = t.begin();
        g_reports.clear();
        const avlpath::report_handler before = avlpath::set_report_handler(&record_report);
        change(t, r, x);
        // Must come after the change and before fresh is made: old gives the one expected report
        // and becomes end(), while fresh, made from the same tree, has to step without any.
        ++old;
        auto fresh = t.begin();
        ++fresh;
        // Put back before the ASSERT, which leaves the test at once when it fails.
        avlpath::set_report_handler(before);
        // Exactly one report covers three things: the change itself made none, the old iterator
        // made one, and the fresh one made none.
        ASSERT_EQ(g_reports.size(), 1U);
        EXPECT_EQ(g_reports[0].what, misuse::stale_position);
        EXPECT_TRUE(old == t.end());
        EXPECT_TRUE(t.check());
        t.clear();
    }
}
#endif

}  // namespace
