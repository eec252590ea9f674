// The six order walks of the C interface, each with the order it visits
// and whether it runs backward, for tests that hold every walk to the
// order the links give.
#pragma once

#include "avlpath/tree.h"

namespace fixture {

enum class Visit { Pre, In, Post };

struct CWalk {
    const char* name;
    AVL_WalkFunc step;
    Visit when;
    bool backward;  // the mirror of the forward order
};

inline constexpr CWalk kCWalks[] = {
    {"AVL_WalkSuccInorder", AVL_WalkSuccInorder, Visit::In, false},
    {"AVL_WalkPredInorder", AVL_WalkPredInorder, Visit::In, true},
    {"AVL_WalkSuccPreorder", AVL_WalkSuccPreorder, Visit::Pre, false},
    {"AVL_WalkPredPreorder", AVL_WalkPredPreorder, Visit::Pre, true},
    {"AVL_WalkSuccPostorder", AVL_WalkSuccPostorder, Visit::Post, false},
    {"AVL_WalkPredPostorder", AVL_WalkPredPostorder, Visit::Post, true},
};

}  // namespace fixture
