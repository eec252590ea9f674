/*
 * Checks that the path stack in a handle describes a real descent through the tree, and builds and
 * compares mirror images of trees. check_path follows the entries from the base up to the
 * position, then applies the rule for the kind of end the caller expects, returning an empty
 * string or the first problem. The mirror helpers let a test run an operation on a tree and on its
 * reflection and compare paths, keys and balances with left and right exchanged.
 */
#include "support/path_check.hpp"

#include "core/path.hpp"

namespace fixture {

namespace {

std::string entry_name(const AVL_StackEntry* base, const AVL_StackEntry* e) {
    return "entry " + std::to_string(e - base);
}

}  // namespace

std::string check_path(const AVL_Handle* h, const AVL_StackEntry* pos, End end) {
    const avl::Links L = avl::handle_links(h);
    const AVL_StackEntry* const base = h->Stack;
    // The entry just before the base must still hold null and the sentinel direction; it is tested
    // first, so damage there is reported whatever the position is.
    if (base[-1].Node != nullptr || base[-1].Direction != avl::kSentinel) return "the sentinel was overwritten";
    if (pos == nullptr) return "null position";
    if (pos < base || pos > base + avl::kHandleDepth) return "position outside the path stack";
    // This end is judged before the root comparison, because the base entry must hold null here
    // even when the tree has records.
    if (end == End::Nothing) {
        if (pos != base) return "expected the base entry, got " + entry_name(base, pos);
        if (pos->Node != nullptr) return "expected the base entry holding null";
        return "";
    }
    if (base->Node != h->Root) return "the base entry does not hold the root";
    for (const AVL_StackEntry* e = base; e < pos; ++e) {
        if (e->Node == nullptr) return entry_name(base, e) + " below the position holds null";
        if (!avl::is_step(e->Direction))
            return entry_name(base, e) + " below the position holds Direction " + std::to_string(e->Direction);
        // Since the base holds the root, matching each entry with the child its predecessor names
        // proves the whole path by induction. The last round covers the position itself, so a null
        // there is known to be a truly empty child. The direction is checked first because side_of
        // needs a left or right step.
        if (L.child(e->Node, avl::side_of(e->Direction)) != e[1].Node)
            return entry_name(base, e + 1) + " is not the child on the side " + entry_name(base, e) + " names";
    }
    switch (end) {
    case End::Record:
        if (pos->Node == nullptr) return "expected a record at " + entry_name(base, pos);
        if (pos->Direction != avl::kPathEnd)
            return "the record at the position holds Direction " + std::to_string(pos->Direction);
        break;
    // Any direction is accepted here, unlike for End::Record, which demands the path-end mark.
    case End::Split:
        if (pos->Node == nullptr) return "expected a record at " + entry_name(base, pos);
        break;
    case End::EmptyPlace:
        if (pos == base) return "expected an empty place above the base entry";
        if (pos->Node != nullptr) return "expected null at " + entry_name(base, pos);
        break;
    case End::Gap:
        if (pos->Node == nullptr) return "expected a record at the gap";
        if (!avl::is_step(pos->Direction)) return "the gap's record holds Direction " + std::to_string(pos->Direction);
        if (L.child(pos->Node, avl::side_of(pos->Direction)) != nullptr) return "the gap's side is not an empty child";
        // The depth limit is tested first, so that pos[1] is not read beyond the last entry.
        if (pos == base + avl::kHandleDepth || pos[1].Node != nullptr) return "the entry above the gap does not hold null";
        break;
    case End::Nothing:
        break;
    }
    return "";
}

// Writes keys from the root up, each with its direction. A left step from 5 to 3 gives "5< 3"
// without the last entry's own direction, and "5< 3. " with it when that direction is 0. An empty
// place shows as "-".
std::string path_text(const Tree& t, const AVL_StackEntry* pos, bool own_direction) {
    std::string s;
    for (const AVL_StackEntry* e = t.h->Stack; e <= pos; ++e) {
        if (e->Node == nullptr) {
            s += "-";
            continue;
        }
        s += std::to_string(t.records.key(e->Node));
        if (e == pos && !own_direction) break;
        s += e->Direction == -1 ? "<" : e->Direction == 1 ? ">" : e->Direction == 0 ? "." : "?" + std::to_string(e->Direction);
        s += ' ';
    }
    return s;
}

std::string mirrored(std::string text) {
    // Both swaps are decided from the old character in one pass, so a swapped sign is not turned
    // back: "5< 3> -" becomes "5> 3< -".
    for (char& c : text) c = c == '<' ? '>' : c == '>' ? '<' : c;
    return text;
}

std::int32_t AVL_CALL compare_int_descending(void* field, void* key) { return -compare_int(field, key); }

// Builds new records in dst and returns the top one without setting the root of dst, which is left
// to the caller. Balances change sign along with the sides, so 1 becomes -1.
Node mirror_of(Tree& dst, const Tree& src, Node root) {
    if (root == nullptr) return nullptr;
    const avl::Links S = src.links(), D = dst.links();
    Node n = dst.records.make(src.records.key(root));
    D.set_child(n, avl::Side::Left, mirror_of(dst, src, S.child(root, avl::Side::Right)));
    D.set_child(n, avl::Side::Right, mirror_of(dst, src, S.child(root, avl::Side::Left)));
    D.set_balance(n, -S.balance(root));
    return n;
}

std::string mirror_mismatch(const Tree& a, Node ra, const Tree& b, Node rb) {
    if (ra == nullptr || rb == nullptr) return ra == rb ? "" : "one subtree is empty, the other is not";
    const avl::Links A = a.links(), B = b.links();
    const int key = a.records.key(ra);
    if (b.records.key(rb) != key) return "record " + std::to_string(key) + " faces " + std::to_string(b.records.key(rb));
    if (B.balance(rb) != -A.balance(ra)) return "record " + std::to_string(key) + ": balances are not mirrored";
    // Left subtrees of one tree are paired with right subtrees of the other, and the first
    // difference found stops the search.
    std::string left = mirror_mismatch(a, A.child(ra, avl::Side::Left), b, B.child(rb, avl::Side::Right));
    if (!left.empty()) return left;
    return mirror_mismatch(a, A.child(ra, avl::Side::Right), b, B.child(rb, avl::Side::Left));
}

}  // namespace fixture
