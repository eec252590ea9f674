// Destroying records through the Kill callback: everything on one side of a
// key, between or outside two keys, or the whole tree.  A one-sided deletion
// works along one descent, destroying the subtrees that hang off it on the
// doomed side and rebuilding the kept records level by level from height
// deficits; its cost is the height plus the records destroyed.  No record
// is read after its Kill returns, since Kill may release it.
#include "diag/measure.hpp"
#include "diag/report.hpp"
#include "ops/range.hpp"

namespace avl {

namespace {

// Destroying a subtree larger than the caches waits on memory at every
// record, since the next one to destroy is usually a child of the one just
// read.  The records waiting on the work stack are known long before their
// turn, so each round the few waiting just below the newest entries get one
// more level below them fetched (their entry's Direction counts the levels
// asked for); when one is taken, the first levels of its subtree are in the
// cache.  Measured on 500 000 destroyed records: 27 ms without, 11 ms with.
constexpr std::int32_t kFetchAheadHeight = 14;  // lower subtrees fit the caches
constexpr int kFetchAheadLevels = 3;
constexpr std::ptrdiff_t kFetchAheadEntries = 4;

// Asks for the records `level` levels below n; the levels above were asked
// for in earlier rounds and are expected in the cache.
void prefetch_level(Links L, Node n, int level) noexcept {
    const Children c = L.children(n);
    if (level == 1) return c.prefetch();
    for (const Node child : {c.left, c.right})
        if (child != nullptr) prefetch_level(L, child, level - 1);
}

// One round of fetching ahead, skipping the two newest entries, whose own
// records were asked for a moment ago.
void fetch_ahead(Links L, Entry* work, Entry* top) noexcept {
    for (std::ptrdiff_t i = 2; i < 2 + kFetchAheadEntries && top - work >= i; ++i) {
        Entry& waiting = top[-i];
        if (waiting.Direction < kFetchAheadLevels) prefetch_level(L, waiting.Node, ++waiting.Direction);
    }
}

}  // namespace

void del_subtree(AVL_Handle* h, Entry* work, Node root, void* data) noexcept {
    Entry* const last = stack_last(h);
    if (root == nullptr || work > last) return;
    const Links L(h);
    const auto kill = h->Virtuals->Kill;
    const bool ahead = max_depth(L, root) > kFetchAheadHeight;
    // The entries from work to top hold the records still to destroy; a
    // record at depth d leaves at most d others waiting, so a subtree of
    // height k needs k entries.
    Entry* top = work;
    *top = Entry{root, 0};
    // Links that bring a destroyed record round again (a damaged tree with a
    // cycle) would go on for ever: a record is noted at every power of two
    // of visits, and meeting it again ends the deletion before it is read.
    Node noted = nullptr;
    std::uint32_t visits = 0;
    while (top >= work) {
        const Node doomed = top->Node;
        --top;
        if (doomed == noted) return;
        ++visits;
        if ((visits & (visits - 1)) == 0) noted = doomed;
        const Children below = L.children(doomed);
        if (ahead) below.prefetch();
        kill(doomed, data);
        for (const Node c : {below.left, below.right})
            if (c != nullptr && top != last) *++top = Entry{c, 0};
        if (ahead) fetch_ahead(L, work, top);
    }
}

/* One level, drawn for DelLess (doomed = Left).  The path went right at N:
   N and its left subtree x are destroyed, and the kept tree from below now
   stands for all of N's subtree, one level more (two when N leaned left).
   The path went left at N: N stays, with the kept tree as its left child;
   when that is lower than N's old left subtree, N is rebalanced.

          N   path right:  kill x, kill N        N   path left:      N
         / \                                    / \                 / \
        x   kept                             (path) y    ->      kept  y   */
Node del_path(AVL_Handle* h, Entry* start, Entry* end, Side doomed, int& deficit, void* data) noexcept {
    deficit = 0;
    if (end->Node == nullptr) return nullptr;
    const Links L(h);
    Entry* const last = stack_last(h);
    const int into_doomed = sign(doomed);  // the path goes on into the doomed side: N stays
    Node kept = nullptr;
    // Invariant: kept holds the remaining records of the subtree below e,
    // balanced, deficit levels lower than that subtree.
    for (Entry* e = end;; --e) {
        int dir = e->Direction;
        if (dir == kPathEnd) {
            report(h, doomed == Side::Left ? FuncCode::DelLessPath : FuncCode::DelGreaterPath, ErrCode::NoDirection);
            dir = -into_doomed;
        }
        const Node n = e->Node;
        const int b = L.balance(n);
        if (dir == -into_doomed) {
            del_subtree(h, e + 1, L.child(n, doomed), data);
            deficit -= b == into_doomed ? 2 : 1;
            h->Virtuals->Kill(n, data);
        } else if (dir == into_doomed) {
            L.set_child(n, doomed, kept);
            if (deficit < 0) {
                L.set_balance(n, b + into_doomed * deficit);
                deficit = rebalance(L, e, last, e->Node) - (b == into_doomed ? 1 : 0);
            }
            kept = e->Node;
        }
        if (e == start) return kept;
    }
}

namespace {

// Destroys the records on side doomed of the gap at key; ties says on which
// side of the gap records equal to key lie.
void del_at_key(AVL_Handle* h, void* key, Side ties, Side doomed, void* data) noexcept {
    Entry* const base = h->Stack;
    int deficit = 0;
    h->Root = del_path(h, base, make_gap(h, base, h->Root, key, ties), doomed, deficit, data);
}

// The anchor goes first, then the range's part of its right subtree, then
// that of its left one; the kept pieces are joined in the anchor's place.
void del_range(AVL_Handle* h, const Range& range, void* data) noexcept {
    const Links L(h);
    Entry* const e = range.anchor(h);
    const Node anchor = e->Node;
    if (anchor == nullptr) return;
    LinkCopy kept = L.save(anchor);
    h->Virtuals->Kill(anchor, data);
    int deficit[2] = {0, 0};
    for (const Side s : {Side::Right, Side::Left}) {
        Node& piece = child_of(kept, s);
        piece = del_path(h, e, range.cut(h, e, piece, s), opposite(s), deficit[ix(s)], data);
    }
    const int change = join_path(h, e, kept, deficit[0], deficit[1]);
    retrace(L, h->Stack, e, stack_last(h), change);
    h->Root = h->Stack->Node;
}

// The records outside the range go, the upper ones first.
void del_outside(AVL_Handle* h, const Range& range, void* data) noexcept {
    for (const Side s : {Side::Right, Side::Left}) del_at_key(h, range.bound[ix(s)], range.ties(s), s, data);
}

}  // namespace

}  // namespace avl

