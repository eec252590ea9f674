/*
 * Builds trees straight from links, without the tree's own insertion, and checks them by
 * recomputing heights from those links, so that neither side relies on the balancing under test.
 * Records come from chunks that never move and carry a byte pattern around their links and key,
 * which validation compares after the structure has passed. A Tree joins such records with a
 * handle whose path stack is replaced by a guarded one for the handle's lifetime. The builders
 * return a root without attaching it to the handle.
 */
#include "support/tree_fixture.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace fixture {

namespace {
constexpr unsigned char kPattern = 0xA5;
}  // namespace

Node Records::make(int key, unsigned char link_fill) {
    // A chunk is added when the count reaches 0, 1024, 2048 and so on, before the index operator
    // needs it. Growing the vector moves only the owning pointers, so records handed out earlier
    // keep their addresses.
    if (count_ % kChunk == 0) chunks_.push_back(std::make_unique<unsigned char[]>(kChunk * layout_.size));
    auto* record = static_cast<unsigned char*>((*this)[count_++]);
    std::memset(record, kPattern, layout_.size);
    std::memset(record + layout_.link, link_fill, layout_.link_bytes);
    std::memcpy(record + layout_.key, &key, sizeof key);
    return record;
}

int Records::key(Node n) const {
    int k;
    // Copied bytewise because a layout may put the key at an odd offset such as 35, where a direct
    // int read would be misaligned.
    std::memcpy(&k, static_cast<const unsigned char*>(n) + layout_.key, sizeof k);
    return k;
}

bool Records::intact(Node n) const {
    // The layouts put the link block before the key, so three stretches
    // hold the pattern: before the links, between links and key, after it.
    static const std::vector<unsigned char> pattern(256, kPattern);
    const auto* bytes = static_cast<const unsigned char*>(n);
    // With 8-byte pointers the layout {0, 24, 32} has links in bytes 0 to 17 and the key in 24 to
    // 27, leaving 18 to 23 and 28 to 31 as guards. A key placed before the end of the links would
    // make the middle length wrap around.
    const std::size_t links_end = layout_.link + layout_.link_bytes, key_end = layout_.key + sizeof(int);
    return std::memcmp(bytes, pattern.data(), layout_.link) == 0 &&
           std::memcmp(bytes + links_end, pattern.data(), layout_.key - links_end) == 0 &&
           std::memcmp(bytes + key_end, pattern.data(), layout_.size - key_end) == 0;
}

std::int32_t AVL_CALL compare_int(void* field, void* key) {
    int f;
    std::memcpy(&f, field, sizeof f);
    const int k = *static_cast<const int*>(key);
    // Only the sign carries meaning: field 10 with key 7 gives -9, any distance above 100 gives
    // -300, and a greater key gives 7. Code that expects exactly -1 or 1 fails with this
    // comparator.
    return k < f ? -3 * (f - k > 100 ? 100 : f - k) : k > f ? 7 : 0;
}

// ClearReports does not reset this count, so a test has to measure from its own starting value.
long compare_calls = 0;
std::int32_t AVL_CALL compare_int_counted(void* field, void* key) {
    ++compare_calls;
    return compare_int(field, key);
}

std::vector<Report> reports;
void AVL_CALL record_report(std::int32_t function_code, std::int32_t error_code) {
    reports.push_back({function_code, error_code});
}

namespace {

// Every test starts with no reports, whatever the tests before it left.
class ClearReports : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { reports.clear(); }
};
// The initializer runs for its side effect, registering the listener without any call from a test.
// The listener list takes ownership of the object.
[[maybe_unused]] const bool kClearsReports = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ClearReports);
    return true;
}();

const AVL_StackEntry kCanary{reinterpret_cast<void*>(std::uintptr_t{0x5A5A5A5A}), 0x5A5A};

}  // namespace

GuardedStack::GuardedStack() {
    entries_[0] = AVL_StackEntry{nullptr, avl::kSentinel};
    // Index 0 is the sentinel, so base()[-1] reaches it. The kHandleDepth + 1 usable entries
    // follow, and the canaries begin at index kHandleDepth + 2.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(avl::kHandleDepth); ++i) entries_[1 + i] = AVL_StackEntry{};
    for (std::size_t i = 0; i < kCanaries; ++i) entries_[2 + avl::kHandleDepth + i] = kCanary;
}

