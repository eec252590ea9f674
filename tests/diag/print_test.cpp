// Text output: the drawing of a record's place, the tree and list listings
// with their widths, cuts, key ranges and line numbers, and damaged trees
// whose balances make markers of any length.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#endif

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "avlpath/list.h"
#include "core/path.hpp"
#include "support/failing_alloc.hpp"
#include "support/list_fixture.hpp"
#include "support/tree_fixture.hpp"

namespace {

using avl::Node;
using fixture::Tree;

// What write puts on a stream.  msvcrt has no memory streams: there it goes
// through a file named after this process (tmpfile, which picks a name of
// its own, once failed under wine while other test processes ran), opened in
// binary mode, so line ends stay LF.
std::string capture(const std::function<void(std::FILE*)>& write) {
#ifdef _WIN32
    static int made = 0;
    const std::string name = "capture-" + std::to_string(_getpid()) + "-" + std::to_string(++made) + ".tmp";
    std::FILE* stream = std::fopen(name.c_str(), "w+b");
    if (stream == nullptr) throw std::runtime_error("cannot open " + name);
    write(stream);
    std::string text;
    std::rewind(stream);
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    std::fclose(stream);
    std::remove(name.c_str());
    return text;
#else
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    write(stream);
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
#endif
}

// What the text callback makes of a record: "k<key>", nothing for even keys
// when skip_even, or `fill` characters written into the writer's buffer.
struct Texts {
    const fixture::Records* records;
    bool skip_even = false;
    std::size_t fill = 0;
};

const char* AVL_CALL text_of(char* buffer, void* record, void* user) {
    const Texts& t = *static_cast<const Texts*>(user);
    const int key = t.records->key(record);
    if (t.skip_even && key % 2 == 0) return nullptr;
    if (t.fill > 0) {
        std::memset(buffer, 'x', t.fill);
        buffer[t.fill] = '\0';
    } else {
        std::snprintf(buffer, 16, "k%d", key);
    }
    return buffer;
}

// The line the tree writer should make, built without printf's field rules.
std::string tree_line(unsigned n, const std::string& drawing, std::size_t field, const std::string& text) {
    char number[16];
    std::snprintf(number, sizeof number, "%08u", n);
    std::string cut = drawing.substr(0, 123);
    if (cut.size() < field) cut.append(field - cut.size(), ' ');
    return number + cut + text.substr(0, 80) + "\n";
}

std::string marker(int balance) {
    const std::string digits = std::to_string(balance);
    return "+" + (digits.size() < 2 ? " " + digits : digits) + "+";
}

std::string cells(std::size_t levels) { return std::string(3 * levels, ' '); }

std::string write_tree(Tree& t, const Texts& texts, AVL_WalkFunc walk, std::int32_t width, void* start = nullptr,
                       void* stop = nullptr) {
    return capture([&](std::FILE* f) {
        AVL_TreeWrite(t.h, const_cast<Texts*>(&texts), walk, text_of, f, width, start, stop);
    });
}

// A chain down the right links as deep as the handle's stack, every balance
// set to `balance` (a damaged tree unless it is 0 and the chain short).
Node build_chain(Tree& t, int balance) {
    std::string shape;
    const int n = avl::kHandleDepth + 1;
    for (int k = 1; k <= n; ++k) shape += std::to_string(k) + (k < n ? "(-," : "");
    shape += std::string(static_cast<std::size_t>(n - 1), ')');
    Node root = fixture::build(t, shape);
    for (Node r = root; r != nullptr; r = t.links().child(r, avl::Side::Right)) t.links().set_balance(r, balance);
    t.h->Root = root;
    return root;
}

// ---- the tree ------------------------------------------------------------------

TEST(TreeWrite, FourRecordsDrawTheTreeInBothOrders) {
    // A, the root, leans right; B its left child; C its right child, leaning
    // left to D.  Keys in order: B 1, A 2, D 3, C 4.
    Tree t(fixture::kLayouts[1]);
    t.h->Root = fixture::build(t, "2(1,4(3,-))");
    const std::string drawing[] = {"", "   + 0+", "+ 1+", "   |  + 0+", "   +-1+"};
    const Texts texts{&t.records};
    std::string forward, backward;
    for (unsigned i = 0; i < 4; ++i) {
        forward += tree_line(i, drawing[i + 1], 32, "k" + std::to_string(i + 1));
        backward += tree_line(i, drawing[4 - i], 32, "k" + std::to_string(4 - i));
    }
    EXPECT_EQ(write_tree(t, texts, AVL_WalkSuccInorder, 40), forward);
    EXPECT_EQ(write_tree(t, texts, AVL_WalkPredInorder, 40), backward);
}

TEST(TreeWrite, WidthsGiveTheDrawingField) {
    struct Row {
        std::int32_t width;
        std::size_t field;
    };
    const Row rows[] = {{8, 124}, {0, 124}, {-7, 124}, {INT32_MIN, 124}, {9, 1}, {40, 32}, {132, 124}, {300, 292}};
    Tree t(fixture::kLayouts[0]);
    t.h->Root = fixture::build(t, "1");
    const Texts texts{&t.records};
    for (const Row& r : rows)
        EXPECT_EQ(write_tree(t, texts, AVL_WalkSuccInorder, r.width), tree_line(0, "+ 0+", r.field, "k1")) << r.width;
}

TEST(TreeWrite, KeyRangesAndLineNumbers) {
    struct Row {
        const char* name;
        AVL_WalkFunc walk;
        int start, stop;  // 0: no key
        bool skip_even;
        std::vector<std::pair<unsigned, int>> lines;  // line number, key
    };
    const Row rows[] = {
        {"all", AVL_WalkSuccInorder, 0, 0, false, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}},
        {"null texts are counted", AVL_WalkSuccInorder, 0, 0, true, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
        {"from the record before the start key", AVL_WalkSuccInorder, 5, 0, false, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}},
        {"start key before every record", AVL_WalkSuccInorder, -5, 0, false, {}},
        {"start key after every record", AVL_WalkPredInorder, 50, 0, false,
         {{0, 7}, {1, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}}},
        {"a record before the stop key comes first", AVL_WalkSuccInorder, 0, 5, false, {}},
        {"down to the stop key", AVL_WalkPredInorder, 0, 5, false, {{0, 7}, {1, 6}, {2, 5}}},
        {"both keys, descending", AVL_WalkPredInorder, 6, 3, true, {{0, 5}, {2, 3}}},
    };
    Tree t(fixture::kLayouts[2]);
    int next = 1;
    t.h->Root = fixture::build_perfect(t, 3, next);
    for (const Row& r : rows) {
        const Texts texts{&t.records, r.skip_even};
        int start = r.start, stop = r.stop;
        std::string expected;
        for (const auto& [n, key] : r.lines) {
            // Depths in the perfect tree of 1..7: 4 at the root, 2 and 6 below.
            const std::size_t depth = key == 4 ? 0 : key % 4 == 2 ? 1 : 2;
            const bool turns = key == 3 || key == 5;
            expected += tree_line(n, depth == 2 ? cells(1) + (turns ? "|  " : "   ") + marker(0) : cells(depth) + marker(0),
                                  32, "k" + std::to_string(key));
        }
        EXPECT_EQ(write_tree(t, texts, r.walk, 40, r.start ? &start : nullptr, r.stop ? &stop : nullptr), expected)
            << r.name;
    }
}

