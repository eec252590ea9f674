// Taking single records out: at a position just made (Get, and Del with
// each answer of Free), and the first or last record.  After every removal
// the tree must be sound, hold the old records but the one removed, and
// have Root brought up to date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/path.hpp"
#include "support/path_check.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using fixture::Tree;

// What the Free callback answers, and what it was asked; passed as data.
struct FreeScript {
    // The callback's return value carries the answer: null lets the record go, the record itself
    // keeps it in the tree, and any other pointer takes its place.
    enum class Answer { Release, Keep, Substitute };
    struct Call {
        Node record;
        // Kept as the bare pointer, so a test can check that the caller's own address was handed
        // through, or null where the removal takes no key.
        void* key;
    };
    Answer answer = Answer::Release;
    // Must be set before a Substitute answer, which dereferences it; the ScriptedTree constructor
    // does so.
    fixture::Records* records = nullptr;  // where substitutes are made
    // Grows over the whole life of the tree. A test that wants the count for one removal has to
    // clear it first.
    std::vector<Call> calls;
    Node substitute = nullptr;  // the last one made
};

// A substitute is a byte-for-byte copy of the record, link block included,
// as a callback that moves a record would make.
void* AVL_CALL scripted_free(void* record, void* key, void* data) {
    // The pointer given as last argument to the Del functions arrives here as data, so scripted
    // trees have to be called with &t.script.
    auto& script = *static_cast<FreeScript*>(data);
    script.calls.push_back({record, key});
    switch (script.answer) {
    case FreeScript::Answer::Release:
        return nullptr;
    case FreeScript::Answer::Keep:
        return record;
    case FreeScript::Answer::Substitute:
        // The new record is made with the same key, then overwritten whole. The old record stays
        // readable, because no answer of this callback frees memory.
        script.substitute = script.records->make(script.records->key(record));
        std::memcpy(script.substitute, record, script.records->layout().size);
        return script.substitute;
    }
    return nullptr;
}

// The base is constructed first, so table and records exist when the body fills in the callback
// and the pointer. That pointer refers to this object's own records; a copy of the tree would
// still make its substitutes in the first one.
struct ScriptedTree : Tree {
    explicit ScriptedTree(fixture::Layout layout) : Tree(layout) {
        table.Free = scripted_free;
        script.records = &records;
    }
    FreeScript script;
};

// Works on a copy, so the caller's list stays as it was and the order of the remaining nodes is
// kept.
std::vector<Node> without(std::vector<Node> nodes, Node n) {
    // The node has to be in the list: for a missing one std::find gives end(), and erasing end()
    // is undefined. Callers take n from the list itself or rule out null beforehand.
    nodes.erase(std::find(nodes.begin(), nodes.end(), n));
    return nodes;
}

// The tree is sound, passes the exported balance check, and holds exactly
// the expected records in order.
void expect_sound(const Tree& t, const std::vector<Node>& expected) {
    const fixture::Verdict v = fixture::validate(t);
    // A failed ASSERT leaves only this function. Loops that must not go on with a broken tree wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(v) << v.problem;
    // Compares node pointers, not keys, so taking the wrong one of several records with equal keys
    // is noticed too.
    EXPECT_EQ(v.inorder, expected);
    EXPECT_EQ(AVL_CheckBalance(t.h), 1);
    // The entry just below the stack's first one must still hold null after the operation.
    EXPECT_EQ(t.h->Stack[-1].Node, nullptr);
    EXPECT_EQ(t.stack_problem(), "");
}

// The key used for the descent and the key stored in the new record are the same value; otherwise
// the record would hang in the wrong place.
void insert_all(Tree& t, const std::vector<int>& keys) {
    for (int key : keys) {
        int k = key;
        AVL_Insert(t.h, &k, t.records.make(key));
    }
}

// With key_space 0 the result is a permutation of 0 to n - 1. Otherwise it is n random draws from
// 0 to key_space - 1, where repeats are welcome: ten keys out of a space of 3 must hold some value
// at least four times.
std::vector<int> shuffled(int n, int key_space, std::mt19937& rng) {
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) keys.push_back(key_space > 0 ? static_cast<int>(rng() % static_cast<unsigned>(key_space)) : i);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

