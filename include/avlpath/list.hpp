/// @file
/// The list for C++17: a typed intrusive doubly linked list in the manner of
/// std::list and Boost.Intrusive's list, over the algorithms the LIST_
/// functions run.
///
/// @code
/// struct Task { avlpath::list_links links; int id; };
/// avlpath::list<Task, &Task::links> queue;
/// queue.push_back(task);
/// @endcode
///
/// A record carries a list_links member and belongs to at most one list
/// through it.  The list links and unlinks records and never allocates,
/// copies or frees one; no operation throws.  A record's links are written
/// only while it joins or leaves a list, and the ends' outer links never.
/// Destroying or clearing a list leaves its records as they are.
///
/// list_links is the C list's link block: a member at offset o is what a
/// LIST_Handle made with offset o links, so records linked by the LIST_
/// functions can be adopted by a list, and a list's records released to a
/// LIST_Handle's body.
#ifndef AVLPATH_LIST_HPP
#define AVLPATH_LIST_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <cstddef>
#include <iterator>
#include <type_traits>

#include "avlpath/core/list.hpp"

namespace avlpath {

/// @defgroup cxx_list C++ list
/// avlpath::list and its link block.
/// @{

/// A record's two links: towards the head, then towards the tail.  Only
/// lists read or write them.
struct list_links {
    void* towards_head = nullptr;  ///< The neighbour towards the head.
    void* towards_tail = nullptr;  ///< The neighbour towards the tail.
};

/// Records of type T linked through their list_links member Hook, given as
/// a pointer to member (&T::links).  Hook is taken as `auto` so that any
/// other argument meets a static_assert that says what is wanted.  Every
/// operation takes constant time.
///
/// Iterators stay valid while their record is in the list, until the list
/// itself is moved, or its records are spliced or released into another.
template <class T, auto Hook>
class list {
    static_assert(std::is_same_v<decltype(Hook), list_links T::*>,
                  "avlpath::list<T, Hook>: Hook must point to a list_links member of T, as &T::links does");
    using Links = core::ListMemberLinks<T, list_links, Hook>;
    using End = core::End;

    template <class V>
    class basic_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        basic_iterator() noexcept = default;
        // An iterator converts to a const_iterator.
        template <class W, class = std::enable_if_t<std::is_same_v<const W, V> && !std::is_same_v<W, V>>>
        basic_iterator(const basic_iterator<W>& it) noexcept : body_(it.body_), at_(it.at_) {}

        reference operator*() const noexcept { return *static_cast<T*>(at_); }
        pointer operator->() const noexcept { return static_cast<T*>(at_); }
        // Past the tail is end(); a step back from end() reaches the tail.
        basic_iterator& operator++() noexcept { return step(End::Tail); }
        basic_iterator& operator--() noexcept { return step(End::Head); }
        basic_iterator operator++(int) noexcept {
            basic_iterator was = *this;
            step(End::Tail);
            return was;
        }
        basic_iterator operator--(int) noexcept {
            basic_iterator was = *this;
            step(End::Head);
            return was;
        }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b) noexcept { return a.at_ == b.at_; }
        friend bool operator!=(const basic_iterator& a, const basic_iterator& b) noexcept { return a.at_ != b.at_; }

    private:
        friend class list;
        template <class>
        friend class basic_iterator;

        basic_iterator(const LIST_Body* body, core::Node at) noexcept : body_(body), at_(at) {}
        basic_iterator& step(End toward) noexcept {
            at_ = core::list_step(Links{}, *body_, at_, toward);
            return *this;
        }

        const LIST_Body* body_ = nullptr;  // the list's ends, where a step stops
        core::Node at_ = nullptr;          // the record, null for end()
    };

