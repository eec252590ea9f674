// The balancing core: rotations of a record whose subtrees differ by two or
// more, the repair of any height difference, the retrace of a recorded path,
// and unlinking the record at a path entry.  Everything that changes the
// tree's shape rests on these.
//
// Balance is height(right) - height(left).  Height changes are signed level
// counts: +1 a subtree grew by a level, 0 kept its height, -1 or less lost
// that many levels.
#ifndef AVLPATH_CORE_BALANCE_HPP
#define AVLPATH_CORE_BALANCE_HPP

#include "avlpath/core/descend.hpp"

namespace avlpath::core {

// Summaries, tier one (a policy with `summarised`; nothing for the plain
// ones): after the subtree at entry e changed, refresh_path recomputes e's
// record and those above it, up to base, and stops at the first above e
// whose summary came out unchanged: the shape above it did not change, so
// neither do the summaries there.  It is the one climb every algorithm
// makes; the other place that recomputes is rotate.  An operation that
// keeps the summaries by deltas (tier two, Deltas) makes no climb.
template <class LP>
void refresh_path(const LP L, Entry* base, Entry* e) noexcept {
    if constexpr (LP::summarised && !LP::by_delta) {
        L.refresh(e->Node);
        while (e != base)
            if (!L.refresh((--e)->Node)) return;
    }
}

// Single and double rotations, written once for a heavy side.  The balance
// updates are relative (k - 2, k - 3, ...), so they stay right for any
// height difference k, which the repair of large differences relies on.
//
// rotate repairs the record in root, whose subtree on side heavy is two or
// more levels taller than the other, by one single or double rotation; root
// receives the new subtree root.  Returns the subtree's height change (-1
// or 0); a shape no rotation repairs is left alone and gives 0.  The
// records it moves have their summaries made right (L.rotated: refreshed,
// lowest first, from the summaries below them, which must be right).
/* Drawn for heavy == Right; s = sign(heavy) folds the mirror case into the
   same lines.

        A                  B              A                     C
       / \                / \            / \                  /   \
      x   B      ->      A   z          x   B      ->        A     B
         / \            / \                / \              / \   / \
        y   z          x   y              C   z            x  c1 c2  z
                                         / \
     single: B not heavy towards A      c1  c2     double: B heavy towards A
 */
// The single rotation's step, for a known a and b, k and kb (an
// appender's spine knows them all): returns b, the new root.
template <class LP>
Node lift_single(const LP L, Side heavy, Node a, Node b, int k, int kb) noexcept {
    const Side light = opposite(heavy);
    const int s = sign(heavy);
    L.set_child(a, heavy, L.child(b, light));
    L.set_child(b, light, a);
    L.set_balance(a, s * (k - 1 - kb));
    L.set_balance(b, s * (kb - 1));
    L.rotated(a, b, heavy);
    return b;
}

template <class LP>
int rotate(const LP L, Side heavy, Node& root) noexcept {
    const Side light = opposite(heavy);
    const int s = sign(heavy);
    const Node a = root;
    const Node b = L.child(a, heavy);
    if (b == nullptr) return 0;  // a balance that lies about an empty side
    const int k = s * L.balance(a);  // 2 or more
    const int kb = s * L.balance(b);

    if (kb == 0 || kb == 1) {
        root = lift_single(L, heavy, a, b, k, kb);
        return kb == 1 ? -1 : 0;
    }
    if (kb != -1) return 0;

    const Node c = L.child(b, light);
    if (c == nullptr) return 0;
    const int kc = s * L.balance(c);
    L.set_child(a, heavy, L.child(c, light));
    L.set_child(b, light, L.child(c, heavy));
    L.set_child(c, heavy, b);
    L.set_child(c, light, a);
    const int ka = kc == 1 ? k - 3 : k - 2;
    L.set_balance(a, s * ka);
    L.set_balance(b, kc == -1 ? s : 0);
    // C keeps its balance where A is still at least as high on C's old side.
    if (kc == -1 || (kc == 1 && ka < 0)) L.set_balance(c, 0);
    L.rotated(a, b, c, heavy);
    root = c;
    return -1;
}


// rebalance's scratch entries hold the root a rotation of its descent left
// and that rotation's height change (-1 or 0) where a path keeps its side.
inline void note_rotation(Entry& e, Node top, int change) noexcept { e = Entry{top, change}; }
inline int noted_change(const Entry& e) noexcept { return e.Direction; }

// rebalance repairs the record in root whatever its height difference,
// leaving every balance in -1..+1; root receives the new subtree root.
// Rotating at the record moves its light side one level down; repeating
// that until the record is balanced pushes it down the heavy side.  Each
// rotation leaves a subtree whose height is known relative to what its
// parent's balance assumed, so a climb over the recorded roots fixes the
// balances (rotating once more where a level ends up two short).  Writes one
// scratch entry from scratch on per rotation of its descent, never past last
// (a sound tree never needs that many; a damaged one is left part-repaired).
// Returns the height of the repaired subtree minus the record's height
// before (0 or -1 for a difference of two or more, 0 with nothing done for
// -1..+1).  The subtree's summaries come out right when those below the
// record were (the record's own is recomputed even when nothing moves).
template <class LP>
int rebalance(const LP L, Entry* scratch, Entry* last, Node& root) noexcept {
    const int k = L.balance(root);
    const Side heavy = k > 0 ? Side::Right : Side::Left;
    if (k >= -1 && k <= 1) {
        L.refresh(root);
        return 0;
    }
    if (k == 2 || k == -2 || scratch > last) return rotate(L, heavy, root);
    const Side light = opposite(heavy);
    const int s = sign(heavy);
    const Node x = root;

    // Descent: each rotation hangs x one level lower, below the new root it
    // records in the next scratch entry with its height change.  A rotation
    // that cannot be made (a damaged tree whose balances lie) ends it.
    Entry* w = scratch;
    do {
        Node top = x;
        const int change = rotate(L, heavy, top);
        if (top == x) break;
        note_rotation(*w++, top, change);
    } while (w <= last && s * L.balance(x) > 1);
    if (w == scratch) {
        L.refresh(root);
        return 0;
    }

    // Climb: c is how much lower the subtree below the current root is than
    // its balance assumed; it is 0 or -1 whenever a level is entered.
    --w;
    int c = noted_change(*w);
    Node child = w->Node;
    while (w != scratch) {
        --w;
        Node parent = w->Node;
        L.set_child(parent, light, child);
        if (c == -1) {
            L.set_balance(parent, L.balance(parent) + s);
            const int lean = s * L.balance(parent);
            if (lean == 0)
                c = noted_change(*w) - 1;
            else if (lean == 1)
                c = noted_change(*w);
            else
                c = rotate(L, heavy, parent) + noted_change(*w);
        } else {
            c = noted_change(*w);
        }
        L.refresh(parent);
        child = parent;
    }
    root = child;
    return c;
}


// The retrace: after the subtree at the top of a recorded path changed
// height, walk the path back to the base, re-attaching each level's subtree
// (whose root a rotation below may have replaced) and adjusting balances
// until the change dies out.  Repairs of several levels use the entries from
// the parent's on as scratch, never past last.  The caller then reads the
// new root in base->Node.

// ---- growth by one level ------------------------------------------------
// Every insertion ends here, whatever form its path takes: entries (grow),
// a word of sides (insert_unrecorded) or an appender's spine (link_at_end).
// The growth climbs to the deepest record on the path that leans either way
// (lean): every record below it was balanced and now leans toward the path,
// so none needs a test.  lean ends the growth (end_growth): leaning away
// from the path it becomes balanced; leaning toward it, it is two levels
// out, and one rotation takes its subtree back to its old height.
/* Drawn for a path going right; balances before -> after:

      L -1 -> 0                  L +1 -> +2, rotated:        P 0
     / \                          \                         / \
        P 0 -> +1                   P 0 -> +1             L 0   N
         \                           \
          N                           N
 */
// A summarised policy has every summary on the path recomputed before any
// rotation (one climb, which may stop where a summary does not change, the
// shape being unchanged then), so that the rotation refreshes only what it
// moves.

// lean's subtree on the side of step (-1, +1) grew by one level.  Leaning
// away from it, lean is balanced now and the growth ends; leaning toward
// it, lean is rotated (receiving the new root), which takes its subtree
// back to its old height, or, where a retrace's subtree grew with its root
// balanced, leaves it higher, and the growth goes on above.
enum class Growth { Ends, Rotated, GoesOn };

template <class LP>
Growth end_growth(const LP L, int step, Node& lean) noexcept {
    const int b = L.balance(lean) + step;
    L.set_balance(lean, b);
    if (b != 2 * step) return Growth::Ends;
    return rotate(L, step > 0 ? Side::Right : Side::Left, lean) == 0 ? Growth::GoesOn : Growth::Rotated;
}

// From top up, every balanced record with a side leans toward the path
// now; returns the first entry that ends the growth there, whose record
// leans either way or whose path goes no side (the sentinel before base for
// none).
template <class LP>
Entry* lean_toward_path(const LP L, Entry* base, Entry* top) noexcept {
    Entry* p = top - 1;
    for (; p >= base && is_step(p->Direction) && L.balance(p->Node) == 0; --p) L.set_balance(p->Node, p->Direction);
    return p;
}

// The growth's end at lean, an entry with a side, then on above it for as
// long as a rotation leaves a subtree higher; the height change of the
// subtree at base.
template <class LP>
int end_growth_at(const LP L, Entry* base, Entry* lean) noexcept {
    for (;;) {
        const Growth g = end_growth(L, lean->Direction, lean->Node);
        if (g == Growth::Ends) return 0;
        if (lean != base) reattach(L, lean[-1], lean->Node);
        if (g == Growth::Rotated) return 0;
        lean = lean_toward_path(L, base, lean);
        if (lean < base) return 1;
        if (!is_step(lean->Direction)) return 0;
    }
}

// Growth by one level of the subtree at top, which its parent does not link
// to yet, when lean is the deepest entry above it that leans (an
// insertion's descent notes it on its way down, the sentinel before base
// for none), or without one (the climb finds it, or an entry with no side,
// where the growth stops).  Returns the height change of the subtree at
// base: +1 when the growth went all the way, else 0.  The summaries in
// top's subtree must be right; every one on the path comes out right.
template <class LP>
int grow(const LP L, Entry* base, Entry* lean, Entry* top) noexcept {
    // A descent gives each entry above top a side.
    if (top != base) L.set_child(top[-1].Node, side_of(top[-1].Direction), top->Node);
    refresh_path(L, base, top);
    for (Entry* p = top - 1; p != lean; --p) L.set_balance(p->Node, p->Direction);
    return lean < base ? 1 : end_growth_at(L, base, lean);
}

template <class LP>
int grow(const LP L, Entry* base, Entry* top) noexcept {
    if (top != base) reattach(L, top[-1], top->Node);
    refresh_path(L, base, top);
    Entry* const lean = lean_toward_path(L, base, top);
    if (lean < base) return 1;
    return is_step(lean->Direction) ? end_growth_at(L, base, lean) : 0;
}

// Shrink by one level of the subtree at cur, which its parent does not link
// to yet.  Each parent's balance moves away from the path's side, and that
// decides the level above: the shrink goes on where the parent leaned to
// the path's side, dies out where it was balanced, or the parent is two
// levels out and is rotated, after which the shrink goes on only when the
// rotation lowered its subtree.  Only the links that change are written:
// the one to cur and those to rotated roots.  An entry without a side ends
// the retrace there.  Returns the height change of the subtree at base: -1
// when the shrink went all the way, else 0.  The summaries in cur's subtree
// must be right; every one on the path comes out right.
template <class LP>
int shrink_one(const LP L, Entry* base, Entry* cur) noexcept {
    bool attach = true;  // cur holds a root its parent does not link to yet
    for (; cur != base; --cur) {
        Entry& parent = cur[-1];
        const int side = parent.Direction;
        if (!is_step(side)) {
            refresh_path(L, base, &parent);
            return 0;
        }
        if (attach) L.set_child(parent.Node, side_of(side), cur->Node);
        const int b = L.balance(parent.Node) - side;
        L.set_balance(parent.Node, b);
        attach = false;
        if (b == 0) {  // the parent's height changed too: the climb goes on
            refresh_path(L, &parent, &parent);
            continue;
        }
        if (b != -2 * side) {  // it kept its height
            refresh_path(L, base, &parent);
            return 0;
        }
        // Two levels heavier away from the shrinking side: the rotation
        // takes the parent's subtree down one level, or keeps its height.
        const int lower = rotate(L, b > 0 ? Side::Right : Side::Left, parent.Node);
        attach = true;
        if (lower == 0) {
            if (&parent != base) reattach(L, (&parent)[-1], parent.Node);
            refresh_path(L, base, &parent);
            return 0;
        }
    }
    return -1;
}

// Growth (+1) or shrink (-1) by one level of the subtree at cur, which its
// parent does not link to yet; the height change at base.
template <int dir, class LP>
int retrace_one(const LP L, Entry* base, Entry* cur) noexcept {
    if constexpr (dir > 0)
        return grow(L, base, cur);
    else
        return shrink_one(L, base, cur);
}

// Shrink by several levels: each parent may end up any number of levels out
// of balance, so each is repaired by the full rebalance, using its own entry
// and those above as scratch (the walk only reads entries below).
template <class LP>
void shrink_levels(const LP L, Entry* base, Entry* cur, Entry* last, int c) noexcept {
    for (; cur != base; --cur) {
        Entry& parent = cur[-1];
        reattach(L, parent, cur->Node);
        if (c == 0) {
            refresh_path(L, base, &parent);
            return;
        }
        if (!is_step(parent.Direction)) {
            L.refresh(parent.Node);
            continue;
        }
        const int path = sign(side_of(parent.Direction));
        const int old = L.balance(parent.Node);
        L.set_balance(parent.Node, old + path * c);
        // The parent itself is one level lower when the shrinking side was
        // its taller one.
        c = rebalance(L, &parent, last, parent.Node) - (old * path > 0 ? 1 : 0);
    }
}

// The summaries in top's subtree must be right; the retrace leaves every
// one on the path right.
template <class LP>
void retrace(const LP L, Entry* base, Entry* top, Entry* last, int change) noexcept {
    if (change > 0)
        retrace_one<+1>(L, base, top);
    else if (change == 0) {
        if (top == base) return;
        reattach(L, top[-1], top->Node);
        refresh_path(L, base, top - 1);
    } else if (change == -1)
        retrace_one<-1>(L, base, top);
    else
        shrink_levels(L, base, top, last, change);
}

// Unlinking the record at a path entry: its in-order neighbour from the
// taller side (the successor when both are equal) takes its place, so no
// rotation is ever needed at the removed record's own position.  Only the
// saved link block is read, since the record may already be released.
//
// climb_from_extreme, after the
// subtree in entry e (below the extreme's parent on side toward) changed
// height by change, re-attaches and rebalances each level back up to
// scratch, and returns the height change of the whole subtree at scratch,
// whose root is then scratch->Node.  unlink_extreme takes the extreme record on side toward out
// of the subtree held in root, rebalancing on the way back up (entries from
// scratch to last are overwritten); change receives the subtree's height
// change; it returns the record, or null for an empty subtree.  unlink_path
// takes the record whose link block is saved in links out of the subtree at
// entry, putting its replacement (or null) into entry->Node (the entries
// after entry, up to last, are scratch), and carries the shrink up the path
// to top (the base, or entry itself for the subtree alone); it returns the
// height change of the subtree at top (0 or -1).
template <class LP>
int climb_from_extreme(const LP L, Side toward, Entry* scratch, Entry* e, int change) noexcept {
    const Side away = opposite(toward);
    // Invariant: the subtree held in e lost -change levels; when attach says
    // so, it hangs, still unattached, below the record of the entry before it.
    bool attach = true;
    for (; e != scratch; --e) {
        Entry& up = e[-1];
        if (attach) L.set_child(up.Node, toward, e->Node);
        if (change == 0) {
            refresh_path(L, scratch, &up);
            return 0;
        }
        const int b = L.balance(up.Node) + sign(toward) * change;
        L.set_balance(up.Node, b);
        attach = false;
        if (b == 1 || b == -1) {
            refresh_path(L, scratch, &up);
            return 0;
        }
        if (b == -2 * sign(toward)) {
            change = rotate(L, away, up.Node);
            attach = true;
        } else {
            L.refresh(up.Node);
        }
    }
    return change;
}

template <class LP>
Node unlink_extreme(const LP L, Side toward, Entry* scratch, Entry* last, Node& root, int& change) noexcept {
    change = 0;
    if (root == nullptr) return nullptr;
    scratch->Node = root;
    Entry* e = descend_extreme(L, toward, scratch, last);
    const Node extreme = e->Node;
    e->Node = L.child(extreme, opposite(toward));
    change = climb_from_extreme(L, toward, scratch, e, -1);
    root = scratch->Node;
    return extreme;
}

// Summaries, tier two: a summarised policy whose fold has an inverse
// (invertible) may keep them by deltas in an operation under Deltas, which
// makes no climb (refresh_path does nothing there) and leaves the
// recomputing to rotate.  The deltas are the policy's gain and lose, each
// told the path entry's step (-1 or +1) below the record it changes, and
// succeed(r, gone, step) for removal's replacement r, which takes gone's
// place from gone's side step with gone's summary less gone's part: the
// records of the entries from `from` up to `to` (not included) gain r, or
// lose it, r lying on each one's side of the path.  A level is a load, a
// load and an add; unrolled, fewer of the loop's own steps come between
// (and fewer exits to predict).
template <class LP>
void gain_along(const LP L, Entry* from, Entry* to, Node r) noexcept {
AVLPATH_CORE_UNROLL(4)
    for (Entry* e = from; e != to; ++e) L.gain(e->Node, e->Direction, r);
}

template <class LP>
void lose_along(const LP L, Entry* from, Entry* to, Node r) noexcept {
AVLPATH_CORE_UNROLL(4)
    for (Entry* e = from; e != to; ++e) L.lose(e->Node, e->Direction, r);
}

template <class LP>
int unlink_path(const LP L, Entry* top, Entry* entry, Entry* last, LinkCopy& links) noexcept {
    const int lean = links.Balance;
    if (lean < -1 || lean > 1) return 0;  // a damaged tree: leave it as it is
    // By deltas, entry holds the record itself, still readable: once the
    // removal is sure, the records above it lose it, and those between it
    // and its replacement lose the replacement.
    [[maybe_unused]] Node gone = nullptr;
    if constexpr (LP::by_delta) gone = entry->Node;
    // The side the replacement comes from: the taller one, right on a tie.
    const Side from = lean < 0 ? Side::Left : Side::Right;
    const Node taller = child_of(links, from);
    const Node other = child_of(links, opposite(from));

    if (taller == nullptr) {  // a leaf: nothing takes its place
        if constexpr (LP::by_delta) lose_along(L, top, entry, gone);
        entry->Node = nullptr;
        return retrace_one<-1>(L, top, entry);
    }
    if (other == nullptr && lean != 0) {  // the only child is a leaf: lift it
        if constexpr (LP::by_delta) lose_along(L, top, entry, gone);
        entry->Node = taller;
        return retrace_one<-1>(L, top, entry);
    }
    // The way down to the replacement is recorded below entry; a damaged
    // shape that reaches the stack's end leaves no room, so it stays as it is.
    if (entry >= last) return 0;
    // The replacement takes the record's place and links at once, and the
    // record's entry the side towards it, so that one climb carries the
    // shrink from the replacement's old place through entry up to top.  No
    // rotation happens at entry: the replacement came from its taller side.
    const std::int32_t end = entry->Direction;
    entry[1].Node = taller;
    Entry* const at = descend_extreme(L, opposite(from), entry + 1, last);
    const Node replacement = at->Node;
    at->Node = L.child(replacement, from);
    if constexpr (LP::by_delta) {
        // The replacement's summary, gone's less gone, is right before any
        // rotation above reads it (its subtree is still being unlinked).
        L.succeed(replacement, gone, sign(from));
        // One pass for both runs (one loop exit to predict); entry's own
        // record, gone, loses the replacement too, which no longer matters.
        // Its step is made the side the replacement came from first, as
        // below: where the path ended at it, the step is no side at all.
        entry->Direction = sign(from);
AVLPATH_CORE_UNROLL(4)  // as in lose_along
        for (Entry* e = top; e != at; ++e) L.lose(e->Node, e->Direction, e < entry ? gone : replacement);
    }
    L.restore(replacement, links);
    entry->Node = replacement;
    if (entry != top) reattach(L, entry[-1], replacement);
    entry->Direction = sign(from);
    const int change = retrace_one<-1>(L, top, at);
    // The replacement's own summary is new to its place: when the shrink
    // ended below it, the climb's refreshes may have stopped short of it.
    refresh_path(L, top, entry);
    entry->Direction = end;
    links = L.save(replacement);
    return change;
}

}  // namespace avlpath::core

#endif
