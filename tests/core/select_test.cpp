// The conditional selects: each form the build has (the portable one always,
// the x86 assembler where it is built) against one table of inputs and the
// results they must give.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "avlpath/core/select.hpp"

namespace {

namespace core = avlpath::core;

// Runs the select forms over fixed rows of inputs. Each select returns its first node when the
// condition holds and its second otherwise; two of them also update a count passed by reference,
// which is checked after the call. The two ints serve only for their distinct addresses.
// expect_table gathers the checks for one implementation and repeats them for several operand
// types, so a new implementation needs just one more TEST.
int a_record, b_record;
core::Node const a = &a_record;
core::Node const b = &b_record;

template <class Select>
void expect_if_negative() {
    const struct { int side; core::Node want; } rows[] = {
        {INT_MIN, a}, {-2, a}, {-1, a}, {0, b}, {1, b}, {2, b}, {INT_MAX, b},
    };
    for (const auto& r : rows) EXPECT_EQ(Select::if_negative(r.side, a, b), r.want) << r.side;
}

template <class Select, class Size>
void expect_if_set() {
    constexpr Size kMax = std::numeric_limits<Size>::max();
    const struct { bool c; Size total, with; core::Node want; Size total_after; } rows[] = {
        {false, 3, 9, b, 3}, {true, 3, 9, a, 9}, {true, 0, kMax, a, kMax}, {false, kMax, 0, b, kMax},
        {true, kMax, 0, a, 0},
    };
    for (const auto& r : rows) {
        Size total = r.total;
        EXPECT_EQ(Select::if_set(r.c, a, b, total, r.with), r.want) << r.c << ' ' << r.total;
        EXPECT_EQ(total, r.total_after) << r.c << ' ' << r.total;
    }
}

template <class Select, class Size>
void expect_if_above() {
    constexpr Size kMax = std::numeric_limits<Size>::max();
    // The comparison is unsigned: i above before moves to `above` with i less skip.
    const struct { Size i, before, skip; core::Node want; Size i_after; } rows[] = {
        {0, 0, 1, b, 0},       {1, 0, 1, a, 0},          {5, 5, 6, b, 5},         {6, 5, 6, a, 0},
        {9, 2, 3, a, 6},       {2, 9, 10, b, 2},         {kMax, kMax - 1, kMax, a, 0},
        {kMax - 1, kMax, 1, b, kMax - 1},                {kMax, 0, 1, a, kMax - 1},
    };
    for (const auto& r : rows) {
        Size i = r.i;
        EXPECT_EQ(Select::if_above(i, r.before, r.skip, a, b), r.want) << r.i << ' ' << r.before;
        EXPECT_EQ(i, r.i_after) << r.i << ' ' << r.before;
    }
}

template <class Select, class V>
void expect_if_less() {
    // lowest() and not min(), which for double is the smallest positive normal value.
    constexpr V lo = std::numeric_limits<V>::lowest(), hi = std::numeric_limits<V>::max();
    const struct { V x, y; core::Node want; } rows[] = {
        {V(0), V(1), a}, {V(1), V(0), b}, {V(1), V(1), b}, {lo, hi, a}, {hi, lo, b}, {lo, lo, b}, {hi, hi, b},
    };
    // The unary plus promotes the 8-bit types to int, so a failure prints numbers instead of
    // characters.
    for (const auto& r : rows) EXPECT_EQ(Select::if_less(r.x, r.y, a, b), r.want) << +r.x << ' ' << +r.y;
    // Neighbours at both ends of the range, 126 and 127 for int8_t. Left out for double, where hi
    // - 1 rounds back to hi.
    if constexpr (std::is_integral_v<V>) {
        EXPECT_EQ(Select::if_less(V(hi - 1), hi, a, b), a);
        EXPECT_EQ(Select::if_less(hi, V(hi - 1), a, b), b);
        EXPECT_EQ(Select::if_less(lo, V(lo + 1), a, b), a);
        EXPECT_EQ(Select::if_less(V(lo + 1), lo, a, b), b);
    }
    // For an unsigned type V(-1) is the maximum and the first expectation would be false. double
    // counts as signed here.
    if constexpr (std::is_signed_v<V>) {
        EXPECT_EQ(Select::if_less(V(-1), V(0), a, b), a);
        EXPECT_EQ(Select::if_less(V(0), V(-1), a, b), b);
        EXPECT_EQ(Select::if_less(lo, V(0), a, b), a);
    }
}

template <class Select>
void expect_table() {
    expect_if_negative<Select>();
    expect_if_set<Select, std::size_t>();
    expect_if_set<Select, std::uint32_t>();
    expect_if_above<Select, std::size_t>();
    expect_if_above<Select, std::uint32_t>();
    expect_if_less<Select, int>();
    expect_if_less<Select, unsigned>();
    expect_if_less<Select, std::int8_t>();
    expect_if_less<Select, std::uint8_t>();
    expect_if_less<Select, std::int16_t>();
    expect_if_less<Select, std::uint16_t>();
    expect_if_less<Select, std::int64_t>();
    expect_if_less<Select, std::uint64_t>();
    // A type distinct from int8_t and uint8_t whose signedness depends on the platform, so the
    // signed rows run only where they apply.
    expect_if_less<Select, char>();
    expect_if_less<Select, double>();
}

TEST(Select, PortableFormGivesTheTable) { expect_table<core::portable_select>(); }

#if AVLPATH_CORE_X86_ASM
TEST(Select, AssemblerFormGivesTheTable) { expect_table<core::asm_select>(); }
#endif

}  // namespace
