// Conditional selects: the choices a descent makes on a comparison or a
// count it has just computed.  Each must compile to conditional moves, so
// that the next level waits on the comparison alone, never on a mispredicted
// guess.  The portable forms are always built; where GNU inline assembly for
// x86 is at hand (AVLPATH_CORE_X86_ASM) the forms of asm_select force the
// moves whatever the optimiser would make of them, and `select` names them.
// tests/core/select_test.cpp runs both on the same inputs.
#ifndef AVLPATH_CORE_SELECT_HPP
#define AVLPATH_CORE_SELECT_HPP

#include <cstdint>
#include <type_traits>

#include "avlpath/core/field.hpp"
#include "avlpath/core/machine.hpp"

namespace avlpath::core {

struct portable_select {
    // negative when side < 0, else other.
    static Node if_negative(int side, Node negative, Node other) noexcept { return side < 0 ? negative : other; }

    // less when a < b, else other: the two values of a comparison.
    template <class V>
    static Node if_less(V a, V b, Node less, Node other) noexcept {
        return a < b ? less : other;
    }

    // to, and total set to with, when c holds; else other, total as it is.
    template <class Size>
    static Node if_set(bool c, Node to, Node other, Size& total, Size with) noexcept {
        if (c) total = with;
        return c ? to : other;
    }

    // above, and i less skip, when i > before; else below, i as it is.
    template <class Size>
    static Node if_above(Size& i, Size before, Size skip, Node above, Node below) noexcept {
        const bool go = i > before;
        if (go) i -= skip;
        return go ? above : below;
    }
};

#if AVLPATH_CORE_X86_ASM
// The same selects, each a test or comparison and its moves in one
// statement; both assembler dialects, so that a caller's -masm=intel
// compiles them too.
struct asm_select {
    static Node if_negative(int side, Node negative, Node other) noexcept {
        Node n = other;
        __asm__("{testl %1, %1|test %1, %1}\n\t{cmovs %2, %0|cmovs %0, %2}" : "+r"(n) : "r"(side), "r"(negative) : "cc");
        return n;
    }

    // The comparison and the move in one statement, so that both choices
    // are loaded before it: left to itself, a compiler may select between
    // the addresses of two fields of one record and load through the one
    // chosen, a second load after the comparison.  Integer values of up to a
    // register's width; any other type compares as the portable form does.
    template <class V>
    static Node if_less(V a, V b, Node less, Node other) noexcept {
        if constexpr (std::is_integral_v<V> && sizeof(V) <= sizeof(void*)) {
            // Promoted to a register's width as the comparison would be.
            using Wide = std::conditional_t<(sizeof(V) > sizeof(int)), std::intptr_t, int>;
            using Word = std::conditional_t<std::is_signed_v<V>, Wide, std::make_unsigned_t<Wide>>;
            const Word x = static_cast<Word>(a), y = static_cast<Word>(b);
            Node n = other;
            if constexpr (std::is_signed_v<V>)
                __asm__("{cmp %2, %1|cmp %1, %2}\n\t{cmovl %3, %0|cmovl %0, %3}" : "+r"(n) : "r"(x), "r"(y), "r"(less) : "cc");
            else
                __asm__("{cmp %2, %1|cmp %1, %2}\n\t{cmovb %3, %0|cmovb %0, %3}" : "+r"(n) : "r"(x), "r"(y), "r"(less) : "cc");
            return n;
        } else {
            return portable_select::if_less(a, b, less, other);
        }
    }

    template <class Size>
    static Node if_set(bool c, Node to, Node other, Size& total, Size with) noexcept {
        Node n = other;
        __asm__("{testb %2, %2|test %2, %2}\n\t{cmovne %3, %0|cmovne %0, %3}\n\t{cmovne %4, %1|cmovne %1, %4}"
                : "+r"(n), "+r"(total) : "q"(c), "r"(to), "r"(with) : "cc");
        return n;
    }

    template <class Size>
    static Node if_above(Size& i, Size before, Size skip, Node above, Node below) noexcept {
        Node n = below;
        const Size past = i - skip;
        __asm__("{cmp %3, %1|cmp %1, %3}\n\t{cmova %4, %0|cmova %0, %4}\n\t{cmova %2, %1|cmova %1, %2}"
                : "+r"(n), "+r"(i) : "r"(past), "r"(before), "r"(above) : "cc");
        return n;
    }
};
using select = asm_select;
#else
using select = portable_select;
#endif

}  // namespace avlpath::core

#endif
