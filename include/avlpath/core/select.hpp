// Conditional selects: the choices a descent makes on a comparison or a
// count it has just computed.  Each must compile to conditional moves, so
// that the next level waits on the comparison alone, never on a mispredicted
// guess.  The portable forms are always built; where GNU inline assembly for
// x86 is at hand (AVLPATH_CORE_X86_ASM) the forms of asm_select force the
// moves whatever the optimiser would make of them, and `select` names them.
// tests/core/select_test.cpp runs both on the same inputs.
#ifndef AVLPATH_CORE_SELECT_HPP
#define AVLPATH_CORE_SELECT_HPP

#include "avlpath/core/field.hpp"
#include "avlpath/core/machine.hpp"

namespace avlpath::core {

struct portable_select {
    // negative when side < 0, else other.
    static Node if_negative(int side, Node negative, Node other) noexcept { return side < 0 ? negative : other; }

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
