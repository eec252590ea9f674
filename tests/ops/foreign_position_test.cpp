// Positions that are no entry of the handle's own stack: one made on
// another handle, the sentinel, one past the last entry, one between two
// entries, and null where a position is needed.  Every function that takes
// a position refuses each before anything changes: it reports (its function
// code, 24) once, returns its failure value, and both trees, both stacks
// and every record stay as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "balance/balance.hpp"
#include "core/handle.hpp"
#include "core/own_position.hpp"
#include "ops/range.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using fixture::Report;
using fixture::Tree;

constexpr const char* kShape = "8(4(2(1,3),6(5,7)),12(10(9,11),14(13,15)))";

// Everything a refused call must leave alone.
struct Snapshot {
    std::string shape;
    std::vector<unsigned char> stack;  // the sentinel to the last entry
    Node root;
    explicit Snapshot(const Tree& t)
        : shape(fixture::shape_of(t, t.h->Root)),
          stack(reinterpret_cast<const unsigned char*>(t.h->Stack - 1),
                reinterpret_cast<const unsigned char*>(t.h->Stack + avl::kHandleDepth + 1)),
          root(t.h->Root) {}
    bool operator==(const Snapshot&) const = default;
};

// A pair of trees of the same layout and keys, so that a position of one
// looks like one of the other.
struct Trees {
    Tree t{fixture::kLayouts[1]}, u{fixture::kLayouts[1]};
    Trees() {
        t.h->Root = fixture::build(t, kShape);
        u.h->Root = fixture::build(u, kShape);
    }
};

// The wrong positions, each made on the pair (after u's stack holds a path).
enum class Wrong { OtherHandle, Sentinel, PastLast, BetweenEntries, Null };
struct WrongCase {
    const char* name;
    Wrong wrong;
};
const WrongCase kWrongs[] = {
    {"another handle's", Wrong::OtherHandle},   {"the sentinel", Wrong::Sentinel},
    {"past the last entry", Wrong::PastLast}, {"between two entries", Wrong::BetweenEntries},
    {"null", Wrong::Null},
};

AVL_StackEntry* wrong_position(Trees& p, Wrong w) {
    switch (w) {
    case Wrong::OtherHandle: {
        // As the new user's first try: a record two steps into u.
        AVL_StackEntry* at = AVL_WalkSuccInorder(p.u.h, AVL_WalkSuccInorder(p.u.h, AVL_MakeMin(p.u.h)));
        EXPECT_NE(at->Node, nullptr);
        return at;
    }
    case Wrong::Sentinel: return p.t.h->Stack - 1;
    case Wrong::PastLast: return p.t.h->Stack + avl::kHandleDepth + 1;
    case Wrong::BetweenEntries:
        return reinterpret_cast<AVL_StackEntry*>(reinterpret_cast<unsigned char*>(AVL_MakeMin(p.t.h)) + 1);
    case Wrong::Null: return nullptr;
    }
    return nullptr;
}

// For AVL_TreeWrite: a walk that hands it the wrong position.
AVL_StackEntry* g_wrong = nullptr;
AVL_StackEntry* AVL_CALL wrong_walk(AVL_Handle*, AVL_StackEntry*) { return g_wrong; }
int g_texts = 0;
const char* AVL_CALL count_text(char*, void*, void*) {
    ++g_texts;
    return "";
}

// One function given the wrong position q on t: true when it returned its
// failure value.
enum Flags : unsigned {
    kNone = 0,
    kNullMeans = 1,  // null has a meaning of its own: the first position, or the end of a listing
    kMakesPath = 2,      // the call makes a path on t's stack for its other end
};
struct Call {
    const char* name;
    int function_code;
    unsigned flags;
    std::function<bool(Tree& t, AVL_StackEntry* q)> run;
};

bool walk_fails(AVL_WalkFunc step, Tree& t, AVL_StackEntry* q) { return step(t.h, q) == nullptr; }

