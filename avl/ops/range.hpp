// The range machinery: cutting a subtree along a recorded descent into the
// records before and after it, destroying everything on one side of such a
// descent, and joining two pieces around a middle record.  None of it calls
// the comparator or measures a height: each piece's height is tracked as a
// deficit, its height minus that of the subtree it replaces (0 or less).
#pragma once

#include "ops/position.hpp"

namespace avl {

// The two pieces of a cut, indexed by side (Left: the records before it),
// each with its deficit against the subtree that was cut.
struct Cut {
    Node piece[2] = {nullptr, nullptr};
    int deficit[2] = {0, 0};
};

// Cuts the subtree held in base along the descent recorded from base to end
// (end's record has no child on the side of its Direction).  An entry with
// no direction is reported and taken as +1.  The entries after each level
// serve as scratch once it is reached.
Cut split_path(AVL_Handle* h, Entry* base, Entry* end) noexcept;

// Joins pieces.Left and pieces.Right, which were cut from the left and right
// subtrees of a record that has left the tree and whose balance is
// pieces.Balance, around a middle record taken from the taller piece.  The
// deficits are each piece's against the subtree it was cut from.  The result
// lands in e->Node; the entries from e on are scratch, those before it are
// untouched.  Returns the height change against the removed record's
// subtree, ready for the retrace.
int join_path(AVL_Handle* h, Entry* e, LinkCopy& pieces, int left_deficit, int right_deficit) noexcept;

// Destroys, through Kill, every record on side doomed of the descent from
// start to end, and rebuilds the rest of start's subtree into one balanced
// tree, returned with its deficit against that subtree.
Node del_path(AVL_Handle* h, Entry* start, Entry* end, Side doomed, int& deficit, void* data) noexcept;

// Destroys every record of the subtree at root, each before its subtrees
// and the right subtree before the left; entries from work to the stack's
// end hold the records still to destroy.  Links are read before Kill.
void del_subtree(AVL_Handle* h, Entry* work, Node root, void* data) noexcept;

// A key range: one key, or two bounds both included or both excluded.
enum class Bounds { Key, Closed, Open };

struct Range {
    void* bound[2];  // lower, upper; the same key twice for Bounds::Key
    Bounds bounds;

    // The first record on the search path inside the range, whose subtree
    // holds the whole range; an entry holding null when there is none.
    Entry* anchor(AVL_Handle* h) const noexcept {
        if (bounds == Bounds::Key) return make_equal(h, bound[0], 0);
        return make_between(h, bound[0], bound[1], bounds == Bounds::Closed);
    }
    // Where the cut at the bound on side s sends records equal to it: into
    // the range when it includes its bounds, out of it otherwise.
    Side ties(Side s) const noexcept { return bounds == Bounds::Open ? s : opposite(s); }
    // The descent from e through the subtree at root to the gap at the bound
    // on side s.
    Entry* cut(AVL_Handle* h, Entry* e, Node root, Side s) const noexcept {
        return make_gap(h, e, root, bound[ix(s)], ties(s));
    }
};

inline Range key_range(void* key) noexcept { return {{key, key}, Bounds::Key}; }

}  // namespace avl

// The internal operations by their interface names, over the cores above.
// Deficits are signed 16-bit values.
AVL_StackEntry* AVL_MakeSubLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key);
AVL_StackEntry* AVL_MakeSubEqualLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key);
// Returns the left tree; the right tree goes into base->Node (unless the
// subtree was empty).
void* AVL_SplitPfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* end, std::int16_t* left_deficit,
                    std::int16_t* right_deficit);
std::int16_t AVL_JoinPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* pieces, std::int16_t left_deficit,
                          std::int16_t right_deficit);
void* AVL_DelLessPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit, void* data);
void* AVL_DelGreaterPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit,
                         void* data);
void AVL_DelSubTree(AVL_Handle* tree, AVL_StackEntry* work, void* root, void* data);