TEST(RemovePath, NothingAtThePositionChangesNothing) {
    ScriptedTree t(fixture::kLayouts[1]);
    // A shape is written key(left,right), with - for a missing child: here 4 is the root, 2 has
    // the children 1 and 3, and 6 has only the left child 5.
    t.h->Root = fixture::build(t, "4(2(1,3),6(5,-))");
    Node const root = t.h->Root;
    const std::vector<Node> inorder = fixture::validate(t).inorder;
    // The tree holds 1 to 6, so these keys miss it just below, just above and far below.
    int absent[] = {0, 7, -5};
    for (int& key : absent) {
        SCOPED_TRACE(key);
        EXPECT_EQ(AVL_GetPfad(t.h, AVL_MakeKey(t.h, &key)), nullptr);
        AVL_DelPfad(t.h, AVL_MakeKey(t.h, &key), &key, &t.script);
        // For key 7 there is a smaller record, 6, and still the position must be empty: this form
        // needs a record with the key itself. The same holds for the successor form below with
        // keys 0 and -5.
        EXPECT_EQ(AVL_GetPfad(t.h, AVL_MakePredKey(t.h, &key)), nullptr);
        AVL_DelPfad(t.h, AVL_MakeSuccKey(t.h, &key), &key, &t.script);
        int high = key;  // [key, key] holds nothing
        AVL_DelPfad(t.h, AVL_MakeBetweenEqualEqual(t.h, &key, &high), &key, &t.script);
        // The calls are not cleared between keys, so this covers all the Del calls made so far:
        // Free must not be asked when there is no record.
        EXPECT_TRUE(t.script.calls.empty());
        EXPECT_EQ(t.h->Root, root);
        EXPECT_EQ(fixture::shape_of(t, t.h->Root), "4(2(1,3),6(5,-))");
        expect_sound(t, inorder);
    }
}

// At the root (a path of one entry), the replacement becomes Root; the
// record taken out keeps its old link block.
TEST(RemovePath, AtTheRoot) {
    struct Row {
        const char* shape;
        const char* after;
    };
    // In the last row the right side is higher (3 levels against 2), so the successor 5 moves up
    // from below 6. That leaves 6 a leaf, and 7(6,8) needs no rotation.
    const Row rows[] = {
        {"1", "-"},
        {"2(1,-)", "1"},
        {"1(-,2)", "2"},
        {"2(1,3)", "3(1,-)"},                        // balanced: the successor
        {"3(2(1,-),4)", "2(1,4)"},                   // left higher: the predecessor
        {"4(2(1,3),6(5,-))", "5(2(1,3),6)"},
        {"4(2(1,3),7(6(5,-),8))", "5(2(1,3),7(6,8))"},
    };
    for (const Row& row : rows) {
        for (bool get : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.shape << (get ? " GetPfad" : " DelPfad"));
            ScriptedTree t(fixture::kLayouts[2]);
            t.h->Root = fixture::build(t, row.shape);
            Node const root = t.h->Root;
            // Both the link block and the expected order have to be taken before the removal,
            // while the root is still linked in.
            const AVL_LinkRecord links = t.links().save(root);
            const std::vector<Node> expected = without(fixture::validate(t).inorder, root);
            if (get) {
                EXPECT_EQ(AVL_GetPfad(t.h, AVL_MakeRoot(t.h)), root);
            } else {
                // No tree here holds 99. The position alone decides which record goes; the key
                // pointer is merely passed on to Free, as the address check below shows.
                int key = 99;
                AVL_DelPfad(t.h, AVL_MakeRoot(t.h), &key, &t.script);
                ASSERT_EQ(t.script.calls.size(), 1u);
                EXPECT_EQ(t.script.calls[0].record, root);
                EXPECT_EQ(t.script.calls[0].key, &key);
            }
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), row.after);
            expect_sound(t, expected);
            // Reading the removed record is allowed, since scripted_free released no memory when
            // it answered null.
            const AVL_LinkRecord kept = t.links().save(root);
            EXPECT_EQ(kept.Left, links.Left);
            EXPECT_EQ(kept.Right, links.Right);
            EXPECT_EQ(kept.Balance, links.Balance);
            EXPECT_TRUE(t.records.intact(root));
        }
    }
}

