// Prefetching: every request the core makes for memory ahead of its use,
// and every distance and depth those requests are made at.  A request
// changes nothing but when a line arrives; without the builtin
// (AVLPATH_CORE_PREFETCH) each is empty.
#ifndef AVLPATH_CORE_PREFETCH_HPP
#define AVLPATH_CORE_PREFETCH_HPP

#include <cstddef>
#include <cstdint>

#include "avlpath/core/links.hpp"
#include "avlpath/core/machine.hpp"

namespace avlpath::core {

// ---- distances and depths ----------------------------------------------

// The levels of a descent above this depth hold fewer records than a few
// thousand, which stay in the caches of a tree in use: prefetching there
// would cost instructions and gain nothing.
constexpr int kPrefetchDepth = 10;

// del_subtree fetches ahead only in a tree higher than this (lower ones fit
// the caches), for the kFetchAheadEntries records waiting after the newest
// two, each up to kFetchAheadLevels levels below it.
constexpr std::int32_t kFetchAheadHeight = 14;
constexpr int kFetchAheadLevels = 3;
constexpr std::ptrdiff_t kFetchAheadEntries = 4;

// The set operations take the pivot tree in pre-order, and each pivot asks
// for the records kPivotsAhead levels below it: the levels above were asked
// for by the pivots before it, so the next pivots' misses overlap the cuts
// made at this one and the ones before.  Five levels reach through the small
// parts the recursion lists instead of cutting (set_ops.hpp's kSmallHeight):
// the records of those are asked for by the pivots above them, before the
// listing reads them one after another.
constexpr int kPivotsAhead = 5;
constexpr int kFetchPassedHeight = 6;

// A balanced build from records given through random access asks for the
// record this many ahead of the one it links: in a large build each is a
// miss of its own, and the writes to the ones between need not wait for it.
constexpr std::size_t kBuildAhead = 16;

// A batch of lookups keeps kBatchLanes descents in flight at once, each
// asking for the record it goes on to: enough to keep the core's
// outstanding misses busy, few enough that a round's bookkeeping stays in
// registers and the first cache.  It interleaves them only in a tree of
// more than kCachedRecords records (or higher than kCachedHeight), one
// that does not fit the caches; in a smaller one the rounds would cost
// more than they hide.
constexpr std::size_t kBatchLanes = 32;
constexpr std::size_t kCachedRecords = 8192;
constexpr int kCachedHeight = 15;

// ---- requests -----------------------------------------------------------

inline void prefetch(const void* p) noexcept {
#if AVLPATH_CORE_PREFETCH
    __builtin_prefetch(p);
#else
    static_cast<void>(p);
#endif
}

inline void prefetch_for_write(const void* p) noexcept {
#if AVLPATH_CORE_PREFETCH
    __builtin_prefetch(p, 1);
#else
    static_cast<void>(p);
#endif
}

// Starts loading both children while the comparator runs; in a tree larger
// than the caches the next level's miss then begins a comparison earlier.
// A missing child is replaced by the record itself, already loaded:
// prefetching null costs a page walk at every leaf, and testing for it a
// mispredicted branch near every leaf.
inline void prefetch_children(const Children& c, Node self) noexcept {
    prefetch(c.left ? c.left : self);
    prefetch(c.right ? c.right : self);
}

// Asks for the records `level` levels below n; the levels above were asked
// for in earlier rounds and are expected in the cache.
template <class LP>
void prefetch_level(const LP L, Node n, int level) noexcept {
    const Children c = L.children(n);
    if (level == 1) return prefetch_children(c, n);
    for (const Node child : {c.left, c.right})
        if (child != nullptr) prefetch_level(L, child, level - 1);
}

// A descent through a tree far larger than the caches waits on memory at
// each record it meets for the first time.  The set operations cut one tree
// again and again, and each later descent goes into subtrees an earlier one
// passed by: so as a cut's descent leaves a record, the child off its path
// is asked for, and over the next two steps that child's children and
// grandchildren (each level read only once the one above has had a step to
// arrive); over a third step the level below those too, when the child's
// subtree is at most kFetchPassedHeight high, as the small parts the set
// operations list are, whose every record is soon read.  The next descents
// into the pieces then find their top levels in cache, and those misses
// overlap the descent instead of following it.  A descent's `passed` step
// (make_gap), told the height of the subtree it starts in (a damaged tree's
// wrong heights only misdirect the requests).
template <class LP>
struct FetchPassedBy {
    LP links;
    int height;                                 // of the subtree the descent steps into next
    Node aside = nullptr;                       // the child the last step passed by
    bool aside_small = false;                   // its subtree at most kFetchPassedHeight high
    Children below_aside = {nullptr, nullptr};  // the children of the one before it
    bool below_small = false;
    Children below_older[2] = {};               // grandchildren of the one before that, when small

    void operator()(Node n, const Children& below, int side) noexcept {
        for (const Children& g : below_older)
            for (const Node c : {g.left, g.right})
                if (c != nullptr) prefetch_children(links.children(c), c);
        for (const Side s : {Side::Left, Side::Right}) {
            const Node c = below_aside.toward(sign(s));
            const Children below_c = c ? links.children(c) : Children{nullptr, nullptr};
            if (c != nullptr) prefetch_children(below_c, c);
            below_older[ix(s)] = below_small ? below_c : Children{nullptr, nullptr};
        }
        below_aside = aside ? links.children(aside) : Children{nullptr, nullptr};
        below_small = aside_small;
        if (aside != nullptr) prefetch_children(below_aside, aside);
        prefetch_children(below, n);
        aside = below.toward(-side);
        const int b = links.balance(n);
        aside_small = height - 1 - (b == side ? 1 : 0) <= kFetchPassedHeight;
        height -= b == -side ? 2 : 1;
    }
};

}  // namespace avlpath::core

#endif
