// The order policies.  A descent binds its key once, order.bind(key), and
// asks the bound probe where the key lies against each record: probe(n) is
// -1 when the key comes before record n, +1 after it, 0 when equal.  A probe
// keeps the key (or its value) in a local, so the path stores of a descent
// cannot force it to be read again at every level.
//
// KeyOrder asks Compare(record + key offset, key) and keeps the sign.
// Compare is the caller's comparator through its pointer, or a function
// object whose call the compiler inlines; one that has bind(key) loads the
// key's value once per descent and answers -1, 0 or +1 exactly.
#ifndef AVLPATH_CORE_ORDER_HPP
#define AVLPATH_CORE_ORDER_HPP

#include <cstdint>
#include <type_traits>
#include <utility>

#include "avlpath/core/field.hpp"
#include "avlpath/core/links.hpp"
#include "avlpath/core/select.hpp"

namespace avlpath::core {

template <class Compare, class = void>
struct binds_key : std::false_type {};
template <class Compare>
struct binds_key<Compare, std::void_t<decltype(std::declval<const Compare&>().bind(nullptr))>> : std::true_type {};

// Whether the key goes after record n, an equal key counting as after: the
// whole question of a descent that places equal keys last.  A probe that
// can answer it with one comparison offers after(n).
template <class Probe, class = void>
struct answers_after : std::false_type {};
template <class Probe>
struct answers_after<Probe, std::void_t<decltype(std::declval<const Probe&>().after(nullptr))>> : std::true_type {};

template <class Probe>
bool goes_after(const Probe& probe, Node n) noexcept {
    if constexpr (answers_after<Probe>::value)
        return probe.after(n);
    else
        return probe(n) >= 0;
}

// Whether the key goes after record n, an equal key counting as before; a
// probe that can answer it with one comparison offers beyond(n).
template <class Probe, class = void>
struct answers_beyond : std::false_type {};
template <class Probe>
struct answers_beyond<Probe, std::void_t<decltype(std::declval<const Probe&>().beyond(nullptr))>> : std::true_type {};

template <class Probe>
inline bool goes_beyond(const Probe& probe, Node n) noexcept {
    if constexpr (answers_beyond<Probe>::value)
        return probe.beyond(n);
    else
        return probe(n) > 0;
}

// Whether record n lies before the gap at the probe's key whose equal
// records lie on side Ties (the gap before them, Ties Right, or after them).
template <Side Ties, class Probe>
inline bool before_gap(const Probe& probe, Node n) noexcept {
    if constexpr (Ties == Side::Left)
        return goes_after(probe, n);
    else
        return goes_beyond(probe, n);
}

// A comparison's answer as what a descent asks of it: equal(); step(), the
// way down as the path's direction (-1 left: the key comes before the
// record; +1 right); and pick(children), the child that way.  A probe with
// where(n) answers from one comparison of two values, and its pick selects
// on that comparison's flags, so the next level waits on the comparison
// alone, not on a -1/0/+1 value built first and tested again.  ask(probe, n)
// gives where(n), else the sign of probe(n); Exact says it is already -1, 0
// or +1.
template <class R, bool Exact>
struct Sign {
    R r;
    bool equal() const noexcept { return r == 0; }
    std::int32_t step() const noexcept {
        if constexpr (Exact)
            return static_cast<std::int32_t>(r);
        else
            return r < 0 ? -1 : +1;
    }
    Node pick(const Children& c) const noexcept {
        if constexpr (Exact)
            return c.toward(step());
        else
            return c.toward_unseen(r);  // any negative value is left
    }
};

// The answer of a comparison of two values, the record's (field) and the
// key's, in ascending order or, with Descending, the larger values first:
// the stock comparisons' answer, and a C++ tree's for integer keys.  Both
// tests are false when either value is a NaN, which so goes right and is
// never found equal.
template <class V, bool Descending = false>
struct ValueAnswer {
    V field, key;
    bool equal() const noexcept { return field == key; }
    bool left() const noexcept { return Descending ? field < key : key < field; }
    std::int32_t step() const noexcept { return -static_cast<std::int32_t>(left()) | 1; }
    // The move is made on the comparison itself, with both children loaded
    // first, so that the next level waits on one load (select::if_less).
    Node pick(const Children& c) const noexcept {
        return Descending ? select::if_less(field, key, c.left, c.right) : select::if_less(key, field, c.left, c.right);
    }
};

template <class Probe, class = void>
struct answers_where : std::false_type {};
template <class Probe>
struct answers_where<Probe, std::void_t<decltype(std::declval<const Probe&>().where(nullptr))>> : std::true_type {};

template <class Probe>
auto ask(const Probe& probe, Node n) noexcept {
    if constexpr (answers_where<Probe>::value)
        return probe.where(n);
    else
        return Sign<int, true>{probe(n)};
}

template <class Answer>
struct is_sign : std::false_type {};
template <class R, bool Exact>
struct is_sign<Sign<R, Exact>> : std::true_type {};

// Whether a descent by probe asks for both children ahead of its step:
// only where the answer is a comparison's result (a comparator called
// through its pointer, a C++ order of other keys), which may take longer
// than the load it would hide.  A comparison of two values is done as soon
// as the record's line is, and the next load could start no sooner: the
// requests would only add traffic.
template <class Probe>
constexpr bool fetches_ahead = is_sign<decltype(ask(std::declval<const Probe&>(), nullptr))>::value;

template <class Compare>
class KeyOrder {
public:
    constexpr KeyOrder(Compare compare, std::uint16_t key_offset) noexcept
        : compare_(compare), key_offset_(key_offset) {}

    // A comparison that binds its key answers -1, 0 or +1 itself; the
    // caller's comparator may answer any value, of which the sign counts.
    auto bind(void* key) const noexcept {
        if constexpr (binds_key<Compare>::value)
            return Probe<decltype(compare_.bind(key)), false>{compare_.bind(key), key_offset_};
        else
            return Probe<Call, true>{Call{compare_, key}, key_offset_};
    }

private:
    // Compare with its key, for comparators that take the key's address.
    struct Call {
        Compare compare;
        void* key;
        std::int32_t operator()(void* field) const noexcept { return compare(field, key); }
    };

    template <class Bound, bool TakeSign>
    struct Probe {
        Bound compare;
        std::uint16_t key_offset;
        int operator()(Node n) const noexcept {
            const std::int32_t r = compare(field(n));
            if constexpr (TakeSign)
                return (r > 0) - (r < 0);
            else
                return r;
        }
        // A bound comparison that can answer for itself does; any other
        // answer's sign serves as it is.
        auto where(Node n) const noexcept {
            if constexpr (answers_where<Bound>::value)
                return compare.where(field(n));
            else
                return Sign<std::int32_t, !TakeSign>{compare(field(n))};
        }
        void* field(Node n) const noexcept { return static_cast<unsigned char*>(n) + key_offset; }
    };

    Compare compare_;
    std::uint16_t key_offset_;
};

}  // namespace avlpath::core

#endif