// Removal at positions of every kind the positionings make, with runs of
// equal keys, until the tree is empty.
TEST(RemovePath, GetPfadAtAnyMadePosition) {
    std::mt19937 rng(31337);
    for (int n : {1, 2, 3, 10, 60, 250}) {
        // The second key space makes runs of equal keys: 60 records share keys from 0 to 15, about
        // four to a key.
        for (int key_space : {n, n / 4 + 1}) {
            SCOPED_TRACE(testing::Message() << n << " records, keys below " << key_space);
            Tree t(fixture::kLayouts[static_cast<std::size_t>(n + key_space) % 3]);
            insert_all(t, shuffled(n, key_space, rng));
            std::vector<Node> inorder = fixture::validate(t).inorder;
            int misses = 0;
            while (!inorder.empty()) {
                // Ranges from -1 to key_space, one step beyond the inserted keys at both ends, so
                // that some positions come out empty.
                int key = static_cast<int>(rng() % static_cast<unsigned>(key_space + 2)) - 1;
                // The range spans one to three key values, from [key, key] to [key, key + 2].
                int high = key + static_cast<int>(rng() % 3);
                AVL_StackEntry* pos = nullptr;
                const unsigned op = rng() % 11;
                switch (op) {
                case 0: pos = AVL_MakeKey(t.h, &key); break;
                case 1: pos = AVL_MakeFirstKey(t.h, &key); break;
                case 2: pos = AVL_MakeLastKey(t.h, &key); break;
                case 3: pos = AVL_MakePred(t.h, &key); break;
                case 4: pos = AVL_MakeSucc(t.h, &key); break;
                case 5: pos = AVL_MakePredKey(t.h, &key); break;
                case 6: pos = AVL_MakeSuccKey(t.h, &key); break;
                case 7: pos = AVL_MakeMin(t.h); break;
                case 8: pos = AVL_MakeMax(t.h); break;
                case 9: pos = AVL_MakeRoot(t.h); break;
                default: pos = AVL_MakeBetweenEqualEqual(t.h, &key, &high); break;
                }
                SCOPED_TRACE(testing::Message() << "operation " << op << ", key " << key << ", " << inorder.size() << " left");
                // Read before the removal, because pos is an entry of the handle's path and need
                // not hold the same node afterwards.
                Node const expected = pos->Node;
                // Covers misses as well: at an empty position both sides are null.
                ASSERT_EQ(AVL_GetPfad(t.h, pos), expected);
                if (expected == nullptr) {
                    // Stops the test should the tree never empty. Minimum, maximum and root
                    // positions hit whenever a record is left, so about 3 rounds in 11 at least
                    // take one out, and the limit is far off in a sound run.
                    ASSERT_LT(++misses, 10000);
                    continue;
                }
                inorder = without(inorder, expected);
                ASSERT_NO_FATAL_FAILURE(expect_sound(t, inorder));
                EXPECT_TRUE(t.records.intact(expected));
            }
            EXPECT_EQ(t.h->Root, nullptr);
        }
    }
}

TEST(RemovePath, DelPfadLetsTheRecordGo) {
    std::mt19937 rng(4);
    ScriptedTree t(fixture::kLayouts[0]);
    insert_all(t, shuffled(120, 0, rng));
    std::vector<Node> inorder = fixture::validate(t).inorder;
    // A second draw from the same generator, so the records leave in another order than they came
    // in.
    for (int key : shuffled(120, 0, rng)) {
        SCOPED_TRACE(key);
        // Without this the check for exactly one call would fail from the second key on.
        t.script.calls.clear();
        AVL_StackEntry* pos = AVL_MakeKey(t.h, &key);
        Node const record = pos->Node;
        ASSERT_NE(record, nullptr);
        AVL_DelPfad(t.h, pos, &key, &t.script);
        ASSERT_EQ(t.script.calls.size(), 1u);
        EXPECT_EQ(t.script.calls[0].record, record);
        EXPECT_EQ(t.script.calls[0].key, &key);
        inorder = without(inorder, record);
        ASSERT_NO_FATAL_FAILURE(expect_sound(t, inorder));
    }
    EXPECT_EQ(t.h->Root, nullptr);
}

