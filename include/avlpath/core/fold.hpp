// Folds of a summarised tree's records in order, each a descent or two: the run
// at the start or the end of a subtree that a test accepts (prefix,
// suffix), the records of a key range or outside it (fold_at_gap,
// fold_range), and the first record where the fold up to it meets a
// condition (search).  S is the summary: S::of(n) the fold of n's subtree,
// S::monoid its fold (of, combine), S::record_type its records.  With a
// summary that keeps each record's subtree counts (keeps_counts: S::below(n,
// side), subtree_size's), a run's fold is one count descent (run_count).
// Declared inline, as the face's members they came from were: at -O2 GCC
// inlines a function so declared where it leaves a plain template a call.
#ifndef AVLPATH_CORE_FOLD_HPP
#define AVLPATH_CORE_FOLD_HPP

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include "avlpath/core/order.hpp"
#include "avlpath/core/range.hpp"

namespace avlpath::core {

// A fold of S's summaries in order; none for no records.
template <class S>
using Fold = std::optional<typename S::value_type>;

template <class S, class = void>
struct keeps_counts : std::false_type {};
template <class S>
struct keeps_counts<S, std::void_t<decltype(S::below(Node{}, Side::Left))>> : std::true_type {};

// Record n's own part of the fold.
template <class S>
inline typename S::value_type part(Node n) noexcept {
    return S::monoid::of(*static_cast<const typename S::record_type*>(n));
}
template <class S, class V>
inline void append(Fold<S>& f, const V& v) noexcept {
    f = f ? S::monoid::combine(*f, v) : v;
}
template <class S, class V>
inline void prepend(Fold<S>& f, const V& v) noexcept {
    f = f ? S::monoid::combine(v, *f) : v;
}
template <class S>
inline Fold<S> fold_all(Node root) noexcept {
    return root == nullptr ? Fold<S>() : Fold<S>(S::of(root));
}

// The count of the run at the start (from Left) or the end (from Right) of
// the subtree at n that in() accepts: a record inside adds itself and its
// subtree on side from, and the descent goes on away from that side.  The
// count and the next record are both selected on the answer by conditional
// moves (Children::toward_if), so that a random key's descent has no branch
// on its comparisons to mispredict; as in record_at, nothing is prefetched.
template <class S, Side from, class LP, class In>
inline Fold<S> run_count(const LP L, Node n, In in) noexcept {
    std::size_t total = 0;
    while (n != nullptr) {
        // Inside: away from side from, adding; outside: towards it.
        const std::size_t with = total + S::below(n, from) + 1;
        n = L.children(n).toward_if(opposite(from), in(n), total, with);
    }
    return total == 0 ? Fold<S>() : Fold<S>(total);
}

// The fold of the run at the start (from Left: a prefix) or the end (from
// Right: a suffix) of the subtree at n that in() accepts, which holds from
// that end up to the run's last record.
template <class S, Side from, class LP, class In>
inline Fold<S> run(const LP L, Node n, In in) noexcept {
    if constexpr (keeps_counts<S>::value) {
        return run_count<S, from>(L, n, in);
    } else {
        constexpr Side away = opposite(from);
        Fold<S> f;
        while (n != nullptr) {
            if (in(n)) {
                // n and its subtree on side from join the run, on the side
                // of what it holds so far that faces from.
                if (const Node below = L.child(n, from)) {
                    if constexpr (from == Side::Left)
                        append<S>(f, S::of(below));
                    else
                        prepend<S>(f, S::of(below));
                }
                if constexpr (from == Side::Left)
                    append<S>(f, part<S>(n));
                else
                    prepend<S>(f, part<S>(n));
                n = L.child(n, away);
            } else {
                n = L.child(n, from);
            }
        }
        return f;
    }
}

// The first record on the way down that is above the lower bound and below
// the upper one, whose subtree holds every record between them; null for
// none.
template <class LP, class Above, class Below>
inline Node range_anchor(const LP L, Node n, Above above_low, Below below_high) noexcept {
    while (n != nullptr) {
        if (!above_low(n))
            n = L.child(n, Side::Right);
        else if (!below_high(n))
            n = L.child(n, Side::Left);
        else
            return n;
    }
    return nullptr;
}

// The fold of the records on side Take of the gap at key whose equal
// records lie on side Ties.
template <class S, Side Ties, Side Take, class T, class K>
inline Fold<S> fold_at_gap(const T& t, const K& key) noexcept {
    const auto probe = t.order.bind(key);
    return run<S, Take>(t.links, *t.root,
                        [&](Node n) noexcept { return before_gap<Ties>(probe, n) == (Take == Side::Left); });
}

// The fold of the records between the gaps at r's bounds (Inside), or of
// the others, the bounds' equal records lying on sides LowTies and
// HighTies: below the range's anchor, a suffix of its left subtree, itself,
// and a prefix of its right one; outside, a prefix and a suffix of the
// whole tree, or every record when none lies inside (bounds that hold
// nothing between them leave every record outside, as cut_range does).
template <class S, bool Inside, Side LowTies, Side HighTies, class T, class K>
inline Fold<S> fold_between(const T& t, const Range<K>& r) noexcept {
    const auto low = t.order.bind(r.bound[0]);
    const auto high = t.order.bind(r.bound[1]);
    const auto above_low = [&](Node n) noexcept { return !before_gap<LowTies>(low, n); };
    const auto below_high = [&](Node n) noexcept { return before_gap<HighTies>(high, n); };
    const auto L = t.links;
    const Node anchor = range_anchor(L, *t.root, above_low, below_high);
    if constexpr (Inside) {
        if (anchor == nullptr) return Fold<S>();
        Fold<S> f = run<S, Side::Right>(L, L.child(anchor, Side::Left), above_low);
        append<S>(f, part<S>(anchor));
        if (const Fold<S> after = run<S, Side::Left>(L, L.child(anchor, Side::Right), below_high)) append<S>(f, *after);
        return f;
    } else {
        if (anchor == nullptr) return fold_all<S>(*t.root);
        Fold<S> f = run<S, Side::Left>(L, *t.root, [&](Node n) noexcept { return !above_low(n); });
        if (const Fold<S> after = run<S, Side::Right>(L, *t.root, [&](Node n) noexcept { return !below_high(n); }))
            append<S>(f, *after);
        return f;
    }
}

// The fold of the records of range r (Inside), or of the others.  Open
// bounds keep their equal records out of the range, the others in.
template <class S, bool Inside, class T, class K>
inline Fold<S> fold_range(const T& t, const Range<K>& r) noexcept {
    if (r.bounds == Bounds::Open) return fold_between<S, Inside, Side::Left, Side::Right>(t, r);
    return fold_between<S, Inside, Side::Right, Side::Left>(t, r);
}

// The first record r in order for which holds(the fold of every record up
// to r, r included) is true, where holds stays true once it is (as records
// are added); null for none.
template <class S, class LP, class Holds>
inline Node search(const LP L, Node n, Holds holds) noexcept {
    using V = typename S::value_type;
    Fold<S> acc;
    while (n != nullptr) {
        if (const Node l = L.child(n, Side::Left)) {
            V with = acc ? S::monoid::combine(*acc, S::of(l)) : S::of(l);
            if (holds(static_cast<const V&>(with))) {
                n = l;
                continue;
            }
            acc = std::move(with);
        }
        V with = acc ? S::monoid::combine(*acc, part<S>(n)) : part<S>(n);
        if (holds(static_cast<const V&>(with))) return n;
        acc = std::move(with);
        n = L.child(n, Side::Right);
    }
    return nullptr;
}

}  // namespace avlpath::core

#endif
