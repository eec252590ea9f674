/// @file
/// The tree for C++17: a typed intrusive AVL tree over the same algorithms
/// as the C functions, with the link block of the C layout inside each
/// record.
///
/// @code
/// struct item { avlpath::links hook; int key; };
/// struct key_of { int operator()(const item& r) const noexcept { return r.key; } };
/// avlpath::tree<item, &item::hook, key_of> t;
/// t.insert_equal(some_item);
/// @endcode
///
/// Records are linked in place and never copied, allocated or freed by the
/// tree; a record is in at most one tree per hook.  Keys are compared with
/// Compare (std::less<> by default), inlined at every level.  Nothing
/// allocates or throws.
///
/// Iterators carry their own path from the root, so any number of them may
/// walk one tree at once, each stepping in at most a climb and a descent of
/// the path; copying one copies the entries of its path (16 bytes each, one
/// per level, on 64-bit targets).  Any change to the tree makes every
/// iterator over it stale, except the one an insertion or erase returns.
#ifndef AVLPATH_TREE_HPP
#define AVLPATH_TREE_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#if defined(__cpp_impl_three_way_comparison) && __has_include(<compare>)
#include <compare>
#endif

#include "avlpath/core/batch.hpp"
#include "avlpath/core/bulk.hpp"
#include "avlpath/core/ends.hpp"
#include "avlpath/core/fold.hpp"
#include "avlpath/core/index.hpp"
#include "avlpath/core/interval.hpp"
#include "avlpath/core/insert.hpp"
#include "avlpath/core/measure.hpp"
#include "avlpath/core/range.hpp"
#include "avlpath/core/remove.hpp"
#include "avlpath/core/search.hpp"
#include "avlpath/core/set_ops.hpp"
#include "avlpath/core/walk.hpp"
#include "avlpath/iterator.hpp"
#include "avlpath/key_order.hpp"
#include "avlpath/key_range.hpp"
#include "avlpath/report.hpp"
#include "avlpath/summary.hpp"

/// The C++ interface: avlpath::tree, avlpath::list and what they take.
namespace avlpath {

/// @defgroup cxx_tree C++ tree
/// avlpath::tree, its iterators, its key ranges and its link block.
/// @{

/// A record's link block in the C layout (left, right, balance), so a tree
/// built through the C functions on the same records (with the handle's
/// offset at this member) can be adopted, and given back.  Copying a record
/// does not copy its links: the copy is in no tree.  In checked mode a
/// record in no tree holds unlinked_balance, which no linked record has;
/// the layout is the same in both modes.
struct links : AVL_LinkRecord {
    /// The balance of a record in no tree: in checked mode a value outside
    /// -1..+1, set whenever a record leaves a tree; else 0, and a record
    /// leaving a tree keeps the links it had.
    static constexpr std::int16_t unlinked_balance = checked_mode ? INT16_MIN : 0;
    /// Null links, unlinked_balance: in no tree.
    links() noexcept : AVL_LinkRecord{nullptr, nullptr, unlinked_balance} {}
    /// A copy is in no tree.
    links(const links&) noexcept : links() {}
    /// Keeps this record's own links.
    links& operator=(const links&) noexcept { return *this; }
#if defined(AVLPATH_CHECKED)
    /// Checked mode: a record destroyed while linked is reported (with
    /// this link block's address), as its tree would then hold a
    /// destroyed record.
    ~links() {
        if (Balance != unlinked_balance) report_misuse(misuse::destroyed_linked, "~links", this);
    }
#endif
};

/// A base hook: a record type that derives from base_hook<Tag> is linked
/// through it by a tree<T, &avlpath::base_hook<Tag>::hook, KeyOf>, as by
/// Boost.Intrusive's base hooks; a record in several trees derives from
/// one base_hook per tree, told apart by Tag (any type, only named).
template <class Tag = void>
struct base_hook {
    links hook;  ///< The links the tree uses.
};

namespace detail {

// Whether Hook names a links member of T or of a base class of T.
template <class T, class Hook> struct is_hook_of : std::false_type {};
template <class T, class B> struct is_hook_of<T, links B::*> : std::is_base_of<B, T> {};

// The parallel forms of parallel.hpp, which reach a tree's root and its
// core view.
struct parallel_access;

// A record given by reference or by pointer.
template <class T>
core::Node record_address(T& r) noexcept { return &r; }
template <class T>
core::Node record_address(T* r) noexcept { return r; }

// What a tree's summary policy gives it: whether it keeps one, its link
// policy, and which stock queries it answers.
template <class M> struct is_interval_max : std::false_type {};
template <class H> struct is_interval_max<interval_max<H>> : std::true_type {};
template <class Summary> struct summary_traits {
    static constexpr bool kept = true;
    using monoid = typename Summary::monoid;
    using value_type = typename Summary::value_type;
    static constexpr bool sized = std::is_same_v<monoid, subtree_size>;
    static constexpr bool interval = is_interval_max<monoid>::value;
    template <class Links> using links = core::Summarised<Links, Summary>;
};
// Without a summary the stock queries stop at their own static_assert, and
// nothing after it asks for the summary's types.
template <> struct summary_traits<no_summary> {
    struct nothing {};
    using value_type = nothing;
    static constexpr bool kept = false;
    static constexpr bool sized = false;
    static constexpr bool interval = false;
    template <class Links> using links = Links;
};
// Whether Compare, called on two keys, gives a bool (false when it cannot
// be called on them, which another assertion says).
template <class Compare, class K, class = void>
struct gives_bool : std::false_type {};
template <class Compare, class K>
struct gives_bool<Compare, K, std::enable_if_t<std::is_invocable_v<const Compare&, const K&, const K&>>>
    : std::is_same<std::invoke_result_t<const Compare&, const K&, const K&>, bool> {};

constexpr bool unlikely(bool c) noexcept {
#if defined(__GNUC__)
    return __builtin_expect(c, false);
#else
    return c;
#endif
}

}  // namespace detail

/// A tree of records of type T linked through their links member Hook
/// (&T::hook, or the links of a base class of T, as &avlpath::base_hook<>::hook), ordered by the key KeyOf gives (a noexcept function object
/// taking a const T&) under Compare, a less-than on keys.  Hook is taken as
/// `auto` so that any other argument meets a static_assert that says what
/// is wanted.
///
/// The tree holds its root, its two end records and the spines toward
/// them (see pop_front), and its two function objects: every other
/// operation makes its path on the call stack, so nothing allocates and a
/// tree may be moved.  Operations by key take O(log n); other key types
/// than key_type may be given where Compare orders them against it.
/// Summary (none by default) keeps a value per record folding its
/// subtree, recomputed wherever the shape changes: see summary.hpp.
///
/// Costs a user of std::multiset or Boost.Intrusive may not expect: size()
/// counts the records by a walk, O(n), unless Summary is subtree_size (then
/// O(1)); test empty() (O(1)) in loops, not size().  The count is not kept
/// in the tree because cut, join and the set operations, which take
/// O(log n), would have to walk the pieces they make to know their counts;
/// subtree_size keeps a count in every record, which they carry.
/// Iterators hold their own path (about 790 bytes on 64-bit targets) and
/// any change makes every iterator stale but the one the change returns:
/// see tree_iterator.  There are no parent pointers and no auto-unlink: a
/// record leaves through its tree (erase, unlink, pop_front ...).
template <class T, auto Hook, class KeyOf, class Compare = std::less<>, class Summary = no_summary>
class tree : detail::change_count<checked_mode> {
    static_assert(detail::is_hook_of<T, decltype(Hook)>::value,
                  "avlpath::tree<T, Hook, KeyOf>: Hook must point to a links member of T or of a base class of T, "
                  "as &T::hook or &avlpath::base_hook<>::hook does");
    using Kept = detail::summary_traits<Summary>;
    using Links = typename Kept::template links<core::MemberLinks<T, links, Hook>>;
    using Order = detail::key_order<T, KeyOf, Compare>;
    using Core = core::Tree<Links, Order>;
    static constexpr bool kTiesByAddress = detail::is_ties_by_address<Compare>::value;

public:
    using value_type = T;  ///< The record type.
    /// The key type, as KeyOf gives it.
    using key_type = std::decay_t<decltype(std::declval<const KeyOf&>()(std::declval<const T&>()))>;
    using size_type = std::size_t;  ///< For size() and count().
    using key_compare = Compare;    ///< The order of keys (key_comp()).
    /// The order of records by their keys (value_comp()).
    struct value_compare {
        KeyOf key_of;  ///< The key of a record.
        Compare less;  ///< The order of keys.
        /// Whether record a's key comes before record b's.
        bool operator()(const T& a, const T& b) const noexcept { return less(key_of(a), key_of(b)); }
    };

    static_assert(std::is_invocable_r_v<bool, const Compare&, const key_type&, const key_type&>,
                  "Compare must order two keys: bool(const key_type&, const key_type&)");
    static_assert(!std::is_invocable_v<const Compare&, const key_type&, const key_type&> ||
                      detail::gives_bool<Compare, key_type>::value,
                  "Compare must return bool, a less-than: a three-way comparison's int (negative, 0, "
                  "positive) converts to true for every unequal pair, which is no order");
    static_assert(std::is_nothrow_invocable_v<const KeyOf&, const T&>, "KeyOf must be noexcept");

    /// A position in key order (Toward ascending) or reverse (descending).
    template <step_side Toward, bool Const>
    using basic_iterator = tree_iterator<tree, Toward, Const>;
    /// A position in one of the six stepping orders.
    template <walk_order W>
    using walk_iterator = tree_walk_iterator<tree, W>;
    /// A read-only position in one of the six stepping orders.
    template <walk_order W>
    using const_walk_iterator = tree_walk_iterator<tree, W, true>;
    /// A position among the records whose interval meets a query's.
    template <class K>
    using overlap_iterator = tree_overlap_iterator<tree, K>;

