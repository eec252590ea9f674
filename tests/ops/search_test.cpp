// The read-only searches, checked against a brute-force answer over the
// in-order sequence for every key, on trees full of equal keys.
#include <gtest/gtest.h>

#include <random>

#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using fixture::Tree;

TEST(Search, EmptyTreeGivesNullForAll) {
    Tree t(fixture::kLayouts[0], fixture::compare_int_counted);
    int key = 1;
    // Zeroed before the searches, which must answer from the null Root without calling the
    // comparison at all.
    fixture::compare_calls = 0;
    using Keyed = void* (*)(AVL_Handle*, void*);
    for (Keyed f : {AVL_SearchKey, AVL_SearchGreater, AVL_SearchGreaterEqual, AVL_SearchLess, AVL_SearchLessEqual,
                    AVL_SearchPred, AVL_SearchPredKey, AVL_SearchSucc, AVL_SearchSuccKey})
        EXPECT_EQ(f(t.h, &key), nullptr);
    EXPECT_EQ(AVL_SearchMin(t.h), nullptr);
    EXPECT_EQ(AVL_SearchMax(t.h), nullptr);
    EXPECT_EQ(fixture::compare_calls, 0);
}

TEST(Search, OneRecord) {
    Tree t(fixture::kLayouts[1]);
    int k = 4;
    Node r = t.records.make(k);
    AVL_Insert(t.h, &k, r);
    EXPECT_EQ(AVL_SearchKey(t.h, &k), r);
    EXPECT_EQ(AVL_SearchLessEqual(t.h, &k), r);
    EXPECT_EQ(AVL_SearchGreaterEqual(t.h, &k), r);
    using Keyed = void* (*)(AVL_Handle*, void*);
    // The only record equals the key and has no neighbour, so the strict searches and the
    // neighbour searches have nothing to give.
    for (Keyed f : {AVL_SearchLess, AVL_SearchGreater, AVL_SearchPred, AVL_SearchSucc, AVL_SearchPredKey, AVL_SearchSuccKey})
        EXPECT_EQ(f(t.h, &k), nullptr);
    EXPECT_EQ(AVL_SearchMin(t.h), r);
    EXPECT_EQ(AVL_SearchMax(t.h), r);
}

// Position of the record nearest the root among those equal to key, found
// by the same rule as the searches: the first equal record on the descent.
Node first_equal_met(const Tree& t, int key) {
    const avl::Links L = t.links();
    for (Node n = t.h->Root; n;) {
        const int k = t.records.key(n);
        if (k == key) return n;
        n = L.child(n, key < k ? avl::Side::Left : avl::Side::Right);
    }
    return nullptr;
}

