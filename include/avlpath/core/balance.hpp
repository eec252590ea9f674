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

// Summaries (a policy with `summarised`; nothing for the plain ones).  After
// the subtree at entry e changed, refresh_above recomputes the records of
// the entries above it, up to base, and stops at the first whose summary
// came out unchanged: the shape above it did not change, so neither do the
// summaries there.  refresh_path recomputes e's own record first, whatever
// it held (a record new to its place).  refresh_level recomputes one record
// a climb passes.  None of them does anything for an operation that keeps
// the summaries by deltas (Deltas): there only the rotations recompute.
template <class LP>
void refresh_level(const LP L, Node n) noexcept {
    if constexpr (!LP::by_delta) L.refresh(n);
}

template <class LP>
void refresh_above(const LP L, Entry* base, Entry* e) noexcept {
    if constexpr (LP::summarised && !LP::by_delta) {
        while (e != base)
            if (!L.refresh((--e)->Node)) return;
    }
}

template <class LP>
void refresh_path(const LP L, Entry* base, Entry* e) noexcept {
    if constexpr (LP::summarised && !LP::by_delta) {
        L.refresh(e->Node);
        refresh_above(L, base, e);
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
// records it moves have their summaries made right (L.rotated).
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
        L.set_child(a, heavy, L.child(b, light));
        L.set_child(b, light, a);
        L.set_balance(a, s * (k - 1 - kb));
        L.set_balance(b, s * (kb - 1));
        L.rotated(a, b, heavy);
        root = b;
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

// Growth by one level (dir = +1) or shrink by one (dir = -1) of the subtree
// at cur, which its parent does not link to yet.  Each parent's balance
// moves by dir on the side of the path, and that decides the level above:
// the change goes on (grow: it was balanced; shrink: it leaned to the path's
// side), dies out (grow: it leaned away; shrink: it was balanced), or the
// parent is two levels out and is rotated, after which the change goes on
// only when the rotation left the height as the change made it.  Only the
// links that change are written: the one to cur and those to rotated roots.
// An entry without a side ends the retrace there.  Returns the height change
// of the subtree at base: dir when the change went all the way, else 0.
// The summaries in cur's subtree must be right; each level climbed is
// recomputed, and those above where the change ends as far as they change.
template <int dir, class LP>
int retrace_one(const LP L, Entry* base, Entry* cur) noexcept {
    bool attach = true;  // cur holds a root its parent does not link to yet
    for (; cur != base; --cur) {
        Entry& parent = cur[-1];
        const int side = parent.Direction;
        if (!is_step(side)) {
            refresh_above(L, base, cur);
            return 0;
        }
        if (attach) L.set_child(parent.Node, side_of(side), cur->Node);
        const int b = L.balance(parent.Node) + dir * side;
        L.set_balance(parent.Node, b);
        attach = false;
        if (b == (dir > 0 ? side : 0)) {  // the parent's height changed too
            refresh_level(L, parent.Node);
            continue;
        }
        if (b != 2 * dir * side) {  // it kept its height
            refresh_path(L, base, &parent);
            return 0;
        }
        // Two levels heavier on the growing side, or away from the shrinking
        // one: the rotation takes the parent's subtree back down one level.
        const int lower = rotate(L, b > 0 ? Side::Right : Side::Left, parent.Node);
        attach = true;
        if ((dir > 0) == (lower == -1)) {  // back to its old height
            if (&parent != base) reattach(L, (&parent)[-1], parent.Node);
            refresh_above(L, base, &parent);
            return 0;
        }
    }
    return dir;
}

// Growth by one level of the record just linked at top, when the descent
// noted the deepest record on its path that leaned either way (lean; the
// sentinel before base for none).  The growth stops there: every record
// below it was balanced and now leans toward the path, so no level between
// needs a test, and the loop's exit waits on no load.  lean itself either
// becomes balanced, or is two levels out and rotated, which takes its
// subtree back to its old height.  A damaged balance there stops it as well.
// The new record's summary is computed, and those on the path recomputed.
template <class LP>
void grow_below(const LP L, Entry* base, Entry* lean, Entry* top) noexcept {
    if constexpr (LP::summarised) L.refresh(top->Node);
    if (top == base) return;
    L.set_child(top[-1].Node, side_of(top[-1].Direction), top->Node);
    Entry* p = top - 1;
    for (; p != lean; --p) {
        L.set_balance(p->Node, p->Direction);
        L.refresh(p->Node);
    }
    if (lean < base) return;
    const int b = L.balance(lean->Node) + lean->Direction;
    L.set_balance(lean->Node, b);
    if (b != 2 * lean->Direction) {
        refresh_path(L, base, lean);
        return;
    }
    rotate(L, side_of(lean->Direction), lean->Node);
    if (lean != base) reattach(L, lean[-1], lean->Node);
    refresh_above(L, base, lean);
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
        if (top != base) reattach(L, top[-1], top->Node);
        refresh_above(L, base, top);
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
// height change of the subtree at top (0 or -1).  LostAbove, by deltas:
// the records above entry have lost the record already.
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

// By deltas: the records of the entries from up to (not included) lose r,
// which lies on each one's side of the path.  A level is a load, a load and
// a decrement; unrolled, fewer of the loop's own steps come between (and
// fewer exits to predict).
template <class LP>
void lose_along(const LP L, Entry* from, Entry* to, Node r) noexcept {
AVLPATH_CORE_UNROLL(4)
    for (Entry* e = from; e != to; ++e) L.lose_toward(e->Node, e->Direction, r);
}

// The records of the entries from `from` up to `to` (not included) gain r
// back, each on its side of the path: where a removal whose descent took r
// from them does not happen.
template <class LP>
void gain_along(const LP L, Entry* from, Entry* to, Node r) noexcept {
AVLPATH_CORE_UNROLL(4)  // as in lose_along
    for (Entry* e = from; e != to; ++e) L.gain_toward(e->Node, e->Direction, r);
}

template <bool LostAbove = false, class LP>
int unlink_path(const LP L, Entry* top, Entry* entry, Entry* last, LinkCopy& links) noexcept {
    const int lean = links.Balance;
    if (lean < -1 || lean > 1) return 0;  // a damaged tree: leave it as it is
    // By deltas, entry holds the record itself, still readable: once the
    // removal is sure, the records above it lose it (unless they have
    // already, LostAbove: the descent that found it took it from each one;
    // where it stays, entry still holds it), and those between it and its
    // replacement lose the replacement.
    [[maybe_unused]] Node gone = nullptr;
    if constexpr (LP::by_delta) gone = entry->Node;
    // The side the replacement comes from: the taller one, right on a tie.
    const Side from = lean < 0 ? Side::Left : Side::Right;
    const Node taller = child_of(links, from);
    const Node other = child_of(links, opposite(from));

    if (taller == nullptr) {  // a leaf: nothing takes its place
        if constexpr (LP::by_delta && !LostAbove) lose_along(L, top, entry, gone);
        entry->Node = nullptr;
        return retrace_one<-1>(L, top, entry);
    }
    if (other == nullptr && lean != 0) {  // the only child is a leaf: lift it
        if constexpr (LP::by_delta && !LostAbove) lose_along(L, top, entry, gone);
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
        L.succeed(replacement, gone, from);
        if constexpr (LostAbove) {
            lose_along(L, entry + 1, at, replacement);
        } else {
            // One pass for both runs (one loop exit to predict); entry's own
            // record, gone, loses the replacement too, which no longer
            // matters.  Its step is made the side the replacement came from
            // first, as below: where the path ended at it, the step is no
            // side at all.
            entry->Direction = sign(from);
AVLPATH_CORE_UNROLL(4)  // as in lose_along
            for (Entry* e = top; e != at; ++e) L.lose_toward(e->Node, e->Direction, e < entry ? gone : replacement);
        }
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