    using iterator = basic_iterator<ascending, false>;                ///< In key order.
    using const_iterator = basic_iterator<ascending, true>;           ///< In key order, read-only.
    using reverse_iterator = basic_iterator<descending, false>;       ///< In reverse key order.
    using const_reverse_iterator = basic_iterator<descending, true>;  ///< In reverse, read-only.

    /// An empty tree with default-made KeyOf and Compare.
    tree() noexcept = default;
    /// An empty tree with these function objects.
    explicit tree(KeyOf key_of, Compare less = Compare()) noexcept : order_{key_of, less} {}
    tree(const tree&) = delete;
    tree& operator=(const tree&) = delete;
    /// Takes other's records and order; other is left empty.
    tree(tree&& other) noexcept : order_(other.order_) {
        take_records(other);
        other.changed();
    }
    /// Takes other's records and order; this tree's own records are left
    /// linked to each other, in no tree (in checked mode, marked unlinked).
    tree& operator=(tree&& other) noexcept {
        if (&other == this) return *this;
        unlink_all();
        order_ = other.order_;
        take_records(other);
        changed();
        other.changed();
        return *this;
    }
#if defined(AVLPATH_CHECKED)
    /// Checked mode: every record still in the tree is marked unlinked, in
    /// O(n), so that it may be inserted again or destroyed.
    ~tree() { unlink_all(); }
#endif

    /// A tree over the records below root, built through the C functions (or
    /// released by another tree) with the same hook and order.
    /// A tree with a summary computes every record's once, in O(n).
    static tree adopt(T* root, KeyOf key_of = KeyOf(), Compare less = Compare()) noexcept {
        tree t(key_of, less);
        t.root_ = root;
        t.ends_from_links();
        if constexpr (Kept::kept) {
            core::Stack s;
            core::refresh_all(t.with(s));
        }
        return t;
    }
    /// Gives the records up, for the C functions or adopt; the tree is empty.
    T* release() noexcept {
        changed();
        forget_ends();
        return static_cast<T*>(std::exchange(root_, nullptr));
    }
    /// The root record, null when empty.
    T* root() const noexcept { return static_cast<T*>(root_); }
    /// Checked mode: whether record is linked in a tree through this hook,
    /// in O(1).  The default mode cannot tell, as a record leaving a tree
    /// keeps the links it had, and refuses to compile it.
    template <bool Checked = checked_mode>
    static bool is_linked(const T& record) noexcept {
        static_assert(Checked, "is_linked needs AVLPATH_CHECKED: in the default mode a record leaving a tree "
                               "keeps its links, so no record tells whether it is linked");
        return hook(record).Balance != links::unlinked_balance;
    }

    /// No records.
    bool empty() const noexcept { return root_ == nullptr; }
    /// The first record, kept by every change (O(1)); the tree must not be
    /// empty.
    T& front() noexcept { return *static_cast<T*>(end_[0]); }
    /// As front, read-only.
    const T& front() const noexcept { return *static_cast<const T*>(end_[0]); }
    /// The last record (O(1)); the tree must not be empty.
    T& back() noexcept { return *static_cast<T*>(end_[1]); }
    /// As back, read-only.
    const T& back() const noexcept { return *static_cast<const T*>(end_[1]); }
    /// The number of records: counted by a walk (O(n)), since cut and join
    /// keep no counts (a count kept in the tree would cost a walk of every
    /// piece they make), but read off the root (O(1)) with subtree_size.
    /// Without subtree_size, `while (t.size())` is quadratic: test empty().
    size_type size() const noexcept {
        if constexpr (Kept::sized) {
            return root_ == nullptr ? 0 : Summary::of(root_);
        } else {
            core::Stack s;
            return core::count_nodes(with(s), root_);
        }
    }
    /// The height (0 when empty), read off the balances in one descent.
    int height() const noexcept { return core::max_depth(Links(), root_); }
    /// Every balance matches the heights and the records are in order (O(n)).
    bool check() const noexcept {
        core::Stack s;
        if (core::check_balance(with(s), root_) != 1) return false;
        const T* prev = nullptr;
        for (const T& r : *this) {
            if (prev != nullptr && !in_order(*prev, r)) return false;
            prev = &r;
        }
        return prev == end_[1] && (root_ == nullptr || extreme_below(core::Side::Left) == end_[0]);
    }

    /// @name Insertion
    /// The record must be in no tree.  One descent, O(log n), and at most
    /// one rotation; the iterator returned finds its path when it first
    /// steps.  Refused, with a report and end() (or false, or null), and
    /// nothing changed: the tree's root, in checked mode any linked record
    /// (insert_unique also sees a record of this tree its descent meets),
    /// and a damaged tree deeper than any whose place cannot be reached.
    /// @{

    /// After every record with an equal key, as std::multiset does (with
    /// ties_by_address: among them by its address).
    iterator insert_equal(T& record) noexcept {
        if (!admits(record, "insert_equal")) return end();
        const T* in;
        if constexpr (kTiesByAddress) {
            in = put_unrecorded<core::OnEqual::After>(record, detail::placed_key<key_type>{key(record), &record});
        } else {
            in = put_unrecorded<core::OnEqual::After>(record, key(record));
        }
        return linked(in, record, "insert_equal");
    }
    /// Next to a record with an equal key, wherever that is quickest (with
    /// ties_by_address: as insert_equal).
    iterator insert_beside(T& record) noexcept {
        if constexpr (kTiesByAddress) return insert_equal(record);
        if (!admits(record, "insert_beside")) return end();
        core::Stack s;
        const T* const in = put<core::OnEqual::Beside>(s, record);
        if (in != nullptr) note_linked(record);
        return linked(in, record, "insert_beside");
    }
    /// Only when no record has an equal key; else the one that has, and false.
    std::pair<iterator, bool> insert_unique(T& record) noexcept {
        if (!admits(record, "insert_unique")) return {end(), false};
        bool made = false;
        T* found = put_unrecorded<core::OnEqual::Found>(record, key(record), &made);
        if (found == nullptr) return {linked(found, record, "insert_unique"), false};
        if (found == &record && !made) report_misuse(misuse::linked_record, "insert_unique", &record);
        if (!made) return {iterator(this, found), false};
        changed();
        return {iterator(this, found), true};
    }
    /// In place of the record with an equal key, which is returned (else
    /// null; null and a report when refused).  With ties_by_address, which
    /// a record in another's place would break, the equal record leaves and
    /// record goes in as by insert_equal.
    T* insert_or_replace(T& record) noexcept {
        if (!admits(record, "insert_or_replace")) return nullptr;
        if constexpr (kTiesByAddress) {
            T* const displaced = insert_or_take(record);
            if (displaced != nullptr) insert_equal(record);
            return displaced;
        }
        core::Stack s;
        T* displaced = nullptr;
        const T* const in = put<core::OnEqual::Replace>(s, record, [&](core::Node found) noexcept {
            displaced = static_cast<T*>(found);
            if (displaced == &record) return found;  // linked here already: nothing changes
            static_cast<AVL_LinkRecord&>(hook(record)) = static_cast<const AVL_LinkRecord&>(hook(*displaced));
            return static_cast<core::Node>(&record);
        });
        if (displaced == &record) {
            report_misuse(misuse::linked_record, "insert_or_replace", &record);
            return nullptr;
        }
        if (in == nullptr) {
            linked(nullptr, record, "insert_or_replace");
            return nullptr;
        }
        spines_ = 0;
        changed();
        if (displaced == nullptr) {
            note_linked(record);
        } else {
            for (core::Node& end : end_)
                if (end == displaced) end = &record;
            mark_unlinked(*displaced);
        }
        return displaced;
    }
    /// The record with an equal key leaves the tree and is returned; without
    /// one, record goes in and null is returned (null and a report when
    /// refused).
    T* insert_or_take(T& record) noexcept {
        if (!admits(record, "insert_or_take")) return nullptr;
        core::Stack s;
        bool made = false;
        T* const taken = put<core::OnEqual::Take>(s, record, &made);
        // A record whose balance is out of range is left in the tree.
        if (taken != nullptr && hook(*taken).Balance >= -1 && hook(*taken).Balance <= 1) {
            if (taken == end_[0] || taken == end_[1]) ends_from_links();
            spines_ = 0;
            changed();
            mark_unlinked(*taken);
            return taken;
        }
        if (made) {
            note_linked(record);
            changed();
        } else {
            linked(nullptr, record, "insert_or_take");
        }
        return nullptr;
    }
    /// @}

    /// @name Insertion at a known place
    /// With no comparison: the caller keeps the order (check() tells).
    /// @{

    /// After the last record, along the spine kept toward it (see
    /// pop_front): amortised O(1) in a run of changes at the ends.
    void push_back(T& record) noexcept { push(record, core::Side::Right); }
    /// Before the first record, as push_back.
    void push_front(T& record) noexcept { push(record, core::Side::Left); }

