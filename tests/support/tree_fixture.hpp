// Test support for trees: records laid out in byte buffers with guard bytes,
// an int comparator, shape builders, and an independent validator that
// recomputes every height from the links.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "avlpath/core/path.hpp"
#include "avlpath/tree.h"
#include "core/links.hpp"

namespace fixture {

using avl::Node;

// The size of a tree record's link block: two links and a balance.
inline constexpr std::uint16_t kTreeLinkBytes = 2 * sizeof(void*) + sizeof(std::int16_t);

// Where a record keeps its link block and its int key, and how big they are.
struct Layout {
    std::uint16_t link;
    std::uint16_t key;
    std::uint16_t size;
    std::uint16_t link_bytes = kTreeLinkBytes;
};

// The link block first, at an aligned offset inside, and at an odd one.
inline constexpr Layout kLayouts[] = {{0, 24, 32}, {12, 40, 48}, {5, 35, 43}};

// Records made for one layout, each a byte buffer whose bytes outside the
// link block and the key hold a pattern, so stray writes show.
class Records {
public:
    explicit Records(Layout layout) : layout_(layout) {}

    // A record with the key, its link block filled with link_fill (zero:
    // null links and balance 0, as a tree record enters the tree).
    Node make(int key, unsigned char link_fill = 0);
    int key(Node n) const;
    // The bytes outside the link block and the key still hold the pattern.
    bool intact(Node n) const;
    // The number of records made, and each by its number.
    std::size_t size() const { return count_; }
    Node operator[](std::size_t i) const { return chunks_[i / kChunk].get() + i % kChunk * layout_.size; }
    Layout layout() const { return layout_; }

private:
    // Records are cut from chunks, so a large tree stays dense in memory and
    // validating it stays cheap.
    static constexpr std::size_t kChunk = 1024;
    Layout layout_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
};

// Ascending order of int keys (the key argument is an int's address).  It
// answers with strcmp-like magnitudes, as callers' comparators may.
std::int32_t AVL_CALL compare_int(void* field, void* key);
// Counts its calls, then compares like compare_int.
std::int32_t AVL_CALL compare_int_counted(void* field, void* key);
extern long compare_calls;

// Error handler that records what was reported; emptied before every test.
struct Report {
    std::int32_t function_code;
    std::int32_t error_code;
    bool operator==(const Report&) const = default;
};
extern std::vector<Report> reports;
void AVL_CALL record_report(std::int32_t function_code, std::int32_t error_code);

// A path stack of a handle's size with the sentinel before it and canary
// entries past its last one, which no operation may write.
class GuardedStack {
public:
    GuardedStack();
    AVL_StackEntry* base() { return entries_ + 1; }
    // Empty while the sentinel and the canaries hold; else what changed.
    std::string problem() const;

private:
    static constexpr std::size_t kCanaries = 4;
    AVL_StackEntry entries_[1 + avl::kHandleDepth + 1 + kCanaries];
};

// A tree handle over a Records set, with records lent through Malloc's data
// argument and released to the caller by Free.  The handle works on a
// GuardedStack.
struct Tree {
    explicit Tree(Layout layout, AVL_CompareFunc compare = compare_int);
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    avl::Links links() const { return avl::handle_links(h); }
    // Empty while nothing was written outside the handle's stack.
    std::string stack_problem() const { return stack.problem(); }

    Records records;
    AVL_VirtualTable table{};
    AVL_Handle* h = nullptr;
    GuardedStack stack;
    AVL_StackEntry* own_stack = nullptr;  // the handle's, put back before it goes
};

struct Verdict {
    std::vector<Node> inorder;
    int height = 0;
    std::string problem;  // empty while the tree is sound
    explicit operator bool() const { return problem.empty(); }
};

// Recomputes every subtree height from the links, checks each stored balance
// against it and its range, bounds the depth (so a cycle is reported), and
// collects the in-order sequence.  Names the first bad record.
Verdict validate(const avl::Links& L, Node root, const Records* records = nullptr);
// As validate, also checking that keys ascend and guard bytes are intact:
// the handle's tree, or a tree of its records at root (a piece cut out).
Verdict validate(const Tree& t);
Verdict validate(const Tree& t, Node root);

std::vector<int> keys_of(const Records& r, const std::vector<Node>& nodes);

// Builders: they link records made from r, keys in-order from next_key on.
// A tree given as text, "k(left,right)" with "-" or nothing for an empty
// child, balances computed from the shape: "4(2(1,3),6(5,))".
Node build(Tree& t, const std::string& shape);
// A random balanced tree of exactly the given height.
Node build_random(Tree& t, int height, int& next_key, std::mt19937& rng);
// A perfect tree of the given height.
Node build_perfect(Tree& t, int height, int& next_key);
// Writes the tree back as text, in the builder's form, keys as names.
std::string shape_of(const Tree& t, Node root);

}  // namespace fixture