TEST(Search, EveryKeyAgainstTheInorderSequence) {
    std::mt19937 rng(7);
    for (int size : {1, 2, 3, 10, 100, 700}) {
        Tree t(fixture::kLayouts[size % 3], fixture::compare_int_counted);
        for (int i = 0; i < size; ++i) {
            // A size of 10 draws from 0, 2, 4 and 6, so some keys must repeat, and each odd key
            // probed below is absent.
            int k = static_cast<int>(rng() % static_cast<unsigned>(size / 3 + 1)) * 2;  // even keys, many equal
            AVL_Insert(t.h, &k, t.records.make(k));
        }
        const fixture::Verdict v = fixture::validate(t);
        ASSERT_TRUE(v) << v.problem;
        const std::vector<Node>& in = v.inorder;
        const std::vector<int> keys = fixture::keys_of(t.records, in);
        // Gives null for an index outside the sequence, so lo - 1 at the front and hi at the back
        // need no cases of their own.
        auto at = [&](std::ptrdiff_t i) -> Node { return i >= 0 && i < std::ssize(in) ? in[i] : nullptr; };
        EXPECT_EQ(AVL_SearchMin(t.h), in.front());
        EXPECT_EQ(AVL_SearchMax(t.h), in.back());
        for (int key = -1; key <= size + 2; ++key) {
            SCOPED_TRACE(testing::Message() << size << " records, key " << key);
            // lo counts the records below key and hi those not above it. With keys 0 2 2 6, key 2
            // gives 1 and 3, so Less is the record at 0 and Greater the one at 3; key 4 gives 3
            // for both, which means absent.
            const auto lo = std::lower_bound(keys.begin(), keys.end(), key) - keys.begin();
            const auto hi = std::upper_bound(keys.begin(), keys.end(), key) - keys.begin();
            const bool present = lo != hi;
            fixture::compare_calls = 0;
            Node found = static_cast<Node>(AVL_SearchKey(t.h, &key));
            // At most one comparison for each level of the tree.
            EXPECT_LE(fixture::compare_calls, v.height);
            EXPECT_EQ(found, first_equal_met(t, key));
            EXPECT_EQ(AVL_SearchGreaterEqual(t.h, &key), at(lo));
            EXPECT_EQ(AVL_SearchGreater(t.h, &key), at(hi));
            EXPECT_EQ(AVL_SearchLess(t.h, &key), at(lo - 1));
            EXPECT_EQ(AVL_SearchLessEqual(t.h, &key), at(hi - 1));
            // Pred and Succ are the neighbours of the very record SearchKey found, and may have
            // the same key: with 0 2 2 6 and the second 2 found, Pred is the first 2, where Less
            // gives 0. For an absent key they answer as Less and Greater do, while PredKey and
            // SuccKey give null.
            const auto e = present ? std::find(in.begin(), in.end(), found) - in.begin() : -1;
            EXPECT_EQ(AVL_SearchPred(t.h, &key), present ? at(e - 1) : at(lo - 1));
            EXPECT_EQ(AVL_SearchSucc(t.h, &key), present ? at(e + 1) : at(hi));
            EXPECT_EQ(AVL_SearchPredKey(t.h, &key), present ? at(e - 1) : nullptr);
            EXPECT_EQ(AVL_SearchSuccKey(t.h, &key), present ? at(e + 1) : nullptr);
        }
    }
}

TEST(Search, ComparatorSeesRecordPlusKeyOffset) {
    struct Seen {
        void* field = nullptr;
        void* key = nullptr;
    };
    // Static, because the lambda must capture nothing to convert to a plain function pointer, and
    // it can still reach a static local.
    static Seen seen;
    struct Rec {
        // Keeps the link block away from offset 0, so that a mix-up of the record's address with
        // that of its links would be noticed.
        char pad[3];
        AVL_LinkRecord links;
        int key;
    } rec{};
    rec.key = 9;
    auto spy = [](void* field, void* key) -> std::int32_t {
        seen = {field, key};
        // Answers equal each time, so the search ends at the root. The field is not read, which is
        // why offset 0 can be tried although no key lies there.
        return 0;
    };
    AVL_VirtualTable table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_RetNULL, AVL_Kill_Ret};
    for (std::uint16_t key_offset : {std::uint16_t(0), std::uint16_t(offsetof(Rec, key))}) {
        AVL_Handle* h = AVL_Konstruktor(offsetof(Rec, links), &table, key_offset, spy, fixture::record_report);
        h->Root = &rec;
        int probe = 9;
        EXPECT_EQ(AVL_SearchKey(h, &probe), &rec);
        EXPECT_EQ(seen.field, reinterpret_cast<char*>(&rec) + key_offset);
        EXPECT_EQ(seen.key, &probe);
        fixture::compare_calls = 0;
        // The record is a local and still linked at this point, so the table uses
        // AVL_Free_RetNULL, which does not release it.
        AVL_Destruktor(h);
    }
}

TEST(Search, MinAndMaxNeverCompare) {
    Tree t(fixture::kLayouts[0], fixture::compare_int_counted);
    for (int k : {3, 1, 4, 1, 5, 9, 2, 6}) AVL_Insert(t.h, &k, t.records.make(k));
    // Zeroed after the insertions, which do compare; from here on the count must stay at 0.
    fixture::compare_calls = 0;
    EXPECT_EQ(t.records.key(AVL_SearchMin(t.h)), 1);
    EXPECT_EQ(t.records.key(AVL_SearchMax(t.h)), 9);
    EXPECT_EQ(fixture::compare_calls, 0);
}

}  // namespace