std::string GuardedStack::problem() const {
    if (entries_[0].Node != nullptr || entries_[0].Direction != avl::kSentinel) return "the sentinel changed";
    for (std::size_t i = 0; i < kCanaries; ++i) {
        const AVL_StackEntry& c = entries_[2 + avl::kHandleDepth + i];
        if (c.Node != kCanary.Node || c.Direction != kCanary.Direction)
            return "written " + std::to_string(i + 1) + " entries past the stack's last";
    }
    return "";
}

Tree::Tree(Layout layout, AVL_CompareFunc compare) : records(layout) {
    table.Malloc = AVL_Malloc_RetHandleDirekt;
    table.Realloc = AVL_Realloc_RetGivenHandle;
    table.Free = AVL_Free_RetNULL;
    table.Kill = AVL_Kill_Ret;
    h = AVL_Konstruktor(layout.link, &table, layout.key, compare, record_report);
    if (h == nullptr) throw std::bad_alloc();
    // The handle's own stack is remembered before the pointer is redirected into this object. That
    // pointer is also why a Tree must not be copied.
    own_stack = h->Stack;
    h->Stack = stack.base();
}

Tree::~Tree() {
    // The guarded stack is a member of Tree, not memory of the handle, so the handle must have its
    // own stack back before it is destroyed.
    h->Stack = own_stack;
    AVL_Destruktor(h);
}

namespace {

std::string name_of(const Records* r, Node n) {
    return r ? "record " + std::to_string(r->key(n)) : "record at " + std::to_string(reinterpret_cast<std::uintptr_t>(n));
}

int subtree(const avl::Links& L, Node n, int depth_left, const Records* r, Verdict& v) {
    // Once a problem is recorded the rest of the walk is skipped, so the height and the in-order
    // list are complete only when the verdict is good.
    if (n == nullptr || !v) return 0;
    if (depth_left == 0) {
        v.problem = name_of(r, n) + ": deeper than any balanced tree (cycle?)";
        return 0;
    }
    const int hl = subtree(L, L.child(n, avl::Side::Left), depth_left - 1, r, v);
    v.inorder.push_back(n);
    const int hr = subtree(L, L.child(n, avl::Side::Right), depth_left - 1, r, v);
    // The stored balance is right minus left. Heights 1 and 3 with a stored 2 pass the first test
    // and fail the range test; both look at v first, so a problem found deeper is not overwritten
    // by one that follows from it.
    const int b = L.balance(n);
    if (v && b != hr - hl)
        v.problem = name_of(r, n) + ": balance " + std::to_string(b) + ", subtrees differ by " + std::to_string(hr - hl);
    else if (v && (b < -1 || b > 1))
        v.problem = name_of(r, n) + ": balance " + std::to_string(b) + " is out of range";
    return 1 + std::max(hl, hr);
}

}  // namespace

Verdict validate(const avl::Links& L, Node root, const Records* records) {
    Verdict v;
    // A balanced tree would need about 45 million million records to go past 64 levels, so
    // reaching the limit means a cycle or a badly unbalanced tree.
    v.height = subtree(L, root, 64, records, v);
    return v;
}

Verdict validate(const Tree& t) { return validate(t, t.h->Root); }

Verdict validate(const Tree& t, Node root) {
    Verdict v = validate(t.links(), root, &t.records);
    // Equal neighbours are accepted. Keys must ascend as ints whatever comparator the handle uses,
    // so a tree in descending order is reported here.
    for (std::size_t i = 0; v && i < v.inorder.size(); ++i) {
        if (!t.records.intact(v.inorder[i]))
            v.problem = name_of(&t.records, v.inorder[i]) + ": bytes outside its link block changed";
        else if (i > 0 && t.records.key(v.inorder[i - 1]) > t.records.key(v.inorder[i]))
            v.problem = name_of(&t.records, v.inorder[i]) + ": out of key order";
    }
    return v;
}

std::vector<int> keys_of(const Records& r, const std::vector<Node>& nodes) {
    std::vector<int> keys;
    keys.reserve(nodes.size());
    for (Node n : nodes) keys.push_back(r.key(n));
    return keys;
}