const std::vector<Call>& calls() {
    static const std::vector<Call> table = {
        {"AVL_GetPfad", 100, kNone, [](Tree& t, AVL_StackEntry* q) { return AVL_GetPfad(t.h, q) == nullptr; }},
        {"AVL_DelPfad", 101, kNone, [](Tree& t, AVL_StackEntry* q) { AVL_DelPfad(t.h, q, nullptr, nullptr); return true; }},
        {"AVL_WalkSuccInorder", 102, kNullMeans, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkSuccInorder, t, q); }},
        {"AVL_WalkPredInorder", 103, kNullMeans, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkPredInorder, t, q); }},
        {"AVL_WalkSuccPreorder", 99, kNullMeans, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkSuccPreorder, t, q); }},
        {"AVL_WalkPredPreorder", 96, kNullMeans, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkPredPreorder, t, q); }},
        {"AVL_WalkSuccPostorder", 99, kNullMeans, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkSuccPostorder, t, q); }},
        {"AVL_WalkPredPostorder", 98, kNullMeans, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkPredPostorder, t, q); }},
        {"AVL_WalkLeft", 104, kNone, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkLeft, t, q); }},
        {"AVL_WalkRight", 105, kNone, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkRight, t, q); }},
        {"AVL_WalkUp", 106, kNone, [](Tree& t, AVL_StackEntry* q) { return walk_fails(AVL_WalkUp, t, q); }},
        {"AVL_GetString, new text", 107, kNone, [](Tree& t, AVL_StackEntry* q) { return AVL_GetString(t.h, q, nullptr) == nullptr; }},
        {"AVL_GetString, a buffer", 107, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             char buffer[256] = "untouched";
             return AVL_GetString(t.h, q, buffer) == nullptr && std::strcmp(buffer, "untouched") == 0;
         }},
        {"AVL_TreeWrite, by its walk", 108, kNullMeans,
         [](Tree& t, AVL_StackEntry* q) {
             g_wrong = q;
             g_texts = 0;
             std::FILE* sink = std::tmpfile();
             AVL_TreeWrite(t.h, nullptr, wrong_walk, count_text, sink, 40, nullptr, nullptr);
             const bool nothing = std::ftell(sink) == 0 && g_texts == 0;
             std::fclose(sink);
             return nothing;
         }},
        // The internal steps; those taking two entries are given the wrong
        // one at either end.
        {"AVL_RetracePfad, top", 120, kNone,
         [](Tree& t, AVL_StackEntry* q) { AVL_RetracePfad(t.h, t.h->Stack, q, -1); return true; }},
        {"AVL_RetracePfad, base", 120, kMakesPath,
         [](Tree& t, AVL_StackEntry* q) { AVL_RetracePfad(t.h, q, AVL_MakeMin(t.h), -1); return true; }},
        {"AVL_UnlinkPfad", 121, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             AVL_LinkRecord links{};
             AVL_SaveLinks(t.h, &links, t.h->Root);
             const AVL_LinkRecord kept = links;
             return AVL_UnlinkPfad(t.h, q, &links) == 0 && std::memcmp(&links, &kept, sizeof links) == 0;
         }},
        {"AVL_Rebalance", 122, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             Node root = t.h->Root, node = root;
             return AVL_Rebalance(t.h, q, &root, &node) == 0 && root == t.h->Root && node == root;
         }},
        {"AVL_UnlinkSubMin", 123, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             Node root = t.h->Root;
             std::int16_t change = 5;
             return AVL_UnlinkSubMin(t.h, q, &root, &change) == nullptr && root == t.h->Root && change == 0;
         }},
        {"AVL_UnlinkSubMax", 124, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             Node root = t.h->Root;
             std::int16_t change = 5;
             return AVL_UnlinkSubMax(t.h, q, &root, &change) == nullptr && root == t.h->Root && change == 0;
         }},
        {"AVL_MakeSubLess", 125, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             int key = 6;
             return AVL_MakeSubLess(t.h, q, t.h->Root, &key) == nullptr;
         }},
        {"AVL_MakeSubEqualLess", 126, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             int key = 6;
             return AVL_MakeSubEqualLess(t.h, q, t.h->Root, &key) == nullptr;
         }},
        {"AVL_SplitPfad, end", 111, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             std::int16_t dl = 5, dr = 5;
             return AVL_SplitPfad(t.h, t.h->Stack, q, &dl, &dr) == nullptr && dl == 0 && dr == 0;
         }},
        {"AVL_SplitPfad, base", 111, kMakesPath,
         [](Tree& t, AVL_StackEntry* q) {
             int key = 6;
             AVL_StackEntry* end = AVL_MakeLess(t.h, &key);
             std::int16_t dl = 5, dr = 5;
             return AVL_SplitPfad(t.h, q, end, &dl, &dr) == nullptr && dl == 0 && dr == 0;
         }},
        {"AVL_JoinPfad", 116, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             AVL_LinkRecord pieces{};
             return AVL_JoinPfad(t.h, q, &pieces, 0, 0) == 0;
         }},
        {"AVL_DelLessPfad", 112, kNone,
         [](Tree& t, AVL_StackEntry* q) {
             std::int16_t deficit = 5;
             return AVL_DelLessPfad(t.h, t.h->Stack, q, &deficit, nullptr) == nullptr && deficit == 0;
         }},
        {"AVL_DelGreaterPfad", 113, kMakesPath,
         [](Tree& t, AVL_StackEntry* q) {
             std::int16_t deficit = 5;
             return AVL_DelGreaterPfad(t.h, q, AVL_MakeMax(t.h), &deficit, nullptr) == nullptr && deficit == 0;
         }},
        {"AVL_DelSubTree", 127, kNone,
         [](Tree& t, AVL_StackEntry* q) { AVL_DelSubTree(t.h, q, t.h->Root, nullptr); return true; }},
    };
    return table;
}

