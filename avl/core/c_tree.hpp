// How the C functions instantiate the core: a Tree made from the handle at
// each call (runtime link offsets, the handle's root, stack and error
// handler), ordered by the handle's comparator through its pointer, or, on
// the hot paths and when that is one of the stock comparators, by the same
// comparison inlined.
#pragma once

#include "avlpath/core/order.hpp"
#include "avlpath/core/tree.hpp"
#include "core/path.hpp"
#include "core/stock_compare.hpp"

namespace avl {

template <class Compare>
using CTree = Tree<Links, KeyOrder<Compare>>;

template <class Compare>
CTree<Compare> c_tree(AVL_Handle* h, Compare compare) noexcept {
    return {handle_links(h), KeyOrder<Compare>(compare, h->KeyOffset), &h->Root, h->Stack, stack_last(h), h->Error};
}

// The handle's tree with its own comparator called through the pointer; the
// operations that compare no key use only this one.
inline CTree<AVL_CompareFunc> c_tree(AVL_Handle* h) noexcept { return c_tree(h, h->Compare); }

// A stock comparator and the comparison it runs.
template <AVL_CompareFunc Exported, class Inline>
struct Stock {};

namespace detail {

template <class F>
auto dispatch(AVL_Handle* h, F& f) noexcept {
    return f(c_tree(h));
}

template <class F, AVL_CompareFunc Exported, class Inline, class... Rest>
auto dispatch(AVL_Handle* h, F& f, Stock<Exported, Inline>, Rest... rest) noexcept {
    if (h->Compare == Exported) return f(c_tree(h, Inline{}));
    return dispatch(h, f, rest...);
}

}  // namespace detail

// Runs f(tree) on the handle's tree, with the comparison inlined when the
// handle holds a stock comparator.  One instantiation of f per comparator,
// fifteen in all: worth it only where one call makes many comparisons on a
// hot path (searches, insertions, positioning by key, and so removal by
// key).  The range, cut and deletion functions, one to three descents a
// call, take c_tree(h) and compare through the pointer.
template <class F>
auto with_order(AVL_Handle* h, F&& f) noexcept {
    if (!stock::maybe_stock(h->Compare)) return detail::dispatch(h, f);
    return detail::dispatch(h, f,  //
        Stock<AVL_CMP_SignedLong, stock::LargerFirst<std::int32_t>>{},
        Stock<AVL_CMP_Time, stock::LargerFirst<std::int32_t>>{},
        Stock<AVL_CMP_SignedShort, stock::LargerFirst<std::int16_t>>{},
        Stock<AVL_CMP_UnsignedShort, stock::LargerFirst<std::uint16_t>>{},
        Stock<AVL_CMP_SignedChar, stock::LargerFirst<std::int8_t>>{},
        Stock<AVL_CMP_UnsignedChar, stock::LargerFirst<std::uint8_t>>{},
        Stock<AVL_CMP_HandleDirekt, stock::HandleDirect>{},
        Stock<AVL_CMP_HandlePointer, stock::SmallerFirst<std::uint32_t>>{},
        Stock<AVL_CMP_Float, stock::SmallerFirst<float>>{},
        Stock<AVL_CMP_Double, stock::SmallerFirst<double>>{},
        Stock<AVL_CMP_String, stock::String>{},
        Stock<AVL_CMP_String_Upper, stock::StringUpper>{},
        Stock<AVL_CMP_StringRevers, stock::StringReverse>{},
        Stock<AVL_CMP_String_to_Norm, stock::ToNorm>{});
}

}  // namespace avl