// Free keeping the record leaves every link and balance as it was; a
// substitute carrying the record's link block stands at the same place.
TEST(RemovePath, DelPfadKeepOrSubstitute) {
    std::mt19937 rng(8);
    for (int n : {1, 2, 5, 31, 100}) {
        SCOPED_TRACE(testing::Message() << n << " records");
        ScriptedTree t(fixture::kLayouts[static_cast<std::size_t>(n) % 3]);
        insert_all(t, shuffled(n, 0, rng));
        // The shape is made of keys, so one string serves for the whole loop: replacing a record
        // by its copy does not change it, while expect_sound follows the changed pointers.
        const std::string shape = fixture::shape_of(t, t.h->Root);
        std::vector<Node> inorder = fixture::validate(t).inorder;
        for (int key = 0; key < n; ++key) {
            SCOPED_TRACE(key);
            t.script.answer = FreeScript::Answer::Keep;
            // Also serves the substitute check below, because the Keep answer in between must not
            // change Root.
            Node const root = t.h->Root;
            AVL_DelPfad(t.h, AVL_MakeKey(t.h, &key), &key, &t.script);
            EXPECT_EQ(t.h->Root, root);
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), shape);
            ASSERT_NO_FATAL_FAILURE(expect_sound(t, inorder));

            t.script.answer = FreeScript::Answer::Substitute;
            AVL_StackEntry* pos = AVL_MakeKey(t.h, &key);
            Node const old = pos->Node;
            AVL_DelPfad(t.h, pos, &key, &t.script);
            Node const sub = t.script.substitute;
            // The same pointer would count as Keep, and the step would prove nothing about
            // substitution.
            ASSERT_NE(sub, old);
            // Keeps the place in the order and changes only the pointer, so the list stays right
            // for the following keys.
            std::replace(inorder.begin(), inorder.end(), old, sub);
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), shape);
            ASSERT_NO_FATAL_FAILURE(expect_sound(t, inorder));  // balances recomputed and equal
            // Root may change only when the record replaced was the root itself; for any other one
            // the parent's link changes instead.
            EXPECT_EQ(t.h->Root, old == root ? sub : root);
            EXPECT_TRUE(t.records.intact(old));
        }
        // Each key asks Free twice, once for Keep and once for Substitute, and nothing is cleared:
        // 31 records give 62 calls.
        EXPECT_EQ(t.script.calls.size(), static_cast<std::size_t>(2 * n));
    }
}

TEST(RemoveExtreme, EmptyTree) {
    ScriptedTree t(fixture::kLayouts[0]);
    EXPECT_EQ(AVL_GetMin(t.h), nullptr);
    EXPECT_EQ(AVL_GetMax(t.h), nullptr);
    AVL_DelMin(t.h, &t.script);
    AVL_DelMax(t.h, &t.script);
    EXPECT_TRUE(t.script.calls.empty());
    EXPECT_EQ(t.h->Root, nullptr);
}

