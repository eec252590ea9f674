// What every algorithm of the core works on: a link policy, an order policy,
// the place that holds the tree's root, and a path stack.  The C functions
// make one from the handle at each call; a C++ tree from its own members and
// a stack on the caller's stack.
#ifndef AVLPATH_CORE_TREE_HPP
#define AVLPATH_CORE_TREE_HPP

#include "avlpath/core/path.hpp"

namespace avlpath::core {

template <class L, class O>
struct Tree {
    L links;
    O order;               // order(record, key): the key's side of the record
    Node* root;            // the tree's root, read and written through here
    Entry* base;           // the stack's base entry (a sentinel lies before it)
    Entry* last;           // the last entry a path may use
    AVL_ErrorFunc error;   // told of damaged states; null for nobody

    void report(FuncCode f, ErrCode e) const noexcept {
        if (error != nullptr) error(static_cast<std::int32_t>(f), static_cast<std::int32_t>(e));
    }
};

// A path stack of its own for a tree of any 32-bit record count: the
// sentinel, then kHandleDepth + 1 entries.
struct Stack {
    Entry entries[kHandleDepth + 2];
    Stack() noexcept { entries[0] = Entry{nullptr, kSentinel}; }
    Entry* base() noexcept { return entries + 1; }
    Entry* last() noexcept { return entries + 1 + kHandleDepth; }
};

}  // namespace avlpath::core

#endif
