// The range machinery: cutting a subtree along a recorded descent into the
// records before and after it, destroying everything on one side of such a
// descent, and joining two pieces around a middle record; on it, the
// extractions before, after, between and outside keys, the joins of whole
// trees, and the range deletions.  No cut or join calls the comparator
// beyond its descents.  The cuts and the joins along a path measure no
// height: each piece's height is tracked as a deficit, its height minus
// that of the subtree it replaces (0 or less).  concat, which joins two
// whole trees, has no such deficit and measures both trees' heights (one
// descent along the balances each).  Deletions destroy records through a
// kill callable and read no record after it.
#ifndef AVLPATH_CORE_RANGE_HPP
#define AVLPATH_CORE_RANGE_HPP

#include "avlpath/core/balance.hpp"
#include "avlpath/core/fork.hpp"
#include "avlpath/core/measure.hpp"
#include "avlpath/core/position.hpp"
#include "avlpath/core/prefetch.hpp"

namespace avlpath::core {

// The two pieces of a cut, indexed by side (Left: the records before it),
// each with its deficit against the subtree that was cut.
struct Cut {
    Node piece[2] = {nullptr, nullptr};
    int deficit[2] = {0, 0};
};

// A key range: one key, or two bounds both included or both excluded.
enum class Bounds { Key, Closed, Open };

template <class K>
struct Range {
    K bound[2];  // lower, upper; the same key twice for Bounds::Key
    Bounds bounds;