// Exact shapes, including a rotation at the root that changes Root.
TEST(RemoveExtreme, Shapes) {
    struct Row {
        const char* shape;
        bool min;
        int removed;
        const char* after;
    };
    // In the last row, taking 7 leaves the right side one level high against three on the left.
    // Since 2 leans to the right, a double rotation lifts 3 to the root, and its child 4 moves
    // over to the left of 5.
    const Row rows[] = {
        {"1", true, 1, "-"},
        {"1", false, 1, "-"},
        {"1(-,2)", true, 1, "2"},      // the root without left child
        {"2(1,-)", false, 2, "1"},     // the root without right child
        {"2(1,-)", true, 1, "2"},
        {"2(1,3(-,4))", true, 1, "3(2,4)"},   // single rotation at the root
        {"3(2(1,-),4)", false, 4, "2(1,3)"},
        {"2(1,4(3,-))", true, 1, "3(2,4)"},   // double rotation at the root
        {"3(1(-,2),4)", false, 4, "2(1,3)"},
        {"3(2(1,-),5(4,6(-,7)))", true, 1, "5(3(2,4),6(-,7))"},
        {"5(2(1,3(-,4)),6(-,7))", false, 7, "3(2(1,-),5(4,6))"},
    };
    for (const Row& row : rows) {
        for (bool get : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.shape << (row.min ? " min" : " max") << (get ? " Get" : " Del"));
            ScriptedTree t(fixture::kLayouts[1]);
            t.h->Root = fixture::build(t, row.shape);
            std::vector<Node> inorder = fixture::validate(t).inorder;
            Node const extreme = row.min ? inorder.front() : inorder.back();
            // Checks the row itself before the operation, so a mistyped shape or key fails here
            // and not as a wrong removal.
            ASSERT_EQ(t.records.key(extreme), row.removed);
            if (get) {
                EXPECT_EQ(row.min ? AVL_GetMin(t.h) : AVL_GetMax(t.h), extreme);
            } else {
                row.min ? AVL_DelMin(t.h, &t.script) : AVL_DelMax(t.h, &t.script);
                ASSERT_EQ(t.script.calls.size(), 1u);
                EXPECT_EQ(t.script.calls[0].record, extreme);
                // Removal at an end takes no key from the caller, so Free is given null.
                EXPECT_EQ(t.script.calls[0].key, nullptr);
            }
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), row.after);
            expect_sound(t, without(inorder, extreme));
            EXPECT_TRUE(t.records.intact(extreme));
        }
    }
}

// Taking the first record again and again yields the in-order sequence,
// every tree in between sound; the same backwards with the last record.
TEST(RemoveExtreme, RepeatedGetYieldsTheOrder) {
    std::mt19937 rng(2718);
    // Returns nothing because the ASSERT macros inside need a void function. They end only the
    // lambda, so the loops below go on with the next tree.
    const auto drain = [](Tree& t, bool min) {
        std::vector<Node> inorder = fixture::validate(t).inorder;
        // With equal keys only the node pointers tell whether records leave in exact in-order
        // sequence, hence a list of nodes and not of keys.
        const std::vector<Node> order = min ? inorder : std::vector<Node>(inorder.rbegin(), inorder.rend());
        std::vector<Node> got;
        // Ends on the null that an empty tree gives.
        while (Node n = min ? AVL_GetMin(t.h) : AVL_GetMax(t.h)) {
            got.push_back(n);
            inorder = without(inorder, n);
            ASSERT_NO_FATAL_FAILURE(expect_sound(t, inorder)) << got.size() << " taken";
            ASSERT_LE(got.size(), order.size());
        }
        EXPECT_EQ(got, order);
        EXPECT_EQ(t.h->Root, nullptr);
    };
    for (bool min : {true, false}) {
        for (int n : {1, 2, 3, 4, 7, 20, 77, 300}) {
            SCOPED_TRACE(testing::Message() << n << " records inserted, " << (min ? "GetMin" : "GetMax"));
            Tree t(fixture::kLayouts[static_cast<std::size_t>(n) % 3]);
            // Seven records draw from just three keys, so the ends of the tree usually hold runs
            // of equal keys.
            insert_all(t, shuffled(n, n / 3 + 1, rng));
            drain(t, min);
        }
        for (int height = 1; height <= 9; ++height) {
            SCOPED_TRACE(testing::Message() << "random shape of height " << height << ", " << (min ? "GetMin" : "GetMax"));
            Tree t(fixture::kLayouts[static_cast<std::size_t>(height) % 3]);
            int next = 0;
            t.h->Root = fixture::build_random(t, height, next, rng);
            drain(t, min);
        }
    }
}