    /// Links a run of records at one end of a tree, keeping the spine toward
    /// that end recorded between them: each link is its rebalancing alone,
    /// amortised O(1), with no descent and no comparison.  Any other change
    /// to the tree, or moving it, leaves the appender stale: make a new one.
    class appender {
    public:
        appender(const appender&) = delete;
        appender& operator=(const appender&) = delete;
        /// Links record after the last record (back_appender) or before the
        /// first (front_appender).  Refused with a report: a linked record
        /// (as insert_equal), a tree whose root is not the spine's (moved
        /// or changed since), in checked mode a tree changed since in any
        /// way, and a growth past the stack's end (a damaged tree).
        void push(T& record) noexcept {
            if (!tree_->admits(record, "appender::push")) return;
            if (detail::unlikely(stack_.base()->Node != tree_->root_ || !seen_.current(tree_->changes()))) {
                report_misuse(misuse::stale_position, "appender::push", &record);
                return;
            }
            if (!tree_->linked_at_end(stack_, spine_, toward_, record, "appender::push")) return;
            seen_.seen(tree_->changes());
            tree_->end_[core::ix(toward_)] = &record;
            if (tree_->end_[core::ix(core::opposite(toward_))] == nullptr)
                tree_->end_[core::ix(core::opposite(toward_))] = &record;
            tree_->spines_ = 0;
        }

    private:
        friend class tree;
        appender(tree& t, core::Side toward) noexcept
            : tree_(&t), toward_(toward), spine_(core::open_end(t.with(stack_), toward)) {
            seen_.seen(t.changes());
        }
        detail::seen_changes<checked_mode> seen_;
        tree* tree_;
        core::Side toward_;
        core::Stack stack_;
        core::EndSpine spine_;
    };
    /// An appender whose push is push_back.
    appender back_appender() noexcept { return appender(*this, core::Side::Right); }
    /// An appender whose push is push_front.
    appender front_appender() noexcept { return appender(*this, core::Side::Left); }
    /// Immediately before pos's record (at end(): after the last one), from
    /// pos's own path.  A position of another tree is refused: end() and a
    /// report.
    iterator insert_before(const_iterator pos, T& record) noexcept {
        if (!owns(pos, "insert_before") || !admits(record, "insert_before")) return end();
        pos.settle();
        const Core t = with(pos.stack_);
        if (!link_place(t, core::make_place_beside(t, pos.top_, core::Side::Left), record, "insert_before"))
            return end();
        return iterator(this, &record);
    }
    /// @}

    /// @name Hinted insertion
    /// As std::multiset::insert(hint, r): just before hint when the record's
    /// key belongs there (two comparisons, and the rebalancing from hint's
    /// path), else as without a hint.  A hint of another tree is refused:
    /// end() (and false) and a report.
    /// @{

    /// As insert_equal(record), just before hint when the key belongs there.
    iterator insert_equal(const_iterator hint, T& record) noexcept {
        if (!owns(hint, "insert_equal") || !admits(record, "insert_equal")) return end();
        switch (insert_at_hint(hint, record, false)) {
            case hinted::linked: return iterator(this, &record);
            case hinted::refused: return end();
            case hinted::elsewhere: break;
        }
        return insert_equal(record);
    }
    /// There only when the key lies strictly between hint's and the record
    /// before it; else as insert_unique(record).
    std::pair<iterator, bool> insert_unique(const_iterator hint, T& record) noexcept {
        if (!owns(hint, "insert_unique") || !admits(record, "insert_unique")) return {end(), false};
        switch (insert_at_hint(hint, record, true)) {
            case hinted::linked: return {iterator(this, &record), true};
            case hinted::refused: return {end(), false};
            case hinted::elsewhere: break;
        }
        return insert_unique(record);
    }
    /// @}

    /// @name Insertion of many, and the multiset's names
    /// [first, last) gives records in no tree, by reference or by pointer;
    /// each is inserted on its own, O(log n).  For records already in key
    /// order, assign_sorted builds the tree from them in linear time, and
    /// append_sorted adds them after its last record in linear time and one
    /// join.  insert is
    /// insert_equal, as std::multiset and Boost.Intrusive's avl_multiset
    /// name it.
    /// @{

    /// Each record as insert_equal(record).
    template <class It>
    void insert_equal(It first, It last) noexcept {
        for (; first != last; ++first) insert_equal(record_at(first));
    }
    /// Each record as insert_unique(record): those whose key is already in
    /// the tree (or earlier in the run) are left out, in no tree.
    template <class It>
    void insert_unique(It first, It last) noexcept {
        for (; first != last; ++first) insert_unique(record_at(first));
    }
    /// insert_equal(record).
    iterator insert(T& record) noexcept { return insert_equal(record); }
    /// insert_equal(hint, record).
    iterator insert(const_iterator hint, T& record) noexcept { return insert_equal(hint, record); }
    /// insert_equal(first, last).
    template <class It>
    void insert(It first, It last) noexcept { insert_equal(first, last); }
    /// @}

    /// @name Building from records in order
    /// [first, last) gives the records in order, by reference or by pointer
    /// (a std::vector<T*>, an avlpath::list of the records, an array).
    /// @{

    /// The records replace the tree's (left linked as they were) as a
    /// perfectly balanced tree: O(n), no comparison, every link block
    /// overwritten.
    template <class It>
    void assign_sorted(It first, It last) noexcept {
        if (!all_unlinked(first, last, "assign_sorted")) return;
        unlink_all();
        changed();
        root_ = build(first, last).root;
        ends_from_links();
    }
    /// A tree built as assign_sorted builds it.
    template <class It>
    static tree from_sorted(It first, It last, KeyOf key_of = KeyOf(), Compare less = Compare()) noexcept {
        tree t(key_of, less);
        t.assign_sorted(first, last);
        return t;
    }
    /// Adds the records, none before the tree's last record: built as
    /// assign_sorted builds them, then one join.
    template <class It>
    void append_sorted(It first, It last) noexcept {
        if (!all_unlinked(first, last, "append_sorted")) return;
        changed();
        const core::Part built = build(first, last);
        core::Stack s;
        root_ = core::join_parts(Links(), s.base(), s.last(), core::measured(Links(), root_), built).root;
        ends_from_links();
    }
    /// @}

    /// @name Set operations
    /// With a tree of the same order, by split and join: O(m log(n/m + 1))
    /// comparisons for m <= n records, one join when the keys do not
    /// interleave; nothing allocates and every record ends in exactly one
    /// tree.
    /// @{

    /// Every record of other joins this tree, after those of an equal key.
    void merge(tree&& other) noexcept { merge(std::move(other), core::Sequential()); }
    /// The records of other whose key this tree lacks join it; the others
    /// are returned, in order.
    tree merge_unique(tree&& other) noexcept { return merge_unique(std::move(other), core::Sequential()); }
    /// Keeps the records whose key other holds, and returns the others, in
    /// order; other is only read.
    tree intersect(const tree& other) noexcept { return filter(other, true); }
    /// Keeps the records whose key other lacks, and returns the others, in
    /// order; other is only read.
    tree subtract(const tree& other) noexcept { return filter(other, false); }
    /// @}

    /// @name Lookup
    /// One descent by key each, O(log n); nothing changes.
    /// @{

    /// A record with key k (the first met on the way down), or end().  The
    /// descent records no path; the iterator finds its own when it first
    /// steps.
    template <class K>
    iterator find(const K& k) noexcept {
        T* found = static_cast<T*>(core::search_key(with_root(), &k));
        return found ? iterator(this, found) : end();
    }
    /// As find, read-only.
    template <class K>
    const_iterator find(const K& k) const noexcept { return const_cast<tree*>(this)->find(k); }
    /// The iterator at record, which must be in this tree, in O(1); its
    /// path is found when it first steps: along the edge for an end record,
    /// else by a descent on its key and, without ties_by_address, steps
    /// along the records of an equal key to it.
    /// In checked mode a record in no tree is refused: end() and a report.
    iterator iterator_to(T& record) noexcept {
        if (checked_mode && detail::unlikely(hook(record).Balance == links::unlinked_balance)) {
            report_misuse(misuse::unlinked_record, "iterator_to", &record);
            return end();
        }
        return iterator(this, &record);
    }
    /// As iterator_to, read-only.
    const_iterator iterator_to(const T& record) const noexcept {
        return const_cast<tree*>(this)->iterator_to(const_cast<T&>(record));
    }
    /// A record has key k.
    template <class K>
    bool contains(const K& k) const noexcept {
        return core::search_key(with_root(), &k) != nullptr;
    }
    /// The first record whose key is not less than k, or end().
    template <class K>
    iterator lower_bound(const K& k) noexcept { return bound(k, core::Side::Right); }
    /// The first record whose key is greater than k, or end().
    template <class K>
    iterator upper_bound(const K& k) noexcept { return bound(k, core::Side::Left); }
    /// The records with key k: lower_bound(k), upper_bound(k).
    template <class K>
    std::pair<iterator, iterator> equal_range(const K& k) noexcept { return {lower_bound(k), upper_bound(k)}; }
    /// As lower_bound, read-only.
    template <class K>
    const_iterator lower_bound(const K& k) const noexcept { return const_cast<tree*>(this)->lower_bound(k); }
    /// As upper_bound, read-only.
    template <class K>
    const_iterator upper_bound(const K& k) const noexcept { return const_cast<tree*>(this)->upper_bound(k); }
    /// As equal_range, read-only.
    template <class K>
    std::pair<const_iterator, const_iterator> equal_range(const K& k) const noexcept {
        return {lower_bound(k), upper_bound(k)};
    }
    /// The number of records with key k, counted by steps (O(log n + count)); O(log n) with subtree_size.
    template <class K, std::enable_if_t<!detail::is_key_range<K>::value, int> = 0>
    size_type count(const K& k) const noexcept {
        if constexpr (Kept::sized) return count(equal<K>{k});
        size_type n = 0;
        for (auto it = const_cast<tree*>(this)->lower_bound(k); it != end() && !order_.less(k, key(*it)); ++it) ++n;
        return n;
    }

    /// @}