TEST(TreeWrite, DrawingsAreCutAfter123AndTextsAfter80) {
    Tree t(fixture::kLayouts[0]);
    build_chain(t, 1);
    // The callback may fill the whole of its 268-byte buffer.
    const Texts texts{&t.records, false, 267};
    std::string expected;
    for (int k = 0; k <= avl::kHandleDepth; ++k)
        expected += tree_line(static_cast<unsigned>(k), cells(static_cast<std::size_t>(k)) + marker(1), 124,
                              std::string(80, 'x'));
    ASSERT_GT(3 * avl::kHandleDepth + 4, 123);
    EXPECT_EQ(write_tree(t, texts, AVL_WalkSuccInorder, 132), expected);
}

TEST(TreeWrite, AWalkReturningNullEndsTheListing) {
    static int steps;
    steps = 0;
    const AVL_WalkFunc failing = [](AVL_Handle* h, AVL_StackEntry* p) -> AVL_StackEntry* {
        return ++steps > 3 ? nullptr : AVL_WalkSuccInorder(h, p);
    };
    Tree t(fixture::kLayouts[0]);
    int next = 1;
    t.h->Root = fixture::build_perfect(t, 3, next);
    const std::string lines = write_tree(t, Texts{&t.records}, failing, 40);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);
    EXPECT_EQ(steps, 4);
}

