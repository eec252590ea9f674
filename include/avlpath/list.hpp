// avlpath::list: a typed intrusive doubly linked list for C++17, in the
// manner of std::list and Boost.Intrusive's list, over the algorithms the
// LIST_ functions run.
//
//   struct Task { avlpath::list_links links; int id; };
//   avlpath::list<Task, &Task::links> queue;
//   queue.push_back(task);
//
// A record carries a list_links member and belongs to at most one list
// through it.  The list links and unlinks records and never allocates,
// copies or frees one; no operation throws.  A record's links are written
// only while it joins or leaves a list, and the ends' outer links never.
// Destroying or clearing a list leaves its records as they are.
//
// list_links is the C list's link block: a member at offset o is what a
// LIST_Handle made with offset o links, so records linked by the LIST_
// functions can be adopted by a list, and a list's records released to a
// LIST_Handle's body.
#ifndef AVLPATH_LIST_HPP
#define AVLPATH_LIST_HPP

#include <cstddef>
#include <iterator>
#include <type_traits>

#include "avlpath/core/list.hpp"

namespace avlpath {

// A record's two links: towards the head, then towards the tail.  Only
// lists read or write them.
struct list_links {
    void* towards_head = nullptr;
    void* towards_tail = nullptr;
};

// Records of type T linked through their list_links member Hook, given as
// a pointer to member (&T::links).  Hook is taken as `auto` so that any
// other argument meets a static_assert that says what is wanted.
//
// Iterators stay valid while their record is in the list, until the list
// itself is moved, or its records are spliced or released into another.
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
    using value_type = T;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using iterator = basic_iterator<T>;
    using const_iterator = basic_iterator<const T>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    list() noexcept = default;
    list(const list&) = delete;
    list& operator=(const list&) = delete;
    // Takes the other list's records; it is left empty.  Assignment lets
    // this list's own records go first, as clear() does.
    list(list&& other) noexcept : body_(other.release()) {}
    list& operator=(list&& other) noexcept {
        if (&other != this) body_ = other.release();
        return *this;
    }
    ~list() = default;

    iterator begin() noexcept { return {&body_, body_.Head}; }
    const_iterator begin() const noexcept { return {&body_, body_.Head}; }
    const_iterator cbegin() const noexcept { return begin(); }
    iterator end() noexcept { return {&body_, nullptr}; }
    const_iterator end() const noexcept { return {&body_, nullptr}; }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crend() const noexcept { return rend(); }
    // The iterator of a record in this list, in constant time.
    iterator iterator_to(reference r) noexcept { return {&body_, &r}; }

    bool empty() const noexcept { return body_.Head == nullptr; }
    // Kept as the count of the C list body, so constant time.
    size_type size() const noexcept { return body_.Count; }
    // Requires: !empty().
    reference front() noexcept { return *static_cast<T*>(body_.Head); }
    const_reference front() const noexcept { return *static_cast<const T*>(body_.Head); }
    reference back() noexcept { return *static_cast<T*>(body_.Tail); }
    const_reference back() const noexcept { return *static_cast<const T*>(body_.Tail); }

    // Requires of a record given to push_*, insert: it is in no list
    // through Hook.  Of an iterator given to erase: it is this list's and
    // not end().  Of pop_*: !empty().
    void push_front(reference r) noexcept { core::list_insert(Links{}, body_, &r, End::Head); }
    void push_back(reference r) noexcept { core::list_insert(Links{}, body_, &r, End::Tail); }
    void pop_front() noexcept { core::list_take(Links{}, body_, End::Head); }
    void pop_back() noexcept { core::list_take(Links{}, body_, End::Tail); }
    // Links r in before pos; returns r's iterator.
    iterator insert(const_iterator pos, reference r) noexcept {
        core::list_insert_beside(Links{}, body_, pos.at_, &r, End::Head);
        return iterator_to(r);
    }
    // Unlinks the record at pos; returns the iterator of the one after it.
    iterator erase(const_iterator pos) noexcept { return {&body_, core::list_unlink(Links{}, body_, pos.at_, End::Tail)}; }
    void clear() noexcept { core::list_clear(body_); }

    // Moves the other list's records after this one's tail, leaving the
    // other list empty.  Splicing a list into itself changes nothing.
    void splice_back(list& other) noexcept {
        if (&other != this) adopt(other.body_);
    }

    // Interop with the LIST_ functions, on a body whose records link
    // through this list's Hook (a LIST_Handle made with the offset of Hook
    // in T).  adopt appends body's records after the tail and empties body,
    // so they belong to this list alone; release hands this list's records
    // back as a body and leaves the list empty.
    void adopt(LIST_Body& body) noexcept {
        core::list_concat_tail(Links{}, body_, body);
        core::list_clear(body);
    }
    LIST_Body release() noexcept {
        const LIST_Body taken = body_;
        core::list_clear(body_);
        return taken;
    }

private:
    LIST_Body body_{nullptr, nullptr, 0};
};

}  // namespace avlpath

#endif
