// Tree measures and the balance check.  All are iterative; the three walks
// over whole trees use a path stack as their work stack, so they end any
// position held on it.  On a damaged tree every walk stays inside the stack
// and ends.
#ifndef AVLPATH_CORE_MEASURE_HPP
#define AVLPATH_CORE_MEASURE_HPP

#include <cstdint>

#include "avlpath/core/path.hpp"

namespace avlpath::core {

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
    // lose records.  Links that
    // bring a record round again (a cycle, or a record linked from two
    // places) are no tree: a record is noted at every power of two of
    // visits, and meeting the noted one again ends the count, so a cycle is
    // found within a few times its length.
    Entry* top = base - 1;  // nothing waiting; the sentinel is never written
    Node current = root, noted = nullptr;
    std::uint32_t count = 0;
    while (current != noted && count != UINT32_MAX) {
        ++count;
        if ((count & (count - 1)) == 0) noted = current;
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
    Entry current{root, 0};
    // A record met twice means links that are no tree, whose search could
    // go on for ever; records are noted as in count_nodes.
    Node noted = nullptr;
    std::uint32_t visits = 0;
    for (;;) {
        const auto depth = static_cast<std::int16_t>(current.Direction);
        if (depth < best) {
            if (current.Node == nullptr) {
                best = depth;
            } else if (current.Node == noted) {
                break;
            } else {
                ++visits;
                if ((visits & (visits - 1)) == 0) noted = current.Node;
                const int b = L.balance(current.Node);
                if (b < -1 || b > 1) {
                    t.report(FuncCode::MinDeepth, ErrCode::BadBalance);
                } else if (top + 2 <= last) {
                    // The lower side is taken next, the left one on a tie.
                    const Side next = b < 0 ? Side::Right : Side::Left;
                    *++top = Entry{L.child(current.Node, opposite(next)), depth + 1};
                    *++top = Entry{L.child(current.Node, next), depth + 1};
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
    Entry current{root, height};
    // Expected heights fall by at least one per level and every push is made
    // at an expected height of 1 or more, so at most `height` entries are used.
    for (;;) {
        if (current.Node == nullptr) {
            if (current.Direction != 0) return 0;
            if (top < base) return 1;
            current = *top--;
            continue;
        }
        const int e = current.Direction;
        if (e <= 0) return 0;
        const int b = L.balance(current.Node);
        if (b < -1 || b > 1) return 0;
        *++top = Entry{L.child(current.Node, Side::Right), b < 0 ? e - 2 : e - 1};
        current = Entry{L.child(current.Node, Side::Left), b > 0 ? e - 2 : e - 1};
    }
}

}  // namespace avlpath::core

#endif
