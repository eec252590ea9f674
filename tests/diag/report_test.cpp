// The default error handler's report and ending, the code texts and the
// callback-slot filler, on every platform.  The handler's question is
// answered by the test through the handler's seam; on Windows the real
// message box is met too, headless, where it returns at once.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "avlpath/error.h"
#include "diag/report.hpp"
#include "diag/report_check.hpp"
#include "platform/message_box.hpp"
#include "support/failing_alloc.hpp"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using TextFunc = char* (*)(std::int32_t);

// Takes a text the library allocated: returns its contents and frees it.
std::string take(char* text) {
    std::string copy = text != nullptr ? text : "(null)";
    std::free(text);
    return copy;
}

// ---- code texts -----------------------------------------------------------

struct TextCase {
    TextFunc text_of;
    std::int32_t code;
    const char* expected;
};

TEST(ErrorText, FormatsKnownCodesAndZeroPastTheLimit) {
    const TextCase cases[] = {
        {Error_GetErrorText, 93, "Error Code (093)"},
        {Error_GetErrorText, 94, "Error Code (000)"},
        {Error_GetErrorText, 1000, "Error Code (000)"},
        {Error_GetErrorText, kMax, "Error Code (000)"},
        {Error_GetErrorText, 5, "Error Code (005)"},
        {Error_GetErrorText, 0, "Error Code (000)"},
        {Error_GetErrorText, -7, "Error Code (-007)"},
        {Error_GetErrorText, -1234, "Error Code (-1234)"},
        {Error_GetErrorText, kMin, "Error Code (-2147483648)"},
        {Error_GetFuncText, 175, "Function Code (175)"},
        {Error_GetFuncText, 176, "Function Code (000)"},
        {Error_GetFuncText, kMax, "Function Code (000)"},
        {Error_GetFuncText, 5, "Function Code (005)"},
        {Error_GetFuncText, 112, "Function Code (112)"},
        {Error_GetFuncText, -1, "Function Code (-001)"},
        {Error_GetFuncText, kMin, "Function Code (-2147483648)"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(take(c.text_of(c.code)), c.expected) << "code " << c.code;
}

TEST(ErrorText, EveryCallReturnsItsOwnHeapBlock) {
    for (TextFunc text_of : {Error_GetErrorText, Error_GetFuncText}) {
        const long before = failing_alloc::allocations();
        char* first = text_of(20);
        char* second = text_of(20);
        EXPECT_EQ(failing_alloc::allocations() - before, 2) << "one malloc per text";
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_STREQ(first, second);
        first[0] = '#';  // the caller owns the block and may change it
        EXPECT_NE(take(first), take(second));
    }
}

TEST(ErrorText, ReturnsNullWhenNoMemoryIsLeft) {
    for (TextFunc text_of : {Error_GetErrorText, Error_GetFuncText}) {
        char* text = nullptr;
        {
            failing_alloc::FailNth guard(1);
            text = text_of(20);
        }
        EXPECT_EQ(text, nullptr);
        std::free(text);
    }
}


// ---- the report, answered through the handler's seam ------------------------

// What the test's answer was shown; the seam takes a plain function, so the
// test keeps it here.
struct Asked {
    std::string shown;  // caption, then message
    int questions = 0;
};
Asked g_asked;

bool answer_retry(const char* caption, const char* message) noexcept {
    g_asked.shown = std::string(caption) + message;
    ++g_asked.questions;
    return true;
}

bool answer_cancel(const char*, const char*) noexcept { return false; }

struct ReportCase {
    std::int32_t function_code;
    std::int32_t error_code;
    const char* message;
};

TEST(DefaultReport, AsksOnceWithTheTimeInTheCaptionAndReturnsOnRetry) {
    const ReportCase cases[] = {
        {112, 32, report_check::kReport112},
        {12, 5, report_check::kReportVirtualNull},
        {kMin, kMax, "Error 2147483647\ndecteted in Function -2147483648\nWorking Mode: Multi-Tree without Lockmanager\n"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.message);
        g_asked = {};
        const std::time_t from = std::time(nullptr);
        avl::default_report(c.function_code, c.error_code, answer_retry);
        const std::time_t to = std::time(nullptr);
        EXPECT_EQ(g_asked.questions, 1);
        report_check::expect_report(g_asked.shown, c.message, from, to);
    }
}

TEST(DefaultReportDeathTest, AnythingButRetryEndsTheProcessWithStatusOne) {
    EXPECT_EXIT(avl::default_report(112, 32, answer_cancel), testing::ExitedWithCode(1), "");
}

#ifdef _WIN32

// ---- the message box ---------------------------------------------------------

// What the box was given, and what it answers.
struct Box {
    HWND owner = nullptr;
    std::string text, caption;
    UINT style = 0;
    int answer = 0;
};
Box g_box;

int WINAPI fake_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    g_box.owner = owner;
    g_box.text = text;
    g_box.caption = caption;
    g_box.style = style;
    return g_box.answer;
}

TEST(ErrorBox, OnlyRetryAnswersRetry) {
    const struct {
        int answer;
        bool retry;
    } cases[] = {{IDRETRY, true}, {IDCANCEL, false}, {IDABORT, false}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        g_box = {};
        g_box.answer = c.answer;
        EXPECT_EQ(avl::platform::ask_retry_with(fake_box, "the caption", "the message"), c.retry);
        EXPECT_EQ(g_box.owner, nullptr);
        EXPECT_EQ(g_box.caption, "the caption");
        EXPECT_EQ(g_box.text, "the message");
        EXPECT_EQ(g_box.style, 8213u) << "Retry and Cancel, stop icon, task-modal";
    }
}

// The real box, with no desktop to show it on, returns at once without
// Retry: the handler ends the process, and so does the slot filler.
TEST(ErrorBoxDeathTest, HeadlessBoxEndsTheProcessWithStatusOne) {
    EXPECT_EXIT(Gen_SysError(112, 32), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(AVL_VirtualNull(), testing::ExitedWithCode(1), "");
}

#endif  // _WIN32

}  // namespace