using avl::Bounds;
using avl::Side;

void* AVL_DelLessPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit, void* data) {
    int d = 0;
    void* kept = avl::del_path(tree, start, end, Side::Left, d, data);
    *deficit = static_cast<std::int16_t>(d);
    return kept;
}

void* AVL_DelGreaterPfad(AVL_Handle* tree, AVL_StackEntry* start, AVL_StackEntry* end, std::int16_t* deficit,
                         void* data) {
    int d = 0;
    void* kept = avl::del_path(tree, start, end, Side::Right, d, data);
    *deficit = static_cast<std::int16_t>(d);
    return kept;
}

void AVL_DelSubTree(AVL_Handle* tree, AVL_StackEntry* work, void* root, void* data) {
    avl::del_subtree(tree, work, root, data);
}

extern "C" {

AVL_API void AVL_CALL AVL_DelLess(AVL_Handle* tree, void* key, void* data) { avl::del_at_key(tree, key, Side::Right, Side::Left, data); }
AVL_API void AVL_CALL AVL_DelEqualLess(AVL_Handle* tree, void* key, void* data) {
    avl::del_at_key(tree, key, Side::Left, Side::Left, data);
}
AVL_API void AVL_CALL AVL_DelGreater(AVL_Handle* tree, void* key, void* data) {
    avl::del_at_key(tree, key, Side::Left, Side::Right, data);
}
AVL_API void AVL_CALL AVL_DelEqualGreater(AVL_Handle* tree, void* key, void* data) {
    avl::del_at_key(tree, key, Side::Right, Side::Right, data);
}
AVL_API void AVL_CALL AVL_DelBetweenKey(AVL_Handle* tree, void* key, void* data) { avl::del_range(tree, avl::key_range(key), data); }
AVL_API void AVL_CALL AVL_DelBetweenEqualEqual(AVL_Handle* tree, void* low, void* high, void* data) {
    avl::del_range(tree, {{low, high}, Bounds::Closed}, data);
}
AVL_API void AVL_CALL AVL_DelBetweenGreaterLess(AVL_Handle* tree, void* low, void* high, void* data) {
    avl::del_range(tree, {{low, high}, Bounds::Open}, data);
}
AVL_API void AVL_CALL AVL_DelOutsideKey(AVL_Handle* tree, void* key, void* data) { avl::del_outside(tree, avl::key_range(key), data); }
// Keeps low < record < high.
AVL_API void AVL_CALL AVL_DelOutsideEqualEqual(AVL_Handle* tree, void* low, void* high, void* data) {
    avl::del_outside(tree, {{low, high}, Bounds::Open}, data);
}
// Keeps low <= record <= high.
AVL_API void AVL_CALL AVL_DelOutsideLessGreater(AVL_Handle* tree, void* low, void* high, void* data) {
    avl::del_outside(tree, {{low, high}, Bounds::Closed}, data);
}
AVL_API void AVL_CALL AVL_DelTree(AVL_Handle* tree, void* data) {
    avl::del_subtree(tree, tree->Stack, tree->Root, data);
    tree->Root = nullptr;
}

}  // extern "C"
