/// @file
/// Where avlpath's C++ interface tells of misuse and damage: arguments it
/// refused (an iterator of another tree, end() to erase), damaged trees
/// (a balance out of range, a path deeper than any tree), and what checked
/// mode finds (a record inserted while linked, erased while unlinked, an
/// iterator or appender used after another change to its tree).
///
/// One handler serves the whole program: a report carries no tree, and
/// the core's damage reports, which reach it through a plain function
/// pointer, carry no context to choose by.  Every report is counted
/// (reports()) before the handler is called, whatever the handler does.
///
/// Checked mode: define AVLPATH_CHECKED before including any avlpath
/// header, in every translation unit of the program (a program that mixes
/// both modes breaks the one-definition rule, as with any debug mode).
#ifndef AVLPATH_REPORT_HPP
#define AVLPATH_REPORT_HPP

#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : !defined(__cplusplus) || __cplusplus < 201703L
#error "avlpath needs C++17"
#else

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "avlpath/error.h"

namespace avlpath {

/// @defgroup cxx_report C++ reports
/// The report channel of the C++ interface and the checked mode.
/// @{

#if defined(AVLPATH_CHECKED)
/// True when AVLPATH_CHECKED is defined: records are marked unlinked when
/// they leave a tree, and trees count their changes.
inline constexpr bool checked_mode = true;
#else
/// True when AVLPATH_CHECKED is defined: records are marked unlinked when
/// they leave a tree, and trees count their changes.
inline constexpr bool checked_mode = false;
#endif

/// What a report is about.
enum class misuse {
    foreign_position,  ///< An iterator or hint of another tree (or of none): refused.
    end_position,      ///< end(), or a record the tree does not hold, given to erase: refused.
    linked_record,     ///< A record to insert that is linked (the tree's root; in checked mode any): refused.
    unlinked_record,   ///< Checked mode: a record in no tree given where one of the tree's is wanted: refused.
    stale_position,    ///< Checked mode: an iterator or appender used after another change: refused.
    destroyed_linked,  ///< Checked mode: a record destroyed while linked in a tree.
    damaged_tree,      ///< A damaged state (balance out of range, a path past the stack): the step is left undone.
};

/// The name of a misuse, as the default handler prints it.
constexpr const char* name_of(misuse m) noexcept {
    switch (m) {
        case misuse::foreign_position: return "an iterator of another tree";
        case misuse::end_position: return "no record at this position";
        case misuse::linked_record: return "the record is linked already";
        case misuse::unlinked_record: return "the record is in no tree";
        case misuse::stale_position: return "a stale iterator or appender";
        case misuse::destroyed_linked: return "a record destroyed while linked";
        case misuse::damaged_tree: return "a damaged tree";
    }
    return "?";
}

/// One report: what happened, in which operation (a member's name, as
/// "erase"), and the record concerned (null when there is none).
struct report {
    misuse what;             ///< What was found.
    const char* operation;   ///< The operation that found it.
    const void* record;      ///< The record concerned, or null.
};

/// A handler of reports.  It may return, and the operation then returns
/// its refused result (for damage, what it did); an exception it throws
/// ends the program, as every operation that reports is noexcept.
using report_handler = void (*)(const report&);

namespace detail {

// Prints the report; in checked mode also aborts, since a program built to
// find misuse should stop at the first one.  The default mode only counts:
// its promise is today's code and cost, every refusal already shows in the
// result, and a library that writes to stderr or ends a production program
// uninvited would turn a refused call into a crash.
inline void print_report(const report& r) {
    std::fprintf(stderr, "avlpath: %s: %s (record %p)\n", r.operation, name_of(r.what), r.record);
    if constexpr (checked_mode) std::abort();
}
inline void ignore_report(const report&) {}

struct channel {
    std::atomic<report_handler> handler{checked_mode ? &print_report : &ignore_report};
    std::atomic<std::size_t> count{0};
};
inline channel the_channel;

}  // namespace detail

/// The handler reports go to: the default prints the report and aborts in
/// checked mode, and only counts them in the default mode.
inline report_handler report_handler_now() noexcept { return detail::the_channel.handler.load(); }
/// Sends later reports to h (null: back to the default); returns the
/// handler it replaces.  Safe from any thread.
inline report_handler set_report_handler(report_handler h) noexcept {
    if (h == nullptr) h = checked_mode ? &detail::print_report : &detail::ignore_report;
    return detail::the_channel.handler.exchange(h);
}
/// The number of reports made since the program began.
inline std::size_t reports() noexcept { return detail::the_channel.count.load(std::memory_order_relaxed); }
/// Makes a report: counts it, then calls the handler.  Kept out of line
/// (and cold), so that a check on a hot path costs its test alone.
#if defined(__GNUC__)
__attribute__((cold, noinline))
#endif
inline void report_misuse(misuse what, const char* operation, const void* record) noexcept {
    detail::the_channel.count.fetch_add(1, std::memory_order_relaxed);
    detail::the_channel.handler.load()(report{what, operation, record});
}

/// @}

namespace detail {

// The core's damage reports (a step's code and a finding's), for the
// error function of the core's view of a C++ tree.
inline void AVL_CALL report_damage(std::int32_t, std::int32_t) noexcept {
    report_misuse(misuse::damaged_tree, "a step of the tree", nullptr);
}

}  // namespace detail
}  // namespace avlpath

#endif  // C++17
#endif