TEST(RemoveExtreme, DelKeepOrSubstitute) {
    // The first three shapes include cases where the record at the end is the root: 1 as minimum,
    // and 1 or 2 as maximum. In the last two it lies below, so both outcomes of the Root check
    // occur.
    for (const char* shape : {"1", "1(-,2)", "2(1,-)", "4(2(1,3),6(5,-))", "2(1,3(-,4))"}) {
        for (bool min : {true, false}) {
            SCOPED_TRACE(testing::Message() << shape << (min ? " DelMin" : " DelMax"));
            ScriptedTree t(fixture::kLayouts[2]);
            t.h->Root = fixture::build(t, shape);
            std::vector<Node> inorder = fixture::validate(t).inorder;
            Node const root = t.h->Root;
            t.script.answer = FreeScript::Answer::Keep;
            min ? AVL_DelMin(t.h, &t.script) : AVL_DelMax(t.h, &t.script);
            EXPECT_EQ(t.h->Root, root);
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), shape);
            expect_sound(t, inorder);

            t.script.answer = FreeScript::Answer::Substitute;
            // The list read at the start still holds, as the Keep answer left the tree unchanged.
            Node const old = min ? inorder.front() : inorder.back();
            min ? AVL_DelMin(t.h, &t.script) : AVL_DelMax(t.h, &t.script);
            std::replace(inorder.begin(), inorder.end(), old, t.script.substitute);
            EXPECT_EQ(fixture::shape_of(t, t.h->Root), shape);
            expect_sound(t, inorder);
            EXPECT_EQ(t.h->Root, old == root ? t.script.substitute : root);
            // One call for Keep and one for Substitute; the second is examined below.
            ASSERT_EQ(t.script.calls.size(), 2u);
            EXPECT_EQ(t.script.calls[1].record, old);
            EXPECT_EQ(t.script.calls[1].key, nullptr);
        }
    }
}

// A record of the caller's own, from malloc, embedding the link block.
struct HeapRecord {
    // As the first member it lies at the record's own address.
    AVL_LinkRecord links;
    int key;
};

TEST(RemoveExtreme, DelWithTheStockFreeCallbacks) {
    AVL_VirtualTable table{AVL_Malloc_RetHandleDirekt, AVL_Realloc_RetGivenHandle, AVL_Free_FreeMem, AVL_Kill_FreeMem};
    AVL_Handle* h = AVL_Konstruktor(0, &table, offsetof(HeapRecord, key), fixture::compare_int, fixture::record_report);
    ASSERT_NE(h, nullptr);
    std::mt19937 rng(12);
    for (int key : shuffled(64, 0, rng)) {
        // Allocated singly with malloc and not released anywhere in this test: once inserted, a
        // record is left to the table's Free callback.
        auto* r = static_cast<HeapRecord*>(std::malloc(sizeof(HeapRecord)));
        ASSERT_NE(r, nullptr);
        *r = HeapRecord{{nullptr, nullptr, 0}, key};
        // Insert returns the record now in the tree. The keys 0 to 63 are distinct, so that has to
        // be the new one.
        ASSERT_EQ(AVL_Insert(h, &r->key, r), r);
    }
    const avl::Links L = avl::handle_links(h);
    // Alternately the first and the last: the library releases them (a leak
    // or a double release shows under the sanitizers).
    for (int i = 0; i < 64; ++i) {
        const bool min = i % 2 == 0;
        min ? AVL_DelMin(h, nullptr) : AVL_DelMax(h, nullptr);
        const fixture::Verdict v = fixture::validate(L, h->Root);
        ASSERT_TRUE(v) << v.problem;
        ASSERT_EQ(v.inorder.size(), static_cast<std::size_t>(63 - i));
        if (!v.inorder.empty()) {
            // After step i, i / 2 + 1 records have gone from the front and (i + 1) / 2 from the
            // back. For i = 2 these are 0 and 1 in front and 63 at the back, leaving 2 to 62.
            EXPECT_EQ(static_cast<HeapRecord*>(v.inorder.front())->key, (i + 2) / 2);
            EXPECT_EQ(static_cast<HeapRecord*>(v.inorder.back())->key, 63 - (i + 1) / 2);
        }
        EXPECT_EQ(AVL_CheckBalance(h), 1);
    }
    EXPECT_EQ(h->Root, nullptr);
    AVL_Destruktor(h);

    // AVL_Free_RetNULL unlinks the record and leaves it alone.
    Tree t(fixture::kLayouts[1]);
    t.h->Root = fixture::build(t, "4(2(1,3),6(5,-))");
    std::vector<Node> inorder = fixture::validate(t).inorder;
    AVL_DelMin(t.h, nullptr);
    AVL_DelMax(t.h, nullptr);
    // Drops the first and last node of the old order, leaving 2 to 5. The list needs at least two
    // nodes for this range to be valid.
    expect_sound(t, std::vector<Node>(inorder.begin() + 1, inorder.end() - 1));
    EXPECT_TRUE(t.records.intact(inorder.front()));
    EXPECT_TRUE(t.records.intact(inorder.back()));
    EXPECT_EQ(t.records.key(inorder.front()), 1);
}

