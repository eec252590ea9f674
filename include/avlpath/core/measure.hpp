// Tree measures and the balance check.  All are iterative; the three walks
// over whole trees use a path stack as their work stack, so they end any
// position held on it.  On a damaged tree every walk stays inside the stack
// and ends.
#ifndef AVLPATH_CORE_MEASURE_HPP
#define AVLPATH_CORE_MEASURE_HPP

#include <cstdint>

#include "avlpath/core/tree.hpp"

namespace avlpath::core {

// Links that bring a record round again (a cycle, or a record linked from
// two places) are no tree, and a walk over them would go on for ever.  The
// guard notes a record at every power of two of visits; meeting the noted
// one again ends the walk, so a simple cycle is found within a few times its
// length (an adversarial shape only at the 2^32 visit bound).
class CycleGuard {
public:
    // Whether n is the record noted; otherwise counts the visit of n.
    bool met_again(Node n) noexcept {
        if (n == noted_) return true;
        ++visits_;
        if ((visits_ & (visits_ - 1)) == 0) noted_ = n;
        return false;
    }

private:
    Node noted_ = nullptr;
    std::uint32_t visits_ = 0;
};

// The work stacks of min_depth and check_balance keep a record (or null)
// and a level where a path keeps its side: the record's depth below the
// root (min_depth), or the height its subtree must have (check_balance).
inline Entry at_level(Node n, int level) noexcept { return Entry{n, level}; }
inline int level_of(const Entry& e) noexcept { return e.Direction; }

// max_depth: the height of the tree at n (0 for an empty one), read off the
// balances in one descent that takes the lower subtree at every record and
// counts the taller side's extra level.  A balance outside -1..+1 ends the
// descent there (the answer is then a lower bound), and so does a depth no
// tree of 32-bit record count reaches.
template <class LP>
std::int32_t max_depth(const LP L, Node n) noexcept {
    std::int32_t height = 0;
    for (int level = 0; n != nullptr && level <= kHandleDepth; ++level) {
        const int b = L.balance(n);
        if (b < -1 || b > 1) return height + 1;
        height += b == 0 ? 1 : 2;
        n = L.child(n, b > 0 ? Side::Left : Side::Right);
    }
    return height;
}

template <class T>
std::uint32_t count_nodes(const T& t, Node root) noexcept {
    const auto L = t.links;
    Entry* const base = t.base;
    Entry* const last = t.last;
    if (root == nullptr) return 0;
    // A record with two children leaves its right one waiting on the stack
    // (unless that is a leaf) while the count goes on with the left one, so
    // only shapes with more such records on one path than the stack holds
    // lose records.
    Entry* top = base - 1;  // nothing waiting; the sentinel is never written
    Node current = root;
    CycleGuard guard;
    std::uint32_t count = 0;
    while (count != UINT32_MAX && !guard.met_again(current)) {
        ++count;
        const Children below = L.children(current);
        if (below.left != nullptr && below.right != nullptr) {
            // A leaf on the right is counted at once instead of waiting.
            const Children beside = L.children(below.right);
            if (beside.left == nullptr && beside.right == nullptr)
                ++count;
            else if (top != last)
                (++top)->Node = below.right;
            current = below.left;
        } else if (below.left != nullptr || below.right != nullptr) {
            current = below.left != nullptr ? below.left : below.right;
        } else if (top >= base) {
            current = (top--)->Node;
        } else {
            break;
        }
    }
    return count;
}

template <class T>
std::int16_t min_depth(const T& t, Node root) noexcept {
    const auto L = t.links;
    Entry* const base = t.base;
    Entry* const last = t.last;
    if (root == nullptr) return 0;
    std::int16_t best = 32767;
    Entry* top = base - 1;  // nothing pushed yet; the sentinel is never written
    Entry current = at_level(root, 0);
    CycleGuard guard;
    for (;;) {
        const auto depth = static_cast<std::int16_t>(level_of(current));
        if (depth < best) {
            if (current.Node == nullptr) {
                best = depth;
            } else if (guard.met_again(current.Node)) {
                break;
            } else {
                const int b = L.balance(current.Node);
                if (b < -1 || b > 1) {
                    t.report(FuncCode::MinDeepth, ErrCode::BadBalance);
                } else if (top + 2 <= last) {
                    // The lower side is taken next, the left one on a tie.
                    const Side next = b < 0 ? Side::Right : Side::Left;
                    *++top = at_level(L.child(current.Node, opposite(next)), depth + 1);
                    *++top = at_level(L.child(current.Node, next), depth + 1);
                }
            }
        }
        if (top < base) break;
        current = *top--;
    }
    return best;
}

template <class T>
std::int32_t check_balance(const T& t, Node root) noexcept {
    const auto L = t.links;
    Entry* const base = t.base;
    const int height = static_cast<std::int16_t>(max_depth(L, root));
    if (height > kHandleDepth) return 0;  // no tree the stack can hold is that high
    Entry* top = base - 1;
    Entry current = at_level(root, height);
    // Expected heights fall by at least one per level and every push is made
    // at an expected height of 1 or more, so at most `height` entries are used.
    for (;;) {
        if (current.Node == nullptr) {
            if (level_of(current) != 0) return 0;
            if (top < base) return 1;
            current = *top--;
            continue;
        }
        const int e = level_of(current);
        if (e <= 0) return 0;
        const int b = L.balance(current.Node);
        if (b < -1 || b > 1) return 0;
        *++top = at_level(L.child(current.Node, Side::Right), b < 0 ? e - 2 : e - 1);
        current = at_level(L.child(current.Node, Side::Left), b > 0 ? e - 2 : e - 1);
    }
}

}  // namespace avlpath::core

#endif