    // The first record on the search path inside the range, whose subtree
    // holds the whole range; an entry holding null when there is none.
    template <class T>
    Entry* anchor(const T& t) const noexcept {
        if (bounds == Bounds::Key) return make_equal(t, bound[0], 0);
        return make_between(t, bound[0], bound[1], bounds == Bounds::Closed);
    }
    // Where the cut at the bound on side s sends records equal to it: into
    // the range when it includes its bounds, out of it otherwise.
    Side ties(Side s) const noexcept { return bounds == Bounds::Open ? s : opposite(s); }
    // The descent from e through the subtree at root to the gap at the bound
    // on side s.
    template <class T>
    Entry* cut(const T& t, Entry* e, Node root, Side s) const noexcept {
        return make_gap(t, e, root, bound[ix(s)], ties(s));
    }
};

template <class K>
Range<K> key_range(const K& key) noexcept {
    return {{key, key}, Bounds::Key};
}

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
// cut_upward carries cut, the pieces of the subtree below e, up the
// descent to base.  An entry with no direction is reported and taken as +1.
// The entries after each level serve as scratch once it is reached.
template <class T>
Cut cut_upward(const T& t, Entry* base, Entry* e, Cut cut) noexcept {
    const auto L = t.links;
    Entry* const last = t.last;
    // Invariant: cut holds the records of the subtree below e, split at the
    // gap, each piece balanced and with its deficit against that subtree.
    for (;; --e) {
        if (e->Direction == kPathEnd) t.report(FuncCode::SplitPath, ErrCode::NoDirection);
        const Side path = side_of(e->Direction);
        const Side keep = opposite(path);  // the piece that takes N
        const Node n = e->Node;
        const int b = L.balance(n);
        Node& piece = cut.piece[ix(keep)];
        int& deficit = cut.deficit[ix(keep)];
        L.set_child(n, path, piece);
        piece = n;
        if constexpr (decltype(L)::summarised) L.refresh(n);
        cut.deficit[ix(path)] -= b == sign(keep) ? 2 : 1;
        if (deficit != 0) {
            L.set_balance(n, b + sign(path) * deficit);
            deficit = rebalance(L, e + 1, last, piece) - (b == sign(path) ? 1 : 0);
        }
        if (e == base) return cut;
    }
}

// split_path cuts the subtree held in base along the descent recorded from
// base to end (end's record has no child on the side of its Direction).
template <class T>
Cut split_path(const T& t, Entry* base, Entry* end) noexcept {
    if (end->Node == nullptr) return {};
    return cut_upward(t, base, end, Cut{});
}

// split_around cuts the subtree held in base on either side of the record
// at entry at, which leaves it: its own subtrees start the two pieces, so
// the descent below at is not needed.
template <class T>
Cut split_around(const T& t, Entry* base, Entry* at) noexcept {
    const auto L = t.links;
    const Node n = at->Node;
    const int b = L.balance(n);
    const Children c = L.children(n);
    const Cut own{{c.left, c.right}, {b == 1 ? -2 : -1, b == -1 ? -2 : -1}};
    return at == base ? own : cut_upward(t, base, at - 1, own);
}

// Joins pieces.Left and pieces.Right, which were cut from the left and right
// subtrees of a record that has left the tree and whose balance is
// pieces.Balance, around a middle record taken from the taller piece.  The
// deficits are each piece's against the subtree it was cut from.  The result
// lands in e->Node; the entries from e on are scratch, those before it are
// untouched.  Returns the height change against the removed record's
// subtree, ready for the retrace.
template <class T>
int join_path(const T& t, Entry* e, LinkCopy& pieces, int left_deficit, int right_deficit) noexcept {
    const auto L = t.links;
    Entry* const last = t.last;
    int deficit[2] = {left_deficit, right_deficit};
    // Both deficits against the taller of the removed record's subtrees.
    if (pieces.Balance == -1)
        deficit[ix(Side::Right)] -= 1;
    else if (pieces.Balance == 1)
        deficit[ix(Side::Left)] -= 1;
    else if (pieces.Balance != 0)
        t.report(FuncCode::JoinPath, ErrCode::BadBalance);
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
    const int taller = deficit[0] > deficit[1] ? deficit[0] : deficit[1];
    if (middle == nullptr) return taller - 1;
    pieces.Balance = static_cast<std::int16_t>(balance);
    L.restore(middle, pieces);
    return rebalance(L, e + 1, last, e->Node) + taller;
}

// The records before (take Left) or after (take Right) the gap at key leave
// the tree; ties says on which side of the gap records equal to key lie.
template <class T, class K>
Node cut_at_key(const T& t, const K& key, Side ties, Side take) noexcept {
    Entry* const base = t.base;
    const Cut cut = split_path(t, base, make_gap(t, base, *t.root, key, ties));
    *t.root = cut.piece[ix(opposite(take))];
    return cut.piece[ix(take)];
}

/*          anchor                 inside:     anchor       outside:   middle
           /      \                            /    \                 /      \
     [lo | in]  [in | hi]     ->           in(L)   in(R)           lo        hi

   Returns the inside tree (take_inside) or the outside one; the other stays
   in the handle. */
template <class T, class K>
Node cut_range(const T& t, const Range<K>& range, bool take_inside) noexcept {
    const auto L = t.links;
    Entry* const base = t.base;
    Entry* const last = t.last;
    Entry* const e = range.anchor(t);
    const Node anchor = e->Node;
    if (anchor == nullptr) {  // nothing inside: the whole tree is outside
        if (take_inside) return nullptr;
        *t.root = nullptr;
        return base->Node;
    }

    LinkCopy outside = L.save(anchor);
    int outside_deficit[2] = {0, 0};
    int balance = outside.Balance;
    for (const Side s : {Side::Left, Side::Right}) {
        const Side in = opposite(s);  // the records after the lower bound, before the upper one
        const Cut cut = split_path(t, e, range.cut(t, e, L.child(anchor, s), s));
        L.set_child(anchor, s, cut.piece[ix(in)]);
        balance += sign(s) * cut.deficit[ix(in)];
        child_of(outside, s) = cut.piece[ix(s)];
        outside_deficit[ix(s)] = cut.deficit[ix(s)];
    }
    L.set_balance(anchor, balance);
    Node inside = anchor;
    rebalance(L, e, last, inside);
    if (!take_inside) *t.root = inside;

    const int change = join_path(t, e, outside, outside_deficit[0], outside_deficit[1]);
    retrace(L, base, e, last, change);
    if (!take_inside) return base->Node;
    *t.root = base->Node;
    return inside;
}

// Joins the tree at other onto side toward of the handle's tree (Right: its
// records follow the handle's).
template <class T>
void concat(const T& t, Node other, Side toward) noexcept {
    if (other == nullptr) return;
    if (*t.root == nullptr) {  // no middle record to take: other becomes the tree
        *t.root = other;
        return;
    }
    const auto L = t.links;
    Entry* const last = t.last;
    const int other_height = max_depth(L, other);
    int change = 0;
    const Node middle = unlink_extreme(L, toward, t.base, last, *t.root, change);
    const int rest_height = max_depth(L, *t.root);
    L.set_child(middle, toward, other);
    L.set_child(middle, opposite(toward), *t.root);
    L.set_balance(middle, sign(toward) * (other_height - rest_height));
    Node root = middle;
    rebalance(L, t.base, last, root);
    *t.root = root;
}

// Destroying a subtree larger than the caches waits on memory at every
// record, since the next one to destroy is usually a child of the one just
// read.  The records waiting on the work stack are known long before their
// turn, so each round the few waiting just below the newest entries get one
// more level below them fetched (levels_fetched counts the levels asked
// for); when one is taken, the first levels of its subtree are in the
// cache (the distances are prefetch.hpp's).
// del_subtree's work stack keeps a record to destroy and the number of
// levels below it asked for, where a path keeps its side.
inline Entry doomed_record(Node n) noexcept { return Entry{n, 0}; }
inline std::int32_t& levels_fetched(Entry& e) noexcept { return e.Direction; }

// One round of fetching ahead, skipping the two newest entries, whose own
// records were asked for a moment ago.
template <class LP>
void fetch_ahead(const LP L, Entry* work, Entry* top) noexcept {
    for (std::ptrdiff_t i = 2; i < 2 + kFetchAheadEntries && top - work >= i; ++i) {
        Entry& waiting = top[-i];
        std::int32_t& levels = levels_fetched(waiting);
        if (levels < kFetchAheadLevels) prefetch_level(L, waiting.Node, ++levels);
    }
}

// Destroys every record of the subtree at root, each before its subtrees
// and the right subtree before the left; entries from work to the stack's
// last hold the records still to destroy.  Links are read before kill.
// ahead: whether records are asked for ahead, as they are for a tree too
// high to lie in the caches (the whole tree's height, when the subtree is
// one part of it).
template <class T, class Kill>
void del_subtree(const T& t, Entry* work, Node root, Kill&& kill, bool ahead) noexcept {
    Entry* const last = t.last;
    if (root == nullptr || work > last) return;
    const auto L = t.links;
    // The entries from work to top hold the records still to destroy; a
    // record at depth d leaves at most d others waiting, so a subtree of
    // height k needs k entries.
    Entry* top = work;
    *top = doomed_record(root);
    // A destroyed record met again (a damaged tree with a cycle) ends the
    // deletion before it is read.
    CycleGuard guard;
    while (top >= work) {
        const Node doomed = top->Node;
        --top;
        if (guard.met_again(doomed)) return;
        const Children below = L.children(doomed);
        if (ahead) prefetch_children(below, doomed);
        kill(doomed);
        for (const Node c : {below.left, below.right})
            if (c != nullptr && top != last) *++top = doomed_record(c);
        if (ahead) fetch_ahead(L, work, top);
    }
}
template <class T, class Kill>
void del_subtree(const T& t, Entry* work, Node root, Kill&& kill) noexcept {
    del_subtree(t, work, root, kill, root != nullptr && max_depth(t.links, root) > kFetchAheadHeight);
}

// Destroys the tree at root as del_subtree does.  A fork that runs tasks
// destroys the two subtrees of each record of the top levels as two tasks
// (each record still before its subtrees), down to subtrees of fewer than
// kForkHeightDeleted levels, which del_subtree destroys on the task's own
// stack; kill must then be safe to call from several threads at once.
constexpr int kForkHeightDeleted = 12;

template <class T, class Kill, class Fork>
void del_forked(const T& t, Node n, int height, bool ahead, const Kill& kill, const Fork& fork) noexcept {
    if (n == nullptr || height < kForkHeightDeleted) return del_subtree(t, t.base, n, kill, ahead);
    const auto L = t.links;
    const Children below = L.children(n);
    const int b = L.balance(n);
    kill(n);
    run_halves(
        fork, true, t,
        [&](const T& on) noexcept { del_forked(on, below.left, height - (b == 1 ? 2 : 1), ahead, kill, fork); },
        [&](const T& on) noexcept { del_forked(on, below.right, height - (b == -1 ? 2 : 1), ahead, kill, fork); });
}

template <class T, class Kill, class Fork = Sequential>
void del_tree(const T& t, Node root, const Kill& kill, const Fork& fork = {}) noexcept {
    if constexpr (Fork::parallel) {
        const int height = static_cast<int>(max_depth(t.links, root));
        del_forked(t, root, height, height > kFetchAheadHeight, kill, fork);
    } else
        del_subtree(t, t.base, root, kill);
}

/* One level, drawn for DelLess (doomed = Left).  The path went right at N:
   N and its left subtree x are destroyed, and the kept tree from below now
   stands for all of N's subtree, one level more (two when N leaned left).
   The path went left at N: N stays, with the kept tree as its left child;
   when that is lower than N's old left subtree, N is rebalanced.

          N   path right:  kill x, kill N        N   path left:      N
         / \                                    / \                 / \
        x   kept                             (path) y    ->      kept  y   */
// Destroys, through kill, every record on side doomed of the descent from
// start to end, and rebuilds the rest of start's subtree into one balanced
// tree, returned with its deficit against that subtree.
template <class T, class Kill>
Node del_path(const T& t, Entry* start, Entry* end, Side doomed, int& deficit, Kill&& kill) noexcept {
    deficit = 0;
    if (end->Node == nullptr) return nullptr;
    const auto L = t.links;
    Entry* const last = t.last;
    const int into_doomed = sign(doomed);  // the path goes on into the doomed side: N stays
    Node kept = nullptr;
    // Invariant: kept holds the remaining records of the subtree below e,
    // balanced, deficit levels lower than that subtree.
    for (Entry* e = end;; --e) {
        int dir = e->Direction;
        if (dir == kPathEnd) {
            t.report(doomed == Side::Left ? FuncCode::DelLessPath : FuncCode::DelGreaterPath, ErrCode::NoDirection);
            dir = -into_doomed;
        }
        const Node n = e->Node;
        const int b = L.balance(n);
        if (dir == -into_doomed) {
            del_subtree(t, e + 1, L.child(n, doomed), kill);
            deficit -= b == into_doomed ? 2 : 1;
            kill(n);
        } else if (dir == into_doomed) {
            L.set_child(n, doomed, kept);
            if constexpr (decltype(L)::summarised) L.refresh(n);
            if (deficit < 0) {
                L.set_balance(n, b + into_doomed * deficit);
                deficit = rebalance(L, e, last, e->Node) - (b == into_doomed ? 1 : 0);
            }
            kept = e->Node;
        }
        if (e == start) return kept;
    }
}

// Destroys the records on side doomed of the gap at key; ties says on which
// side of the gap records equal to key lie.
template <class T, class K, class Kill>
void del_at_key(const T& t, const K& key, Side ties, Side doomed, Kill&& kill) noexcept {
    Entry* const base = t.base;
    int deficit = 0;
    *t.root = del_path(t, base, make_gap(t, base, *t.root, key, ties), doomed, deficit, kill);
}

// The anchor goes first, then the range's part of its right subtree, then
// that of its left one; the kept pieces are joined in the anchor's place.
template <class T, class K, class Kill>
void del_range(const T& t, const Range<K>& range, Kill&& kill) noexcept {
    const auto L = t.links;
    Entry* const e = range.anchor(t);
    const Node anchor = e->Node;
    if (anchor == nullptr) return;
    LinkCopy kept = L.save(anchor);
    kill(anchor);
    int deficit[2] = {0, 0};
    for (const Side s : {Side::Right, Side::Left}) {
        Node& piece = child_of(kept, s);
        piece = del_path(t, e, range.cut(t, e, piece, s), opposite(s), deficit[ix(s)], kill);
    }
    const int change = join_path(t, e, kept, deficit[0], deficit[1]);
    retrace(L, t.base, e, t.last, change);
    *t.root = t.base->Node;
}

// The records outside the range go, the upper ones first.
template <class T, class K, class Kill>
void del_outside(const T& t, const Range<K>& range, Kill&& kill) noexcept {
    for (const Side s : {Side::Right, Side::Left}) del_at_key(t, range.bound[ix(s)], range.ties(s), s, kill);
}

}  // namespace avlpath::core

#endif