// Taking the first record of a tree and the last of its mirror image (under
// the reversed order) leaves mirror images at every step.
TEST(Mirror, MinAndMaxRemoval) {
    std::mt19937 rng(1);
    for (int n : {1, 2, 9, 50, 180}) {
        for (bool get : {true, false}) {
            SCOPED_TRACE(testing::Message() << n << " records" << (get ? ", Get" : ", Del"));
            Tree a(fixture::kLayouts[0]);
            // Under the descending order the last record of b has the smallest key, so the minimum
            // of a pairs with the maximum of b.
            Tree b(fixture::kLayouts[1], fixture::compare_int_descending);
            insert_all(a, shuffled(n, n / 2 + 1, rng));
            // The mirror is built from the shape of a and not by inserting, so both trees start as
            // exact images whatever insertion would have done.
            b.h->Root = fixture::mirror_of(b, a, a.h->Root);
            // Only a controls the loop; the check after it makes sure that b ran empty at the same
            // step.
            for (int i = 0; a.h->Root != nullptr; ++i) {
                const bool min = rng() % 2 == 0;
                if (get) {
                    Node ra = min ? AVL_GetMin(a.h) : AVL_GetMax(a.h);
                    Node rb = min ? AVL_GetMax(b.h) : AVL_GetMin(b.h);
                    // The two trees own different records, so keys are compared here and not
                    // pointers.
                    ASSERT_EQ(a.records.key(ra), b.records.key(rb));
                } else {
                    min ? AVL_DelMin(a.h, nullptr) : AVL_DelMax(a.h, nullptr);
                    min ? AVL_DelMax(b.h, nullptr) : AVL_DelMin(b.h, nullptr);
                }
                ASSERT_EQ(fixture::mirror_mismatch(a, a.h->Root, b, b.h->Root), "") << "after " << i + 1 << " removals";
            }
            EXPECT_EQ(b.h->Root, nullptr);
        }
    }
}

}  // namespace

namespace {

// A damaged chain deeper than the stack: the record the descent stops at,
// on the stack's last entry, has two children, and its replacement would be
// recorded past the stack.  It stays where it is instead (the sanitizers
// watch the stack's end).
TEST(RemovePath, RecordOnTheStacksLastEntryStaysWhereItIs) {
    Tree t(fixture::kLayouts[0]);
    const avl::Links L = t.links();
    Node root = nullptr;
    // Builds from the bottom up: each new record 2k gets the chain so far on its right and the
    // leaf 2k - 1 on its left. The result has root 2, holds 1 to 200 in order and is 100 levels
    // deep.
    for (int k = 100; k > 0; --k) {
        Node n = t.records.make(2 * k);
        L.set_child(n, avl::Side::Right, root);
        L.set_child(n, avl::Side::Left, t.records.make(2 * k - 1));
        root = n;
    }
    t.h->Root = root;
    // The largest key lies at the bottom of the chain, so the descent turns right at every record
    // until the stack ends.
    int key = 200;
    AVL_StackEntry* pos = AVL_MakeKey(t.h, &key);
    // Makes sure the chain really reached the stack's last entry; otherwise the rest would test an
    // ordinary removal.
    ASSERT_EQ(pos, t.h->Stack + avl::kHandleDepth);
    const Node at = pos->Node;
    const AVL_LinkRecord before = L.save(at);
    AVL_GetPfad(t.h, pos);
    const AVL_LinkRecord after = L.save(at);
    // Only the links of the record and the stack are checked, because a chain like this could not
    // pass the balance checks of expect_sound.
    EXPECT_EQ(after.Left, before.Left);
    EXPECT_EQ(after.Right, before.Right);
    EXPECT_EQ(t.stack_problem(), "");
    // The list of reports lives outside the tree object, so it is emptied here and not left filled
    // for later tests.
    fixture::reports.clear();
}

}  // namespace