namespace {

// Links n's children and sets its balance from their heights; returns n's height.
int attach(const avl::Links& L, Node n, Node left, int hl, Node right, int hr) {
    L.set_child(n, avl::Side::Left, left);
    L.set_child(n, avl::Side::Right, right);
    // The difference is stored without a range check, so a shape such as "1(,2(,3))" yields a
    // balance of 2 at its root.
    L.set_balance(n, hr - hl);
    return 1 + std::max(hl, hr);
}

struct Parser {
    Tree& t;
    const std::string& s;
    std::size_t at = 0;

    Node parse(int& height) {
        height = 0;
        // The delimiter is left for the enclosing call to consume. In "6(5,)" the right child
        // stops at the closing bracket and counts as empty, which gives 6 a balance of -1.
        if (at >= s.size() || s[at] == ',' || s[at] == ')') return nullptr;
        // A minus sign is read as an empty child before any number is tried, so shapes cannot
        // contain negative keys.
        if (s[at] == '-') {
            ++at;
            return nullptr;
        }
        std::size_t used = 0;
        const int key = std::stoi(s.substr(at), &used);
        at += used;
        Node n = t.records.make(key);
        Node left = nullptr, right = nullptr;
        int hl = 0, hr = 0;
        if (at < s.size() && s[at] == '(') {
            ++at;
            left = parse(hl);
            // Text that ends too early makes at() throw std::out_of_range, while a wrong character
            // gives std::invalid_argument.
            if (s.at(at) != ',') throw std::invalid_argument("shape: ',' expected in " + s);
            ++at;
            right = parse(hr);
            if (s.at(at) != ')') throw std::invalid_argument("shape: ')' expected in " + s);
            ++at;
        }
        height = attach(t.links(), n, left, hl, right, hr);
        return n;
    }
};

}  // namespace

Node build(Tree& t, const std::string& shape) {
    Parser p{t, shape};
    int height = 0;
    Node root = p.parse(height);
    if (p.at != shape.size()) throw std::invalid_argument("shape: trailing text in " + shape);
    return root;
}

Node build_random(Tree& t, int height, int& next_key, std::mt19937& rng) {
    if (height <= 0) return nullptr;
    // Children heights: both h-1, or one of them h-2 (unbalanced shapes are
    // favoured so that large heights stay small in records).
    int hl = height - 1, hr = height - 1;
    // Height 1 must be left out: a child height of -1 would still build an empty child, whose
    // height is 0, and the balance would be wrong. Otherwise two picks in five shorten the left
    // side, two the right and one neither.
    if (height >= 2) {
        const unsigned pick = rng() % 5;
        if (pick < 2) hl = height - 2;
        else if (pick < 4) hr = height - 2;
    }
    Node left = build_random(t, hl, next_key, rng);
    Node n = t.records.make(next_key++);
    Node right = build_random(t, hr, next_key, rng);
    attach(t.links(), n, left, hl, right, hr);
    return n;
}

// Uses 2^height - 1 keys: height 3 from key 1 links 1 to 7 under the root 4 and leaves next_key at
// 8.
Node build_perfect(Tree& t, int height, int& next_key) {
    if (height <= 0) return nullptr;
    Node left = build_perfect(t, height - 1, next_key);
    Node n = t.records.make(next_key++);
    Node right = build_perfect(t, height - 1, next_key);
    attach(t.links(), n, left, height - 1, right, height - 1);
    return n;
}

std::string shape_of(const Tree& t, Node root) {
    const avl::Links L = t.links();
    // A std::function, because the lambda has to call itself by name. Leaves get no brackets and a
    // single empty child is written as "-", so "6(5,)" comes back as "6(5,-)".
    std::function<std::string(Node)> text = [&](Node n) -> std::string {
        if (n == nullptr) return "-";
        std::string s = std::to_string(t.records.key(n));
        Node l = L.child(n, avl::Side::Left), r = L.child(n, avl::Side::Right);
        if (l || r) s += "(" + text(l) + "," + text(r) + ")";
        return s;
    };
    return text(root);
}

}  // namespace fixture
