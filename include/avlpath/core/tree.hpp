// What every algorithm of the core works on: a link policy, an order policy,
// the place that holds the tree's root, a path stack, and whom to tell of a
// damaged state, with the codes that say which.  The C functions
// make one from the handle at each call; a C++ tree from its own members and
// a stack on the caller's stack.
#ifndef AVLPATH_CORE_TREE_HPP
#define AVLPATH_CORE_TREE_HPP

#include "avlpath/core/path.hpp"
#include "avlpath/error.h"

namespace avlpath::core {

// Which step found a damaged state (function code) and what it found (error
// code).  Both numbers are part of the interface, since a caller's handler
// may act on them.
enum class FuncCode : std::int32_t {
    MinDeepth = 5,
    VirtualNull = 12,
    WalkPredPreorder = 96,
    WalkPredPostorder = 98,
    WalkSucc = 99,  // both forward pre-order and post-order steps
    // The functions given a position that is no entry of their handle's
    // stack; the walks above and the four below report it with their own.
    GetPath = 100,
    DelPath = 101,
    WalkSuccInorder = 102,
    WalkPredInorder = 103,
    WalkLeft = 104,
    WalkRight = 105,
    WalkUp = 106,
    GetString = 107,
    TreeWrite = 108,
    SplitPath = 111,
    DelLessPath = 112,
    DelGreaterPath = 113,
    JoinPath = 116,
    // The library's internal steps on a path, given an entry outside it.
    RetracePath = 120,
    UnlinkPath = 121,
    Rebalance = 122,
    UnlinkSubMin = 123,
    UnlinkSubMax = 124,
    MakeSubLess = 125,
    MakeSubEqualLess = 126,
    DelSubTree = 127,
};

enum class ErrCode : std::int32_t {
    VirtualNull = 5,   // a callback slot holding AVL_VirtualNull was called
    BadBalance = 20,   // a balance outside -1..+1
    OutsidePath = 24,  // a walk step outside the recorded path, or a
                       // position outside the handle's stack
    NoDirection = 32,  // a path entry with Direction 0 where a side is needed
};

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
    const Entry* base() const noexcept { return entries + 1; }
    Entry* last() noexcept { return entries + 1 + kHandleDepth; }
};

}  // namespace avlpath::core

#endif