// Kill must not run for a refused deletion.
int g_kills = 0;
void AVL_CALL counted_kill(void*, void*) { ++g_kills; }

TEST(ForeignPosition, EveryFunctionRefusesAndChangesNothing) {
    for (const Call& call : calls()) {
        for (const WrongCase& w : kWrongs) {
            if (w.wrong == Wrong::Null && (call.flags & kNullMeans) != 0) continue;
            SCOPED_TRACE(testing::Message() << call.name << ", " << w.name);
            Trees p;
            p.t.table.Kill = p.u.table.Kill = counted_kill;
            AVL_StackEntry* q = wrong_position(p, w.wrong);
            const Snapshot t_before(p.t), u_before(p.u);
            fixture::reports.clear();
            g_kills = 0;
            EXPECT_TRUE(call.run(p.t, q)) << "not the failure value";
            EXPECT_EQ(fixture::reports, (std::vector<Report>{{call.function_code, 24}}));
            EXPECT_EQ(g_kills, 0);
            // Nothing written: a call that makes a path for its other end
            // leaves that path on t's stack alone.
            if ((call.flags & kMakesPath) != 0) {
                EXPECT_EQ(Snapshot(p.t).shape, t_before.shape);
                EXPECT_EQ(p.t.h->Root, t_before.root);
            } else {
                EXPECT_TRUE(Snapshot(p.t) == t_before);
            }
            EXPECT_TRUE(Snapshot(p.u) == u_before);
            for (const Tree* t : {&p.t, &p.u}) {
                const fixture::Verdict v = fixture::validate(*t);
                EXPECT_TRUE(v) << v.problem;
                EXPECT_EQ(v.inorder.size(), 15u);
                EXPECT_EQ(t->stack_problem(), "");
            }
        }
    }
}

// The ends of one path given the wrong way round, each inside the stack.
TEST(ForeignPosition, PathEndsBelowTheirStartAreRefused) {
    Trees p;
    AVL_StackEntry* end = AVL_MakeMin(p.t.h);
    ASSERT_GT(end, p.t.h->Stack);
    const Snapshot before(p.t);
    std::int16_t a = 5, b = 5;
    fixture::reports.clear();
    AVL_RetracePfad(p.t.h, end, p.t.h->Stack, -1);
    EXPECT_EQ(AVL_SplitPfad(p.t.h, end, p.t.h->Stack, &a, &b), nullptr);
    EXPECT_EQ(AVL_DelLessPfad(p.t.h, end, p.t.h->Stack, &a, nullptr), nullptr);
    EXPECT_EQ(AVL_DelGreaterPfad(p.t.h, end, p.t.h->Stack, &b, nullptr), nullptr);
    EXPECT_EQ(fixture::reports, (std::vector<Report>{{120, 24}, {111, 24}, {112, 24}, {113, 24}}));
    EXPECT_TRUE(Snapshot(p.t) == before);
}

// The boundaries of the check: the base and the last entry are the stack's,
// the entries next to them outside and every address between two entries
// are not.
TEST(ForeignPosition, OwnStackIsFromTheBaseToTheLastEntry) {
    Trees p;
    const AVL_Handle* h = p.t.h;
    AVL_StackEntry* const base = p.t.h->Stack;
    for (int i = 0; i <= avl::kHandleDepth; ++i) EXPECT_TRUE(avl::on_own_stack(h, base + i)) << i;
    EXPECT_FALSE(avl::on_own_stack(h, base - 1));
    EXPECT_FALSE(avl::on_own_stack(h, base + avl::kHandleDepth + 1));
    EXPECT_FALSE(avl::on_own_stack(h, p.u.h->Stack));
    EXPECT_FALSE(avl::on_own_stack(h, nullptr));
    for (std::size_t byte = 1; byte < sizeof(AVL_StackEntry); ++byte)
        EXPECT_FALSE(avl::on_own_stack(h, reinterpret_cast<AVL_StackEntry*>(reinterpret_cast<unsigned char*>(base + 3) + byte)))
            << byte;
}

}  // namespace