    /// @name Removal
    /// O(log n) and the retrace to the root; each record is taken out of the
    /// tree, never freed by it.
    /// @{

    /// Takes the record at it out; returns the iterator to the record after
    /// it, read off its path before the record leaves.  Refused, with a
    /// report and end(), nothing changed: an iterator of another tree,
    /// end() (or an iterator_to a record the tree does not hold), a record
    /// a damaged tree cannot unlink, in checked mode an iterator made
    /// before another change.
    iterator erase(iterator it) noexcept { return erase_stepping(it); }
    /// As erase(iterator).
    iterator erase(const_iterator it) noexcept { return erase_stepping(it); }
    /// Takes the record at it out (a reverse iterator is at its own record:
    /// erase(rbegin()) takes the last); returns the reverse iterator to the
    /// record after it in reverse order, the one before it in key order.
    reverse_iterator erase(reverse_iterator it) noexcept { return erase_stepping(it); }
    /// As erase(reverse_iterator).
    reverse_iterator erase(const_reverse_iterator it) noexcept { return erase_stepping(it); }
    /// Takes the records of [first, last) out, each as erase(iterator),
    /// O(log n) each; returns the iterator at last's record.  Positions of
    /// another tree are refused, and a refused erase ends the run: end()
    /// and a report.
    iterator erase(const_iterator first, const_iterator last) noexcept {
        return erase_run(first, last, [](T*) noexcept {});
    }
    /// Takes record, which is in this tree, out, and finds no record after
    /// it: its path by edge for an end, else by one descent (O(log n) with
    /// ties_by_address; else plus the steps along its key's run to it).  A
    /// record the tree does not hold (in checked mode, one in no tree) is
    /// reported, and nothing changes.
    void unlink(T& record) noexcept {
        if (checked_mode && detail::unlikely(hook(record).Balance == links::unlinked_balance)) {
            report_misuse(misuse::unlinked_record, "unlink", &record);
            return;
        }
        core::Stack s;
        core::Entry* const e = path_to(s, &record);
        if (detail::unlikely(e->Node != &record)) {
            report_misuse(misuse::end_position, "unlink", &record);
            return;
        }
        if (!take_at(with(s), e)) report_misuse(misuse::damaged_tree, "unlink", &record);
    }
    /// Takes every record with key k out; returns how many there were.
    template <class K, std::enable_if_t<!detail::is_tree_position<K>::value, int> = 0>
    size_type erase(const K& k) noexcept {
        core::Stack s;
        const Core t = with(s);
        core::Entry* e;
        if constexpr (Kept::sized) {
            // The descent takes the record from each count it passes, one
            // decrement a level instead of a pass over the path after it; a
            // miss puts them back.
            const auto lose = [L = t.links](core::Node n, const core::Children&, int side) noexcept {
                L.lose(n, side, nullptr);
            };
            e = core::make_equal(t, &k, 0, lose);
            if (e->Node == nullptr) {
                core::gain_along(t.links, t.base, e, nullptr);
                return 0;
            }
        } else {
            e = core::make_equal(t, &k, 0);
            if (e->Node == nullptr) return 0;
        }
        // The record found is the equal one nearest the root, so any other
        // lies in its subtree, and next to it in order: when neither
        // neighbour there is one, this is the only one.
        T* const record = static_cast<T*>(e->Node);
        const bool more = equal_key(core::inner_neighbour(t.links, record, core::Side::Left), k) ||
                          equal_key(core::inner_neighbour(t.links, record, core::Side::Right), k);
        bool taken;
        if constexpr (Kept::sized)
            taken = take_found(t, e) != nullptr;
        else
            taken = take_at(t, e);
        if (detail::unlikely(!taken)) {
            report_misuse(misuse::damaged_tree, "erase", record);
            return 0;
        }
        return more ? 1 + cut(equal<K>{k}).size() : 1;
    }
    /// Takes the record at it out, then passes it to dispose; returns the
    /// iterator to the record after it.  unlink(*it), then dispose, finds
    /// no next record.  Refused as erase(it) is, and then nothing is
    /// disposed of.
    template <class Disposer>
    iterator erase_and_dispose(iterator it, Disposer dispose) noexcept {
        const taken_record r = take(it, "erase_and_dispose");
        if (r.record != nullptr) dispose(r.record);
        return r.next ? iterator(this, static_cast<T*>(r.next)) : end();
    }
    /// Takes the records of [first, last) out, passing each to dispose once
    /// it is out; returns the iterator at last's record.
    template <class Disposer>
    iterator erase_and_dispose(const_iterator first, const_iterator last, Disposer dispose) noexcept {
        return erase_run(first, last, dispose);
    }
    /// Takes every record with key k out and passes each to dispose, as
    /// erase_and_dispose(avlpath::equal(k), dispose); returns how many
    /// there were.
    template <class K, class Disposer,
              std::enable_if_t<!detail::is_key_range<K>::value && !detail::is_tree_position<K>::value, int> = 0>
    size_type erase_and_dispose(const K& k, Disposer dispose) noexcept {
        size_type n = 0;
        erase_and_dispose(equal<K>(k), [&](T* r) noexcept {
            ++n;
            dispose(r);
        });
        return n;
    }
    /// Takes the records of a key range (avlpath::less ...
    /// avlpath::outside_open) out and passes each to dispose, which may
    /// release it: no record is read after that.  O(log n + records taken).
    template <class Range, class Disposer, std::enable_if_t<detail::is_key_range<Range>::value, int> = 0>
    void erase_and_dispose(const Range& range, Disposer dispose) noexcept {
        using R = detail::range_traits<Range>;
        core::Stack s;
        const Core t = with(s);
        changed();
        auto kill = [&](core::Node n) noexcept {
            mark_unlinked(*static_cast<T*>(n));
            dispose(static_cast<T*>(n));
        };
        if constexpr (R::one_sided) {
            core::del_at_key(t, detail::low_of(range), R::ties, R::take, kill);
        } else if constexpr (R::inside) {
            core::del_range(t, detail::core_range(range), kill);
        } else {
            core::del_outside(t, detail::core_range(range), kill);
        }
        ends_from_links();
    }
    /// Passes every record to dispose, each before its subtrees, and leaves
    /// the tree empty.
    template <class Disposer>
    void clear_and_dispose(Disposer dispose) noexcept {
        clear_and_dispose(dispose, core::Sequential());
    }
    /// Forgets every record (their links are left as they are; in checked
    /// mode each is marked unlinked, in O(n)).
    void clear() noexcept {
        unlink_all();
        root_ = nullptr;
        forget_ends();
        changed();
    }
    /// @}

    /// @name The ends
    /// Both end records are kept in the tree, so front(), back(), begin()
    /// and rbegin() are one load.  The spine toward each end (the records
    /// from the root to the end) is kept too, across pops and pushes at the
    /// ends, and forgotten (a flag) by any other change that may move one
    /// of its records, to be found again by one descent along the edge at
    /// the next pop or push there; pops and pushes in a run at the ends
    /// (a queue, a sliding window, a drain) are then amortised O(1), each
    /// its rebalancing alone.
    /// @{

    /// Takes the first record out and returns it; null when empty.
    T* pop_front() noexcept { return pop(core::Side::Left); }
    /// Takes the last record out and returns it; null when empty.
    T* pop_back() noexcept { return pop(core::Side::Right); }
    /// @}

    /// @name Ranges
    /// No key is compared by a join and no record is visited by either:
    /// O(log n) however many records move.
    /// @{

    /// The records of a key range (avlpath::less ... avlpath::outside_open)
    /// leave as a balanced tree of their own, in time proportional to the
    /// height.
    template <class Range>
    tree cut(const Range& range) noexcept {
        using R = detail::range_traits<Range>;
        core::Stack s;
        const Core t = with(s);
        tree out(order_.key_of, order_.less);
        changed();
        if constexpr (R::one_sided) {
            out.root_ = core::cut_at_key(t, detail::low_of(range), R::ties, R::take);
        } else {
            out.root_ = core::cut_range(t, detail::core_range(range), R::inside);
        }
        ends_from_links();
        out.ends_from_links();
        return out;
    }
    /// Joins other's records, which must all follow this tree's, in time
    /// proportional to the heights.  A root whose balance is out of range
    /// (a damaged tree) is reported, and nothing is joined.
    void join_after(tree&& other) noexcept { concat(other, core::Side::Right); }
    /// Joins other's records, which must all precede this tree's.
    void join_before(tree&& other) noexcept { concat(other, core::Side::Left); }
    /// @}

    /// @name Summaries
    /// Queries of a tree with a Summary; those named for a stock summary
    /// fail to compile without it.
    /// @{

    /// The summaries of the records of a key range folded in order
    /// (Monoid::combine), none for an empty range; O(log n).
    template <class Range, std::enable_if_t<detail::is_key_range<Range>::value, int> = 0>
    std::optional<typename Kept::value_type> summary_of(const Range& range) const noexcept {
        static_assert(Kept::kept, "summary_of needs a tree with a Summary, avlpath::summary<&T::member, Monoid>");
        using R = detail::range_traits<Range>;
        if constexpr (!Kept::kept)
            return std::nullopt;
        else if constexpr (R::one_sided)
            return core::fold_at_gap<Summary, R::ties, R::take>(with_root(), detail::low_of(range));
        else
            return core::fold_range<Summary, R::inside>(with_root(), detail::core_range(range));
    }
    /// With subtree_size: the number of records in a key range, O(log n).
    template <class Range, std::enable_if_t<detail::is_key_range<Range>::value, int> = 0>
    size_type count(const Range& range) const noexcept {
        static_assert(Kept::sized, "count(range) needs a tree with avlpath::subtree_size");
        if constexpr (Kept::sized)
            return summary_of(range).value_or(0);
        else
            return 0;
    }
    /// The first record r in order for which holds(the summaries of every
    /// record up to r, r included, folded) is true, where holds stays true
    /// once it is (as records are added); end() for none.  O(log n).
    template <class Holds>
    iterator search(Holds holds) noexcept {
        static_assert(Kept::kept, "search needs a tree with a Summary, avlpath::summary<&T::member, Monoid>");
        if constexpr (Kept::kept)
            return at_or_end(core::search<Summary>(Links(), root_, holds));
        else
            return end();
    }

