// What the default error handler reports: the caption, holding the running
// C library's own ctime text, then the message.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace report_check {

// Whether when is the running C library's own ctime text (with its newline)
// for a second in [from, to]: runtimes differ in how they pad the day.
inline bool is_ctime_between(const std::string& when, std::time_t from, std::time_t to) {
    for (std::time_t t = from; t <= to; ++t) {
        const char* text = std::ctime(&t);
        if (text != nullptr && when == text) return true;
    }
    return false;
}

inline constexpr const char* kReport112 =
    "Error 32\ndecteted in Function 112\nWorking Mode: Multi-Tree without Lockmanager\n";
inline constexpr const char* kReportVirtualNull =
    "Error 5\ndecteted in Function 12\nWorking Mode: Multi-Tree without Lockmanager\n";

// out is exactly the caption, with a time between from and to, and the
// message.
inline void expect_report(const std::string& out, const char* message, std::time_t from, std::time_t to) {
    const std::string caption = "AVL-Error at Runtime ";
    constexpr std::size_t kTimeLength = 25;  // 24 characters and a newline
    ASSERT_GE(out.size(), caption.size() + kTimeLength) << out;
    EXPECT_EQ(out.substr(0, caption.size()), caption);
    const std::string when = out.substr(caption.size(), kTimeLength);
    EXPECT_TRUE(is_ctime_between(when, from, to)) << "time text: " << when;
    EXPECT_EQ(out.substr(caption.size() + kTimeLength), message);
}

}  // namespace report_check