public:
    /// @name Container types
    /// @{
    using value_type = T;  ///< The standard container types.
    using reference = T&;  ///< To a record.
    using const_reference = const T&;  ///< To a record, read-only.
    using pointer = T*;  ///< To a record.
    using const_pointer = const T*;  ///< To a record, read-only.
    using size_type = std::size_t;  ///< For size().
    using difference_type = std::ptrdiff_t;  ///< For distances between positions.
    using iterator = basic_iterator<T>;  ///< Bidirectional, head to tail.
    using const_iterator = basic_iterator<const T>;  ///< Bidirectional, read-only.
    using reverse_iterator = std::reverse_iterator<iterator>;  ///< Tail to head.
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;  ///< Tail to head, read-only.
    /// @}

    /// An empty list.
    list() noexcept = default;
    list(const list&) = delete;
    list& operator=(const list&) = delete;
    /// Takes the other list's records; it is left empty.
    list(list&& other) noexcept : body_(other.release()) {}
    /// Takes the other list's records, letting this list's own go first, as
    /// clear() does; other is left empty.
    list& operator=(list&& other) noexcept {
        if (&other != this) body_ = other.release();
        return *this;
    }
    /// Leaves the records as they are.
    ~list() = default;

    /// @name Iteration
    /// Bidirectional; a step back from end() reaches the tail.
    /// @{
    iterator begin() noexcept { return {&body_, body_.Head}; }                         ///< The head.
    const_iterator begin() const noexcept { return {&body_, body_.Head}; }             ///< The head.
    const_iterator cbegin() const noexcept { return begin(); }                         ///< The head.
    iterator end() noexcept { return {&body_, nullptr}; }                              ///< Past the tail.
    const_iterator end() const noexcept { return {&body_, nullptr}; }                  ///< Past the tail.
    const_iterator cend() const noexcept { return end(); }                             ///< Past the tail.
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }             ///< The tail.
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }  ///< The tail.
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }               ///< The tail.
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }             ///< Before the head.
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }  ///< Before the head.
    const_reverse_iterator crend() const noexcept { return rend(); }                   ///< Before the head.
    /// The iterator of a record in this list, in constant time.
    iterator iterator_to(reference r) noexcept { return {&body_, &r}; }
    /// @}

    /// No records.
    bool empty() const noexcept { return body_.Head == nullptr; }
    /// Kept as the count of the C list body, so constant time.
    size_type size() const noexcept { return body_.Count; }
    /// @name Ends
    /// Require !empty().
    /// @{
    reference front() noexcept { return *static_cast<T*>(body_.Head); }                     ///< The head.
    const_reference front() const noexcept { return *static_cast<const T*>(body_.Head); }   ///< The head.
    reference back() noexcept { return *static_cast<T*>(body_.Tail); }                      ///< The tail.
    const_reference back() const noexcept { return *static_cast<const T*>(body_.Tail); }    ///< The tail.
    /// @}

    /// @name Changes
    /// A record given to push_*, insert must be in no list through Hook; an
    /// iterator given to erase must be this list's and not end(); pop_*
    /// require !empty().
    /// @{
    void push_front(reference r) noexcept { core::list_insert(Links{}, body_, &r, End::Head); }  ///< r becomes the head.
    void push_back(reference r) noexcept { core::list_insert(Links{}, body_, &r, End::Tail); }   ///< r becomes the tail.
    void pop_front() noexcept { core::list_take(Links{}, body_, End::Head); }  ///< Unlinks the head.
    void pop_back() noexcept { core::list_take(Links{}, body_, End::Tail); }   ///< Unlinks the tail.
    /// Links r in before pos; returns r's iterator.
    iterator insert(const_iterator pos, reference r) noexcept {
        core::list_insert_beside(Links{}, body_, pos.at_, &r, End::Head);
        return iterator_to(r);
    }
    /// Unlinks the record at pos; returns the iterator of the one after it.
    iterator erase(const_iterator pos) noexcept { return {&body_, core::list_unlink(Links{}, body_, pos.at_, End::Tail)}; }
    /// Forgets every record (their links are left as they are).
    void clear() noexcept { core::list_clear(body_); }

    /// Moves the other list's records after this one's tail, leaving the
    /// other list empty.  Splicing a list into itself changes nothing.
    void splice_back(list& other) noexcept {
        if (&other != this) adopt(other.body_);
    }
    /// @}

    /// @name With the LIST_ functions
    /// On a body whose records link through this list's Hook (a
    /// LIST_Handle made with the offset of Hook in T).
    /// @{

    /// Appends body's records after the tail and empties body, so they
    /// belong to this list alone.
    void adopt(LIST_Body& body) noexcept {
        core::list_concat_tail(Links{}, body_, body);
        core::list_clear(body);
    }
    /// Hands this list's records back as a body and leaves the list empty.
    LIST_Body release() noexcept {
        const LIST_Body taken = body_;
        core::list_clear(body_);
        return taken;
    }
    /// @}

private:
    LIST_Body body_{nullptr, nullptr, 0};
};

/// @}

}  // namespace avlpath

#endif  // C++17
#endif