    /// With subtree_size: the record at index i (end() past the last),
    /// O(log n).
    iterator nth(size_type i) noexcept {
        static_assert(Kept::sized, "nth needs a tree with avlpath::subtree_size");
        if constexpr (Kept::sized)
            return at_or_end(core::record_at<Summary>(Links(), root_, i));
        else
            return end();
    }
    /// With subtree_size: the index of the record at it (size() at the
    /// end), O(log n).
    template <bool C>
    size_type rank(const basic_iterator<ascending, C>& it) const noexcept {
        static_assert(Kept::sized, "rank needs a tree with avlpath::subtree_size");
        if constexpr (!Kept::sized) {
            return 0;
        } else {
            if (!owns(it, "rank")) return size();
            // An iterator that has not stepped yet (from find, iterator_to, an
            // insertion) knows its record but no path: one descent by its key
            // counts the records passed on the left and stops at the record, as
            // find would; when records of the same key send it past the record,
            // a copy of the iterator finds its path.
            if (it.at_ != nullptr) {
                const auto& k = key(*static_cast<const T*>(it.at_));
                if (const std::optional<size_type> i = core::rank_by_key<Summary>(with_root(), &k, it.at_)) return *i;
            }
            return rank_on_path(it);
        }
    }
    /// With subtree_size: the records from index i on leave as a tree of
    /// their own; this one keeps the first i.  O(log n).
    tree cut_at(size_type i) noexcept {
        static_assert(Kept::sized, "cut_at needs a tree with avlpath::subtree_size");
        if constexpr (!Kept::sized) {
            return tree();
        } else {
            changed();
            core::Stack s;
            const core::Cut c = core::cut_at_index<Summary>(with(s), i);
            tree out(order_.key_of, order_.less);
            root_ = c.piece[0];
            out.root_ = c.piece[1];
            ends_from_links();
            out.ends_from_links();
            return out;
        }
    }
    /// With subtree_size: takes the record at index i out and returns it
    /// (null past the last), O(log n).
    T* erase_nth(size_type i) noexcept {
        static_assert(Kept::sized, "erase_nth needs a tree with avlpath::subtree_size");
        if constexpr (!Kept::sized) {
            return nullptr;
        } else {
            core::Stack s;
            const Core t = with(s);
            if (i >= size()) return nullptr;
            const auto leaves = [&](const core::Entry* e) noexcept { leaving(t, e); };
            T* const taken = static_cast<T*>(core::take_at_index<Summary>(t, i, leaves));
            if (detail::unlikely(taken == nullptr)) {  // a damaged shape: counts restored
                ends_from_links();
                report_misuse(misuse::damaged_tree, "erase_nth", nullptr);
                return nullptr;
            }
            changed();
            mark_unlinked(*taken);
            return taken;
        }
    }

    /// With interval_max: the first record (by low end) whose interval
    /// [key, high] meets [low, high]; end() for none.  O(log n).
    template <class K>
    iterator first_overlap(const K& low, const K& high) noexcept {
        static_assert(Kept::interval, "first_overlap needs a tree with avlpath::interval_max");
        core::Stack s;
        core::Entry* e = first_meeting(s, low, high);
        return at_or_end(e == nullptr ? nullptr : e->Node);
    }
    /// With interval_max: the first record whose interval holds point.
    template <class K>
    iterator first_overlap(const K& point) noexcept { return first_overlap(point, point); }

    /// The records whose interval meets [low, high], as a range.
    template <class K>
    struct overlap_range {
        tree* t;  ///< The tree searched.
        K low;    ///< The query's low end.
        K high;   ///< The query's high end.
        overlap_iterator<K> begin() const noexcept { return overlap_iterator<K>(t, low, high, true); }  ///< The first.
        overlap_iterator<K> end() const noexcept { return overlap_iterator<K>(t, low, high, false); }   ///< Past the last.
    };
    /// With interval_max: every record whose interval [key, high] meets
    /// [low, high], in key order: for (T& r : t.overlaps(lo, hi)).
    template <class K>
    overlap_range<K> overlaps(const K& low, const K& high) noexcept {
        static_assert(Kept::interval, "overlaps needs a tree with avlpath::interval_max");
        return {this, low, high};
    }
    /// With interval_max: every record whose interval holds point.
    template <class K>
    overlap_range<K> overlaps(const K& point) noexcept { return overlaps(point, point); }
    /// @}

    /// @name Iteration
    /// Each begin is at its end record, kept in the tree (O(1)); its first
    /// step finds its path along the edge.  end() is a position holding no
    /// record, and a step from it reaches the far end.
    /// @{
    iterator begin() noexcept { return first<iterator, core::Side::Left>(); }  ///< The first record.
    iterator end() noexcept { return iterator(this); }       ///< Past the last record.
    /// The first record, read-only.
    const_iterator begin() const noexcept {
        return const_cast<tree*>(this)->template first<const_iterator, core::Side::Left>();
    }
    /// Past the last record, read-only.
    const_iterator end() const noexcept { return const_iterator(const_cast<tree*>(this)); }
    reverse_iterator rbegin() noexcept { return first<reverse_iterator, core::Side::Right>(); }  ///< The last record.
    reverse_iterator rend() noexcept { return reverse_iterator(this); }       ///< Before the first record.
    /// The last record, read-only.
    const_reverse_iterator rbegin() const noexcept {
        return const_cast<tree*>(this)->template first<const_reverse_iterator, core::Side::Right>();
    }
    /// Before the first record, read-only.
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(const_cast<tree*>(this)); }
    const_iterator cbegin() const noexcept { return begin(); }            ///< begin(), read-only.
    const_iterator cend() const noexcept { return end(); }                ///< end(), read-only.
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }  ///< rbegin(), read-only.
    const_reverse_iterator crend() const noexcept { return rend(); }      ///< rend(), read-only.
    /// @}

    /// The records in one of the six stepping orders, as a range.
    template <walk_order W, bool Const = false>
    struct walk_range {
        tree* t;  ///< The tree walked.
        /// The first record.
        tree_walk_iterator<tree, W, Const> begin() const noexcept { return {t, true}; }
        /// Past the last.
        tree_walk_iterator<tree, W, Const> end() const noexcept { return {t, false}; }
    };
    /// The records in order W: for (T& r : t.walk<avlpath::walk_order::postorder>()).
    template <walk_order W>
    walk_range<W> walk() noexcept { return {this}; }
    /// As walk, read-only.
    template <walk_order W>
    walk_range<W, true> walk() const noexcept { return {const_cast<tree*>(this)}; }

    /// @name Container conventions
    /// As std::multiset and Boost.Intrusive's avl_multiset have them.
    /// @{

    /// The order of keys.
    key_compare key_comp() const noexcept { return order_.less; }
    /// The order of records by their keys.
    value_compare value_comp() const noexcept { return {order_.key_of, order_.less}; }
    /// Exchanges the records and function objects of the two trees, O(1).
    void swap(tree& other) noexcept {
        tree held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }
    /// a.swap(b).
    friend void swap(tree& a, tree& b) noexcept { a.swap(b); }
    /// (From another tree; from itself nothing changes.)  This tree's
    /// records are passed to dispose; then clone (a const T&
    /// to a T*, a new record in no tree) copies each of src's records in
    /// order, and the copies are linked as a balanced tree: O(n), no
    /// comparison (with ties_by_address, whose order among equal keys is
    /// the copies' addresses, each is inserted: O(n log n)).  The function objects are copied from src.  When clone
    /// throws, the copies made so far are passed to dispose and the tree
    /// is left empty.
    template <class Cloner, class Disposer>
    void clone_from(const tree& src, Cloner clone, Disposer dispose) {
        if (&src == this) return;
        clear_and_dispose(dispose);
        order_ = src.order_;
        clone_chain<Disposer> copies{dispose};
        for (const T& r : src) copies.add(clone(r));
        if constexpr (kTiesByAddress) {
            // Copies of equal keys need not lie in the order of their own
            // addresses: each finds its place.
            while (copies.head != nullptr) insert_equal(*static_cast<T*>(copies()));
            return;
        }
        root_ = core::build_balanced(Links(), copies.count, copies).root;
        copies.head = nullptr;
        ends_from_links();
    }
    /// @}

    /// @name Comparison
    /// Two trees of one type compare record by record in key order, by
    /// their keys under Compare (as std::multiset compares its values with
    /// operator<, here with the order the tree keeps, so records need no
    /// operator== or operator<): equal when they hold as many records and
    /// each pair's keys are equivalent, else ordered as
    /// std::lexicographical_compare orders them; O(n).  With C++20,
    /// operator<=> (a std::weak_ordering) stands for <, <=, > and >=.
    /// @{

    /// The same number of records, with equivalent keys in order.
    friend bool operator==(const tree& a, const tree& b) noexcept { return lexicographic(a, b) == 0; }