TEST(TreeWrite, DamagedBalancesOfAnySizeStayInsideTheBuffers) {
    const int balances[] = {-32768, -10000, -100, -10, -9, -2, 0, 2, 9, 10, 99, 100, 1000, 32767};
    for (int b : balances) {
        Tree t(fixture::kLayouts[2]);
        build_chain(t, b);
        std::string expected;
        for (int k = 0; k <= avl::kHandleDepth; ++k)
            expected += tree_line(static_cast<unsigned>(k), cells(static_cast<std::size_t>(k)) + marker(b), 124, "k" + std::to_string(k + 1));
        EXPECT_EQ(write_tree(t, Texts{&t.records}, AVL_WalkSuccInorder, 132), expected) << b;

        // The deepest position: a new text holds the whole marker; a buffer of
        // the documented 3k + 5 bytes gets it cut, and nothing past it.
        AVL_StackEntry* deepest = AVL_MakeMax(t.h);
        const std::size_t k = static_cast<std::size_t>(deepest - t.h->Stack);
        const std::string full = cells(k) + marker(b);
        char* made = AVL_GetString(t.h, deepest, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made, full) << b;
        std::free(made);
        std::string buffer(3 * k + 5 + 16, '#');
        EXPECT_EQ(AVL_GetString(t.h, deepest, buffer.data()), buffer.data());
        EXPECT_EQ(std::string(buffer.c_str()), full.substr(0, 3 * k + 4)) << b;
        EXPECT_EQ(buffer.substr(3 * k + 5), std::string(16, '#')) << b;
    }
}

TEST(TreeWrite, EmptyTreeWritesNothingAndWritersAllocateNothing) {
    Tree t(fixture::kLayouts[0]);
    EXPECT_EQ(write_tree(t, Texts{&t.records}, AVL_WalkSuccInorder, 40), "");
    EXPECT_EQ(AVL_GetString(t.h, AVL_MakeRoot(t.h), nullptr), nullptr);

    int next = 1;
    t.h->Root = fixture::build_perfect(t, 4, next);
    int start = 12, stop = 3;
    const long before = failing_alloc::allocations();
    const std::string lines = write_tree(t, Texts{&t.records}, AVL_WalkPredInorder, 40, &start, &stop);
    EXPECT_EQ(failing_alloc::allocations(), before);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 9);  // 11 down to 3
}

// ---- the drawing alone -----------------------------------------------------------

TEST(GetString, NewTextsAreExactlyTheDrawing) {
    Tree t(fixture::kLayouts[1]);
    int next = 1;
    t.h->Root = fixture::build_perfect(t, 5, next);
    for (AVL_StackEntry* p = AVL_WalkSuccInorder(t.h, nullptr); p->Node; p = AVL_WalkSuccInorder(t.h, p)) {
        char* text = AVL_GetString(t.h, p, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::strlen(text), 3 * static_cast<std::size_t>(p - t.h->Stack) + 4);
        std::free(text);
    }
    failing_alloc::FailNth fail(1);
    EXPECT_EQ(AVL_GetString(t.h, AVL_MakeRoot(t.h), nullptr), nullptr);
}

TEST(GetString, AnEmptyPlaceGetsItsCellsAlone) {
    Tree t(fixture::kLayouts[0]);
    t.h->Root = fixture::build(t, "2(1,4(3,-))");
    int absent = 5;  // the empty right child of 4, two levels down
    AVL_StackEntry* place = AVL_MakeKey(t.h, &absent);
    ASSERT_EQ(place->Node, nullptr);
    char* text = AVL_GetString(t.h, place, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "      ");
    std::free(text);
}

// ---- the list --------------------------------------------------------------------

TEST(ListWrite, LinesInEitherOrderWithNullTextsCounted) {
    fixture::List l(fixture::kListLayouts[0]);
    const auto write = [&](LIST_WalkFunc walk, const Texts& texts) {
        return capture([&](std::FILE* f) { LIST_Write(l.h, const_cast<Texts*>(&texts), walk, text_of, f); });
    };
    EXPECT_EQ(write(LIST_WalkSucc, Texts{&l.records}), "");
    l.fill(3);
    const long before = failing_alloc::allocations();
    EXPECT_EQ(write(LIST_WalkSucc, Texts{&l.records, true}), "00000000: => k1\n00000002: => k3\n");
    EXPECT_EQ(write(LIST_WalkPred, Texts{&l.records}), "00000000: => k3\n00000001: => k2\n00000002: => k1\n");
    EXPECT_EQ(failing_alloc::allocations(), before);
    // The callback may fill the whole of its 84-byte buffer; 80 are written.
    const std::string long_line = "00000000: => " + std::string(80, 'x') + "\n";
    EXPECT_EQ(write(LIST_WalkSucc, Texts{&l.records, false, 83}).substr(0, long_line.size()), long_line);
}

}  // namespace
