// The balancing core: rotations of a record whose subtrees differ by two or
// more, the repair of any height difference, the retrace of a recorded path,
// and unlinking the record at a path entry.  Everything that changes the
// tree's shape rests on these.
//
// Balance is height(right) - height(left).  Height changes are signed level
// counts: +1 a subtree grew by a level, 0 kept its height, -1 or less lost
// that many levels.
#pragma once

#include "core/links.hpp"
#include "core/path.hpp"

namespace avl {

// Repairs the record in root, whose subtree on side heavy is two or more
// levels taller than the other, by one single or double rotation; root
// receives the new subtree root.  Returns the subtree's height change (-1
// or 0); a shape no rotation repairs is left alone and gives 0.
int rotate(Links L, Side heavy, Node& root) noexcept;

// Repairs the record in root whatever its height difference, leaving every
// balance in -1..+1; root receives the new subtree root.  Writes one scratch
// entry from scratch on per rotation of its descent, never past last (a
// sound tree never needs that many; a damaged one is left part-repaired).
// Returns the height of the repaired subtree minus the record's height
// before (0 or -1 for a difference of two or more, 0 with nothing done for
// -1..+1).
int rebalance(Links L, Entry* scratch, Entry* last, Node& root) noexcept;

// Walks the path from top back to base, re-attaching each subtree to its
// parent and carrying change (the height change of the subtree at top) up
// until it dies out.  Repairs of several levels use the entries from the
// parent's on as scratch, never past last.  The caller then reads the new
// root in base->Node.
void retrace(Links L, Entry* base, Entry* top, Entry* last, int change) noexcept;

// Takes the record whose link block is saved in links out of the subtree at
// entry, putting its replacement (or null) into entry->Node; the entries
// after entry, up to last, are scratch.  Returns the subtree's height change
// (0 or -1).
int unlink_path(Links L, Entry* entry, Entry* last, LinkCopy& links) noexcept;

// Records the way from root down the links on side toward (Left: to the
// minimum) from scratch on, never past last; returns the extreme's entry.
Entry* descend_extreme(Links L, Side toward, Entry* scratch, Entry* last, Node root) noexcept;

// After the subtree in entry e (below the extreme's parent on side toward)
// changed height by change, re-attaches and rebalances each level back up to
// scratch.  Returns the height change of the whole subtree at scratch, whose
// root is then scratch->Node.
int climb_from_extreme(Links L, Side toward, Entry* scratch, Entry* e, int change) noexcept;

// Takes the extreme record on side toward out of the subtree held in root,
// rebalancing it on the way back up; entries from scratch to last are
// overwritten.  change receives the subtree's height change.  Returns the
// record, or null for an empty subtree.
Node unlink_extreme(Links L, Side toward, Entry* scratch, Entry* last, Node& root, int& change) noexcept;

}  // namespace avl

// The internal operations by their interface names, over the cores above.
std::int16_t AVL_RotateLeft(AVL_Handle* tree, void** root, void** node);
std::int16_t AVL_RotateRight(AVL_Handle* tree, void** root, void** node);
std::int16_t AVL_Rebalance(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, void** node);
void AVL_RetracePfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* top, std::int16_t change);
std::int16_t AVL_UnlinkPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* links);
void* AVL_UnlinkSubMin(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change);
void* AVL_UnlinkSubMax(AVL_Handle* tree, AVL_StackEntry* scratch, void** root, std::int16_t* change);