#if defined(__cpp_impl_three_way_comparison) && __has_include(<compare>)
    /// The first pair of keys that differ, or the shorter tree first.
    friend std::weak_ordering operator<=>(const tree& a, const tree& b) noexcept {
        const int c = lexicographic(a, b);
        return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
#else
    /// Not ==.
    friend bool operator!=(const tree& a, const tree& b) noexcept { return lexicographic(a, b) != 0; }
    /// The first pair of keys that differ has a's first, or a is a prefix of b.
    friend bool operator<(const tree& a, const tree& b) noexcept { return lexicographic(a, b) < 0; }
    /// b < a.
    friend bool operator>(const tree& a, const tree& b) noexcept { return lexicographic(a, b) > 0; }
    /// Not b < a.
    friend bool operator<=(const tree& a, const tree& b) noexcept { return lexicographic(a, b) <= 0; }
    /// Not a < b.
    friend bool operator>=(const tree& a, const tree& b) noexcept { return lexicographic(a, b) >= 0; }
#endif
    /// @}

private:
    template <class, step_side, bool>
    friend class tree_iterator;
    template <class, walk_order, bool>
    friend class tree_walk_iterator;
    template <class, class>
    friend class tree_overlap_iterator;

    static links& hook(T& r) noexcept { return r.*Hook; }
    static const links& hook(const T& r) noexcept { return r.*Hook; }

    // ---- misuse ----
    // Whether record may be linked: refused (and reported) when it is this
    // tree's root, the one linked record the default mode can see in O(1),
    // or, in checked mode, when it is linked anywhere.
    bool admits(const T& record, const char* op) const noexcept {
        const bool linked_already =
            &record == root_ || (checked_mode && hook(record).Balance != links::unlinked_balance);
        if (detail::unlikely(linked_already)) report_misuse(misuse::linked_record, op, &record);
        return !linked_already;
    }
    template <class It>
    bool all_unlinked(It first, It last, const char* op) const noexcept {
        if constexpr (checked_mode) {
            for (; first != last; ++first)
                if (!admits(*static_cast<const T*>(detail::record_address<T>(*first)), op)) return false;
        }
        return true;
    }
    // Whether it is a position of this tree, made (in checked mode) since
    // its last change; else reported.
    template <core::Side S, bool C>
    bool owns(const basic_iterator<S, C>& it, const char* op) const noexcept {
        if (detail::unlikely(it.tree_ != this)) {
            report_misuse(misuse::foreign_position, op, it.node());
            return false;
        }
        if (detail::unlikely(!it.current())) {
            report_misuse(misuse::stale_position, op, it.node());
            return false;
        }
        return true;
    }
    // In checked mode a record leaving the tree is marked unlinked.
    static void mark_unlinked(T& record) noexcept {
        if constexpr (checked_mode)
            static_cast<AVL_LinkRecord&>(hook(record)) = AVL_LinkRecord{nullptr, nullptr, links::unlinked_balance};
    }
    void unlink_all() noexcept {
        if constexpr (checked_mode) {
            core::Stack s;
            core::del_subtree(with(s), s.base(), root_,
                              [](core::Node n) noexcept { mark_unlinked(*static_cast<T*>(n)); });
        }
    }
    // A damaged tree refused to link record: it stays in no tree.
    void refused_on_damage(T& record, const char* op) noexcept {
        mark_unlinked(record);
        report_misuse(misuse::damaged_tree, op, &record);
    }
    // What an insertion that gave result (null: refused) returns.
    iterator linked(const T* result, T& record, const char* op) noexcept {
        if (detail::unlikely(result == nullptr)) {
            refused_on_damage(record, op);
            return end();
        }
        changed();
        return iterator(this, &record);
    }
    // Links record at place e, which a damaged tree may leave at the
    // stack's end with no entry for it: refused then.
    bool link_place(const Core& t, core::Entry* e, T& record, const char* op) noexcept {
        if (detail::unlikely(e->Node != nullptr && e == t.last)) {
            refused_on_damage(record, op);
            return false;
        }
        core::link_at(t, e, fresh(record)());
        note_linked(record);
        changed();
        return true;
    }
    // Links record at the end of spine toward that end; a growth past the
    // stack's end (a damaged tree) links nothing, which the end record's
    // child then shows.
    AVLPATH_CORE_INLINE bool linked_at_end(core::Stack& s, core::EndSpine& spine, core::Side toward, T& record, const char* op) noexcept {
        const core::Node at_last = spine.top == s.last() ? spine.top->Node : nullptr;
        core::link_at_end(with(s), spine, toward, fresh(record)());
        if (detail::unlikely(at_last != nullptr) && Links().child(at_last, toward) != &record) {
            refused_on_damage(record, op);
            return false;
        }
        changed();
        return true;
    }
    // The record erase takes out at it (null: refused, and reported) and
    // the one after it.
    struct taken_record {
        T* record;
        core::Node next;
    };
    template <core::Side Toward, bool C>
    taken_record take(basic_iterator<Toward, C>& it, const char* op) noexcept {
        if (!owns(it, op)) return {nullptr, nullptr};
        it.settle();
        T* const record = static_cast<T*>(it.top_->Node);
        if (detail::unlikely(record == nullptr)) {
            report_misuse(misuse::end_position, op, nullptr);
            return {nullptr, nullptr};
        }
        const Core t = with(it.stack_);
        const core::Node next = core::neighbour_at(t, it.top_, Toward);
        if (detail::unlikely(!take_at(t, it.top_))) {
            report_misuse(misuse::damaged_tree, op, record);
            return {nullptr, nullptr};
        }
        return {record, next};
    }

    // ---- the container conventions ----
    // The record an iterator over records (or over pointers to them) is at.
    template <class It>
    static T& record_at(const It& at) noexcept {
        return *static_cast<T*>(detail::record_address<T>(*at));
    }
    // Takes the record at it out and returns the iterator of its kind,
    // mutable, at the next record in its order, read off its path.
    template <step_side Toward, bool C>
    basic_iterator<Toward, false> erase_stepping(basic_iterator<Toward, C>& it) noexcept {
        T* const next = static_cast<T*>(take(it, "erase").next);
        return next ? basic_iterator<Toward, false>(this, next) : basic_iterator<Toward, false>(this);
    }
    // Takes [first, last) out, passing each record to dispose once it is
    // out; a refusal ends the run.
    template <class Disposer>
    iterator erase_run(const_iterator first, const_iterator last, Disposer dispose) noexcept {
        if (!owns(first, "erase") || !owns(last, "erase")) return end();
        const core::Node stop = last.node();
        while (first.node() != stop) {
            const taken_record r = take(first, "erase");
            if (r.record == nullptr) return end();
            dispose(r.record);
            first = at_or_end(static_cast<T*>(r.next));
        }
        return at_or_end(static_cast<T*>(stop));
    }
    // -1, 0 or +1 as a's keys come before, with, or after b's.
    static int lexicographic(const tree& a, const tree& b) noexcept {
        const auto& less = a.order_.less;
        const const_iterator a_end = a.end(), b_end = b.end();
        const_iterator i = a.begin(), j = b.begin();
        for (; i != a_end && j != b_end; ++i, ++j) {
            if (less(a.key(*i), b.key(*j))) return -1;
            if (less(b.key(*j), a.key(*i))) return 1;
        }
        return static_cast<int>(j == b_end) - static_cast<int>(i == a_end);
    }
    // clone_from's copies, chained through their left links in order until
    // the build links them: a clone that throws leaves only whole copies,
    // which the destructor disposes of.  As the build's source it hands
    // them out in order, reading each one's successor before the build
    // overwrites its links.
    template <class Disposer>
    struct clone_chain {
        Disposer& dispose;
        core::Node head = nullptr;
        core::Node* tail = &head;
        std::size_t count = 0;
        explicit clone_chain(Disposer& d) noexcept : dispose(d) {}
        clone_chain(const clone_chain&) = delete;
        clone_chain& operator=(const clone_chain&) = delete;
        ~clone_chain() {
            while (head != nullptr) dispose(static_cast<T*>(operator()()));
        }
        void add(T* copy) noexcept {
            static_cast<AVL_LinkRecord&>(hook(*copy)) = AVL_LinkRecord{nullptr, nullptr, 0};
            *tail = copy;
            tail = &hook(*copy).Left;
            ++count;
        }
        core::Node operator()() noexcept {
            const core::Node n = head;
            head = hook(*static_cast<T*>(n)).Left;
            return n;
        }
    };
    // The records whose interval meets [low, high], for first_overlap and
    // the overlap iterators.
    template <class K>
    core::Entry* first_meeting(core::Stack& s, const K& low, const K& high) const noexcept {
        if constexpr (Kept::interval)
            return core::first_meeting<Summary>(with(s), low, &high);
        else
            return nullptr;
    }
    template <class K>
    core::Entry* next_meeting(core::Stack& s, core::Entry* top, const K& low, const K& high) const noexcept {
        if constexpr (Kept::interval)
            return core::next_meeting<Summary>(with(s), top, low, &high);
        else
            return nullptr;
    }
    iterator at_or_end(core::Node n) noexcept { return n == nullptr ? end() : iterator(this, static_cast<T*>(n)); }
    // The index of the record at it from its path (size() at the end).
    template <bool C>
    size_type rank_on_path(basic_iterator<ascending, C> it) const noexcept {
        it.settle();
        if (it.top_->Node == nullptr) return size();
        return core::rank_at<Summary>(it.stack_.base(), it.top_);
    }
    template <class K>
    bool equal_key(core::Node n, const K& k) const noexcept {
        return n != nullptr && !order_.less(key(*static_cast<T*>(n)), k) && !order_.less(k, key(*static_cast<T*>(n)));
    }
    decltype(auto) key(const T& r) const noexcept { return order_.key_of(r); }

    // The core's view of this tree, with s as its path stack.
    // Damage the core finds goes to the report channel.
    Core with(core::Stack& s) const noexcept {
        return {Links(), order_, const_cast<core::Node*>(&root_), s.base(), s.last(), &detail::report_damage};
    }
    // For descents that record no path.
    Core with_root() const noexcept {
        return {Links(), order_, const_cast<core::Node*>(&root_), nullptr, nullptr, &detail::report_damage};
    }

    // What an insertion's make gives: the record, its link block cleared;
    // made (when given) notes that the record went in.
    static auto fresh(T& record, bool* made = nullptr) noexcept {
        return [&record, made]() noexcept {
            if (made != nullptr) *made = true;
            static_cast<AVL_LinkRecord&>(hook(record)) = AVL_LinkRecord{nullptr, nullptr, 0};
            return static_cast<core::Node>(&record);
        };
    }
    template <core::OnEqual policy, class Settle>
    T* put(core::Stack& s, T& record, Settle settle, bool* made = nullptr) noexcept {
        const auto& k = key(record);
        return static_cast<T*>(core::insert<policy>(with(s), &k, fresh(record, made), settle));
    }
    template <core::OnEqual policy>
    T* put(core::Stack& s, T& record, bool* made = nullptr) noexcept {
        return put<policy>(s, record, [](core::Node found) noexcept { return found; }, made);
    }
    // An insertion whose path nobody reads afterwards records none; the
    // words it leaves keep the ends.
    template <core::OnEqual policy, class K>
    T* put_unrecorded(T& record, const K& k, bool* made = nullptr) noexcept {
        return static_cast<T*>(core::insert_unrecorded<policy>(
            with_root(), &k, fresh(record, made),
            [this](core::Node linked, std::uint64_t sides, std::uint64_t lean_sides) noexcept {
                const core::LinkedAt at{sides, lean_sides};
                if (spines_ != 0 || at.at_end(core::Side::Left) || at.at_end(core::Side::Right))
                    linked_near_ends(linked, at);
            }));
    }
    void linked_near_ends(core::Node linked, const core::LinkedAt& at) noexcept {
        for (const core::Side s : {core::Side::Left, core::Side::Right}) {
            if (at.at_end(s)) end_[core::ix(s)] = linked;
            if (at.touches_spine(s)) spines_ &= static_cast<unsigned char>(~spine_bit(s));
        }
    }
    // Records into s the path to a record of this tree: along the edge to
    // an end record; else a descent to its key's run, then steps along the
    // run to the record itself, or with ties_by_address a descent to the
    // record itself.
    core::Entry* path_to(core::Stack& s, const T* record) noexcept {
        const Core t = with(s);
        if (record == end_[0]) return core::make_extreme(t, core::Side::Left);
        if (record == end_[1]) return core::make_extreme(t, core::Side::Right);
        if constexpr (kTiesByAddress) {
            const detail::placed_key<key_type> placed{key(*record), record};
            return core::make_equal(t, &placed, core::kGoLeft);
        } else {
            const auto& k = key(*record);
            core::Entry* e = core::make_equal(t, &k, core::kGoLeft);
            while (e->Node != nullptr && e->Node != record) e = core::walk_inorder(t, e, core::Side::Right);
            return e;
        }
    }

    // ---- the ends ----
    static constexpr unsigned char spine_bit(core::Side s) noexcept { return static_cast<unsigned char>(1u << core::ix(s)); }
    core::Node extreme_below(core::Side s) const noexcept { return core::extreme_below(Links(), root_, s); }
    // After a change that may have moved any record: both ends found again
    // along the edges, both spines forgotten.
    void ends_from_links() noexcept {
        spines_ = 0;
        end_[0] = root_ ? extreme_below(core::Side::Left) : nullptr;
        end_[1] = root_ ? extreme_below(core::Side::Right) : nullptr;
    }
    void forget_ends() noexcept {
        spines_ = 0;
        end_[0] = end_[1] = nullptr;
    }
    void take_records(tree& other) noexcept {
        root_ = std::exchange(other.root_, nullptr);
        end_[0] = other.end_[0];
        end_[1] = other.end_[1];
        spines_ = 0;
        other.forget_ends();
    }
    // After record was linked at a recorded place: a record linked before
    // the first is the old first's left child, which no rotation of the
    // growth moves (it is a leaf below a record without a right child, or
    // with a leaf there), and so after the last.
    void note_linked(T& record) noexcept {
        spines_ = 0;
        if (end_[0] == nullptr) {
            end_[0] = end_[1] = &record;
            return;
        }
        if (Links().child(end_[0], core::Side::Left) == &record) end_[0] = &record;
        if (Links().child(end_[1], core::Side::Right) == &record) end_[1] = &record;
    }
    // Before the record at e leaves: an end record's neighbour, read off
    // its path (its inner child, a leaf, else the record above), becomes
    // the end.
    void leaving(const Core& t, const core::Entry* e) noexcept {
        spines_ = 0;
        if (e->Node == end_[0] || e->Node == end_[1]) end_leaving(t, e);
    }
    void end_leaving(const Core& t, const core::Entry* e) noexcept {
        for (const core::Side s : {core::Side::Left, core::Side::Right})
            if (e->Node == end_[core::ix(s)]) end_[core::ix(s)] = core::neighbour_at(t, e, core::opposite(s));
    }
    // Takes the record at e out, keeping the ends; false (nothing changed)
    // at an empty place or where a damaged tree leaves the record in place.
    bool take_at(const Core& t, core::Entry* e) noexcept {
        const core::Node record = e->Node;
        if (record == nullptr) return false;
        leaving(t, e);
        core::take_at(t, e);
        if (detail::unlikely(e->Node == record)) {
            ends_from_links();
            return false;
        }
        changed();
        mark_unlinked(*static_cast<T*>(record));
        return true;
    }
    // As take_at, after a descent that took the record from each count it
    // passed; null when a damaged tree leaves it (and its counts) in place.
    T* take_found(const Core& t, core::Entry* e) noexcept {
        leaving(t, e);
        T* const taken = static_cast<T*>(core::take_found(t, e));
        if (detail::unlikely(taken == nullptr)) {
            ends_from_links();
            return nullptr;
        }
        changed();
        mark_unlinked(*taken);
        return taken;
    }
    // The kept spine toward s, found again when forgotten.
    core::EndSpine& spine_toward(core::Side s, const Core& t) noexcept {
        core::EndSpine& spine = spine_[core::ix(s)];
        if ((spines_ & spine_bit(s)) == 0) {
            spine = core::reopen_end(t, s);
            spines_ |= spine_bit(s);
        }
        return spine;
    }
    // A change at end s moved records below the root on that side only,
    // and the root's balance: the other spine stays right with its root's
    // leaning bit, unless the root itself moved.
    void after_end_change(core::Side s, core::Node old_root) noexcept {
        const core::Side other = core::opposite(s);
        if (root_ != old_root || root_ == nullptr) {
            spines_ &= spine_bit(s);
            return;
        }
        std::uint64_t& leaning = spine_[core::ix(other)].leaning;
        leaning = (leaning & ~std::uint64_t{1}) | static_cast<std::uint64_t>(Links().balance(root_) != 0);
    }
    // pop and push are inlined into pop_front ... push_back, each with its
    // side a constant (clang otherwise keeps one copy for both sides).
    AVLPATH_CORE_INLINE T* pop(core::Side s) noexcept {
        const Core t = with(spine_stack_[core::ix(s)]);
        core::EndSpine& spine = spine_toward(s, t);
        const core::Node old_root = root_;
        const core::Node taken = core::unlink_at_end(t, spine, s);
        if (taken == nullptr) return nullptr;
        changed();
        mark_unlinked(*static_cast<T*>(taken));
        if (spine.top == nullptr) {  // given up on a damaged depth
            ends_from_links();
            return static_cast<T*>(taken);
        }
        end_[core::ix(s)] = spine.top->Node;
        if (root_ == nullptr) end_[core::ix(core::opposite(s))] = nullptr;
        after_end_change(s, old_root);
        return static_cast<T*>(taken);
    }
    AVLPATH_CORE_INLINE void push(T& record, core::Side s) noexcept {
        const char* const op = s == core::Side::Right ? "push_back" : "push_front";
        if (!admits(record, op)) return;
        core::Stack& stack = spine_stack_[core::ix(s)];
        core::EndSpine& spine = spine_toward(s, with(stack));
        const core::Node old_root = root_;
        if (!linked_at_end(stack, spine, s, record, op)) return;
        end_[core::ix(s)] = &record;
        if (old_root == nullptr) end_[core::ix(core::opposite(s))] = &record;
        after_end_change(s, old_root);
    }
    // Whether record a may come before record b: by key, and with
    // ties_by_address by address among equal keys.
    bool in_order(const T& a, const T& b) const noexcept {
        if (order_.less(key(b), key(a))) return false;
        if constexpr (kTiesByAddress)
            return order_.less(key(a), key(b)) || std::less<const T*>()(&a, &b);
        return true;
    }
    // The first record after the gap before (ties Right) or after (ties
    // Left) the records equal to k.
    template <class K>
    iterator bound(const K& k, core::Side ties) noexcept {
        iterator it(this);
        const Core t = with(it.stack_);
        core::Entry* e = core::make_gap(t, t.base, root_, &k, ties);
        if (e->Node == nullptr) return it;
        const bool record_after_gap = e->Direction == core::kGoLeft;
        e->Direction = core::kPathEnd;
        it.top_ = record_after_gap ? e : core::walk_inorder(t, e, core::Side::Right);
        return it;
    }
    // Gives the core a record's key.
    auto key_at() const noexcept {
        return [this](core::Node n) noexcept -> decltype(auto) { return key(*static_cast<const T*>(n)); };
    }
    // With ties_by_address: a record's key and address, its own place.
    auto placed_key_at() const noexcept {
        return [this](core::Node n) noexcept {
            return detail::placed_key<key_type>{key(*static_cast<const T*>(n)), n};
        };
    }
    // Whether a hinted insertion linked the record at the hint, found it
    // belongs elsewhere, or was refused by a damaged tree.
    enum class hinted { linked, elsewhere, refused };
    // Links record just before hint if its key fits between hint's record
    // and the one before it (strictly, for unique keys).
    hinted insert_at_hint(const_iterator& hint, T& record, bool strict) noexcept {
        hint.settle();
        const Core t = with(hint.stack_);
        const auto& k = key(record);
        auto in_order = [&](const auto& a, const auto& b) noexcept {
            return strict ? order_.less(a, b) : !order_.less(b, a);
        };
        const core::Node next = hint.top_->Node;
        if (next != nullptr && !in_order(k, key(*static_cast<const T*>(next)))) return hinted::elsewhere;
        core::Entry* const place = core::make_place_beside(t, hint.top_, core::Side::Left);
        const core::Node prev = core::neighbour_of_place(t, place, core::Side::Left);
        if (prev != nullptr && !in_order(key(*static_cast<const T*>(prev)), k)) return hinted::elsewhere;
        return link_place(t, place, record, strict ? "insert_unique" : "insert_equal") ? hinted::linked
                                                                                        : hinted::refused;
    }
    // Hands out the records of [at, at + left) in order for a build.
    template <class It>
    struct build_cursor {
        It at;
        std::size_t left;
        core::Node operator()() noexcept {
            // Records given through random access are asked for ahead.
            if constexpr (std::is_base_of_v<std::random_access_iterator_tag,
                                            typename std::iterator_traits<It>::iterator_category>) {
                if (left > core::kBuildAhead)
                    core::prefetch_for_write(detail::record_address<T>(at[static_cast<std::ptrdiff_t>(core::kBuildAhead)]));
            }
            const core::Node r = detail::record_address<T>(*at);
            ++at;
            --left;
            return r;
        }
        // For a fork's second half: random access only.
        build_cursor skipped(std::size_t k) const noexcept {
            return {at + static_cast<std::ptrdiff_t>(k), left - k};
        }
    };
    template <class It, class Fork = core::Sequential>
    static core::Part build(It first, It last, const Fork& fork = {}) noexcept {
        build_cursor<It> next{first, static_cast<std::size_t>(std::distance(first, last))};
        return core::build_balanced(Links(), next.left, next, fork);
    }
    template <class Fork = core::Sequential>
    tree filter(const tree& other, bool keep_found, const Fork& fork = {}) noexcept {
        tree gone(order_.key_of, order_.less);
        changed();
        if (&other == this) {
            if (!keep_found) gone.take_records(*this);
            return gone;
        }
        core::Stack s;
        gone.root_ = core::filter(with(s), key_at(), other.root_, keep_found, fork);
        ends_from_links();
        gone.ends_from_links();
        return gone;
    }
    template <class Fork>
    void merge(tree&& other, const Fork& fork) noexcept {
        if (&other == this) return;
        changed();
        other.changed();
        core::Stack s;
        const core::Node theirs = std::exchange(other.root_, nullptr);
        other.forget_ends();
        if constexpr (kTiesByAddress)
            core::merge(with(s), placed_key_at(), theirs, fork);
        else
            core::merge(with(s), key_at(), theirs, fork);
        ends_from_links();
    }
    template <class Fork>
    tree merge_unique(tree&& other, const Fork& fork) noexcept {
        tree rest(order_.key_of, order_.less);
        if (&other == this) return rest;
        changed();
        other.changed();
        core::Stack s;
        const core::Node theirs = std::exchange(other.root_, nullptr);
        other.forget_ends();
        rest.root_ = core::merge_unique(with(s), key_at(), theirs, fork);
        ends_from_links();
        rest.ends_from_links();
        return rest;
    }
    template <class Disposer, class Fork>
    void clear_and_dispose(Disposer dispose, const Fork& fork) noexcept {
        core::Stack s;
        core::del_tree(
            with(s), root_,
            [&](core::Node n) noexcept {
                mark_unlinked(*static_cast<T*>(n));
                dispose(static_cast<T*>(n));
            },
            fork);
        root_ = nullptr;
        forget_ends();
        changed();
    }
    // The iterator at the end record that It starts from, toward Left for
    // a reverse one.
    template <class It, core::Side from>
    It first() noexcept { return It(this, static_cast<T*>(end_[core::ix(from)])); }
    // A root whose balance is out of range gives no height to join by: the
    // join is refused and both trees are left as they are.
    void concat(tree& other, core::Side toward) noexcept {
        for (const core::Node r : {root_, other.root_}) {
            if (r != nullptr && detail::unlikely(Links().balance(r) < -1 || Links().balance(r) > 1)) {
                report_misuse(misuse::damaged_tree, toward == core::Side::Right ? "join_after" : "join_before", r);
                return;
            }
        }
        changed();
        other.changed();
        core::Stack s;
        const core::Node far = other.end_[core::ix(toward)];
        core::concat(with(s), std::exchange(other.root_, nullptr), toward);
        spines_ = 0;
        if (far != nullptr) {
            if (end_[0] == nullptr) end_[core::ix(core::opposite(toward))] = other.end_[core::ix(core::opposite(toward))];
            end_[core::ix(toward)] = far;
        }
        other.forget_ends();
    }

    friend struct detail::parallel_access;

    Order order_{};
    core::Node root_ = nullptr;
    // The first (Left) and last records, null when empty.
    core::Node end_[2] = {nullptr, nullptr};
    // spine_bit(s): spine_[s] is the tree's.  Beside the root and the ends,
    // so that an operation that only drops the spines touches no other
    // line of the tree.
    unsigned char spines_ = 0;
    // The spine kept toward each end, on the stack after it: the spines'
    // tops and leaning words share the root's lines, and of each stack
    // only the entries near its top are used in a run at one end.
    core::EndSpine spine_[2]{};
    core::Stack spine_stack_[2];

public:
    /// @name Lookup of many keys
    /// For each key of [first, last), a forward range of keys of any type
    /// Compare orders against key_type, what the one-key lookup answers,
    /// written to out in the keys' order; returns out past the last.  In a
    /// tree beyond the caches several descents run interleaved, so that
    /// their misses overlap; in a smaller one (decided from size() with
    /// subtree_size, else from height(), one descent) the keys are looked up
    /// one after another.  The sorted forms start each descent where it
    /// parts from the path of a key before it: for k keys in ascending order
    /// O(k log(n/k + 1)) comparisons in all.  Keys in any other order get the
    /// same answers, only more slowly.  Nothing changes and nothing
    /// allocates; exceptions come only from out.
    /// @{

    /// The record find(k) reaches for each key (a T*), null for none.
    template <class It, class Out>
    Out find_many(It first, It last, Out out) {
        return core::lookup_many<core::Lookup::Find>(with_root(), first, last, beyond_cache(first, last), out, as_record{});
    }
    /// The first record not before each key (a T*), lower_bound's, null
    /// past the end.
    template <class It, class Out>
    Out lower_bound_many(It first, It last, Out out) {
        return core::lookup_many<core::Lookup::LowerBound>(with_root(), first, last, beyond_cache(first, last), out,
                                                           as_record{});
    }
    /// Whether a record has each key (a bool).
    template <class It, class Out>
    Out contains_many(It first, It last, Out out) const {
        return core::lookup_many<core::Lookup::Find>(with_root(), first, last, beyond_cache(first, last), out, as_found{});
    }
    /// As find_many, fastest for keys in ascending order.
    template <class It, class Out>
    Out find_sorted_many(It first, It last, Out out) {
        core::Stack s;
        return core::lookup_sorted_many<core::Lookup::Find>(with(s), first, last, beyond_cache(first, last), out,
                                                            as_record{});
    }
    /// As lower_bound_many, fastest for keys in ascending order.
    template <class It, class Out>
    Out lower_bound_sorted_many(It first, It last, Out out) {
        core::Stack s;
        return core::lookup_sorted_many<core::Lookup::LowerBound>(with(s), first, last, beyond_cache(first, last), out,
                                                                  as_record{});
    }
    /// As contains_many, fastest for keys in ascending order.
    template <class It, class Out>
    Out contains_sorted_many(It first, It last, Out out) const {
        core::Stack s;
        return core::lookup_sorted_many<core::Lookup::Find>(with(s), first, last, beyond_cache(first, last), out,
                                                            as_found{});
    }
    /// @}

private:
    // Whether the batch [first, last) is worth interleaving: as long as a
    // group, in a tree that does not fit the caches.
    template <class It>
    bool beyond_cache(It first, It last) const noexcept {
        if constexpr (std::is_base_of_v<std::random_access_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>) {
            if (last - first < static_cast<std::ptrdiff_t>(core::kBatchLanes)) return false;
        }
        if constexpr (Kept::sized)
            return size() > core::kCachedRecords;
        else
            return height() > core::kCachedHeight;
    }
    // A batch's answers as the face writes them.
    struct as_record {
        T* operator()(core::Node n) const noexcept { return static_cast<T*>(n); }
    };
    struct as_found {
        bool operator()(core::Node n) const noexcept { return n != nullptr; }
    };
};

/// @}

}  // namespace avlpath

#endif  // C++17
#endif
