// Cutting a tree along a recorded descent, joining two pieces around a
// middle record, and the one-sided extractions built on the cut: the records
// before or after a key leave as a separate balanced tree in one descent and
// one climb, whatever their number.
#include <algorithm>

#include "diag/report.hpp"
#include "ops/range.hpp"

namespace avl {

/* One level of the cut, drawn for a path going right at N (it goes to the
   left piece, with its left subtree x; the right piece gains nothing here):

          N                   left piece          right piece
         / \                     N                  (as below)
        x   (path)     ->       / \
                               x   left piece from below

   The right piece is now measured against all of N's subtree instead of
   N's right child: one level more, two when N leaned left.  N's balance
   moves by the left piece's deficit; rebalancing N then measures the result
   against one level above x, which is N's old height unless N leaned right
   (towards the path), when it was one level more. */
Cut split_path(AVL_Handle* h, Entry* base, Entry* end) noexcept {
    Cut cut;
    if (end->Node == nullptr) return cut;
    const Links L(h);
    Entry* const last = stack_last(h);
    // Invariant: cut holds the records of the subtree below e, split at the
    // gap, each piece balanced and with its deficit against that subtree.
    for (Entry* e = end;; --e) {
        if (e->Direction == kPathEnd) report(h, FuncCode::SplitPath, ErrCode::NoDirection);
        const Side path = side_of(e->Direction);
        const Side keep = opposite(path);  // the piece that takes N
        const Node n = e->Node;
        const int b = L.balance(n);
        Node& piece = cut.piece[ix(keep)];
        int& deficit = cut.deficit[ix(keep)];
        L.set_child(n, path, piece);
        piece = n;
        cut.deficit[ix(path)] -= b == sign(keep) ? 2 : 1;
        if (deficit != 0) {
            L.set_balance(n, b + sign(path) * deficit);
            deficit = rebalance(L, e + 1, last, piece) - (b == sign(path) ? 1 : 0);
        }
        if (e == base) return cut;
    }
}

int join_path(AVL_Handle* h, Entry* e, LinkCopy& pieces, int left_deficit, int right_deficit) noexcept {
    const Links L(h);
    Entry* const last = stack_last(h);
    int deficit[2] = {left_deficit, right_deficit};
    // Both deficits against the taller of the removed record's subtrees.
    if (pieces.Balance == -1)
        deficit[ix(Side::Right)] -= 1;
    else if (pieces.Balance == 1)
        deficit[ix(Side::Left)] -= 1;
    else if (pieces.Balance != 0)
        report(h, FuncCode::JoinPath, ErrCode::BadBalance);
    int balance = deficit[ix(Side::Right)] - deficit[ix(Side::Left)];

    // The middle record is the nearest one of the taller piece (the right
    // one on a tie), so the joined subtree starts as close to balanced as
    // the pieces allow.
    const Side from = balance < 0 ? Side::Left : Side::Right;
    int change = 0;
    const Node middle = unlink_extreme(L, opposite(from), e, last, child_of(pieces, from), change);
    balance += sign(from) * change;
    deficit[ix(from)] += change;
    e->Node = middle;
    const int taller = std::max(deficit[0], deficit[1]);
    if (middle == nullptr) return taller - 1;
    pieces.Balance = static_cast<std::int16_t>(balance);
    L.restore(middle, pieces);
    return rebalance(L, e + 1, last, e->Node) + taller;
}

namespace {

// The records before (take Left) or after (take Right) the gap at key leave
// the tree; ties says on which side of the gap records equal to key lie.
Node cut_at_key(AVL_Handle* h, void* key, Side ties, Side take) noexcept {
    Entry* const base = h->Stack;
    const Cut cut = split_path(h, base, make_gap(h, base, h->Root, key, ties));
    h->Root = cut.piece[ix(opposite(take))];
    return cut.piece[ix(take)];
}

}  // namespace

}  // namespace avl

using avl::Side;

AVL_StackEntry* AVL_MakeSubLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key) {
    return avl::make_gap(tree, start, root, key, Side::Right);
}

AVL_StackEntry* AVL_MakeSubEqualLess(AVL_Handle* tree, AVL_StackEntry* start, void* root, void* key) {
    return avl::make_gap(tree, start, root, key, Side::Left);
}

void* AVL_SplitPfad(AVL_Handle* tree, AVL_StackEntry* base, AVL_StackEntry* end, std::int16_t* left_deficit,
                    std::int16_t* right_deficit) {
    const avl::Cut cut = avl::split_path(tree, base, end);
    *left_deficit = static_cast<std::int16_t>(cut.deficit[0]);
    *right_deficit = static_cast<std::int16_t>(cut.deficit[1]);
    if (end->Node != nullptr) base->Node = cut.piece[1];
    return cut.piece[0];
}

std::int16_t AVL_JoinPfad(AVL_Handle* tree, AVL_StackEntry* entry, AVL_LinkRecord* pieces, std::int16_t left_deficit,
                          std::int16_t right_deficit) {
    return static_cast<std::int16_t>(avl::join_path(tree, entry, *pieces, left_deficit, right_deficit));
}

extern "C" {

AVL_API void* AVL_CALL AVL_GetLess(AVL_Handle* tree, void* key) { return avl::cut_at_key(tree, key, Side::Right, Side::Left); }
AVL_API void* AVL_CALL AVL_GetEqualLess(AVL_Handle* tree, void* key) { return avl::cut_at_key(tree, key, Side::Left, Side::Left); }
AVL_API void* AVL_CALL AVL_GetGreater(AVL_Handle* tree, void* key) { return avl::cut_at_key(tree, key, Side::Left, Side::Right); }
AVL_API void* AVL_CALL AVL_GetEqualGreater(AVL_Handle* tree, void* key) {
    return avl::cut_at_key(tree, key, Side::Right, Side::Right);
}

}  // extern "C"
