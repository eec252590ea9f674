// Test support for recorded paths: a validator for positions, a compact text
// of a path for comparing two of them, and mirrored trees.
#pragma once

#include <cstdint>
#include <string>

#include "support/tree_fixture.hpp"

namespace fixture {

// What a position is expected to stand on.
enum class End {
    Record,      // a record, Direction 0
    Split,       // a record, its own Direction left unwritten
    EmptyPlace,  // null above the base entry: the empty child the entry below names
    Gap,         // a record whose Direction (-1 or +1) names its empty child; null above it
    Nothing,     // the base entry holding null
};

// Checks the sentinel, that the position lies on the stack, that the base
// entry holds the root (except for Nothing), that every entry below the
// position holds a record and -1 or +1 and leads to the next entry's record
// on that side, and that the position ends as expected.  Empty when sound,
// else what is wrong.
std::string check_path(const AVL_Handle* h, const AVL_StackEntry* pos, End end);

// The path from the base entry to pos as text: each entry's key followed by
// '<' (-1), '>' (+1) or '.' (0); "-" for a null record.  The position's own
// Direction is written only when it holds a record and own_direction is set.
std::string path_text(const Tree& t, const AVL_StackEntry* pos, bool own_direction = true);
// The text of the mirrored path: '<' and '>' swapped.
std::string mirrored(std::string text);

// Descending order of int keys, the mirror of compare_int.
std::int32_t AVL_CALL compare_int_descending(void* field, void* key);

// Links records made in dst into the mirror image of the subtree at root of
// src: same keys, children swapped, balances negated.  Returns its root.
Node mirror_of(Tree& dst, const Tree& src, Node root);
// Empty when the subtree at rb of b is the mirror image of the one at ra of
// a (keys, shape and balances), else the first difference.
std::string mirror_mismatch(const Tree& a, Node ra, const Tree& b, Node rb);

}  // namespace fixture
