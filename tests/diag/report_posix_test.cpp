// The default error handler as the user meets it on POSIX systems, which
// have no message box: the report on standard error, the question on the
// controlling terminal.
//
// The handler ends the process or waits for a user, so every test of it runs
// in a child process: one without a controlling terminal, and one whose
// controlling terminal is a pseudo-terminal the test types into.  Children
// leave through _exit (or the handler's own exit), never through the test
// framework, and every wait has a deadline so a broken handler fails the test
// instead of hanging it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "avlpath/error.h"
#include "diag/report_check.hpp"

namespace {

using report_check::expect_report;
using report_check::kReport112;
using report_check::kReportVirtualNull;

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);
constexpr std::string_view kPrompt = "Retry or Cancel? [r/c] ";
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// ---- child processes ------------------------------------------------------

// How a child ended ("exited N", "signal N" or "timed out") and what it wrote
// where the test listened.
struct Ending {
    std::string how;
    std::string output;
};

std::string describe(int status) {
    if (WIFEXITED(status)) return "exited " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

const std::string kExitedRetry = "exited 0";  // the handler returned
const std::string kExitedCancel = "exited 1";
const std::string kAborted = "signal " + std::to_string(SIGABRT);

// Reads fd into `seen` until `wanted` appears in it, or, with nothing wanted,
// until the writing side is gone.  Gives up at the deadline; returns whether
// it got what it waited for.
bool read_until(int fd, std::string& seen, std::string_view wanted, Clock::time_point deadline) {
    for (;;) {
        if (!wanted.empty() && seen.find(wanted) != std::string::npos) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[256];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return wanted.empty();  // closed; a pty master reports EIO
        seen.append(chunk, static_cast<std::size_t>(got));
    }
}

// Waits for the child to end; kills it at the deadline.
std::string wait_for(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return describe(status);
        if (done < 0 && errno != EINTR) return std::string("waitpid: ") + std::strerror(errno);
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "timed out";
        }
        ::usleep(10'000);
    }
}

// First steps of every child: no core file from the aborting ones.
void quiet_child() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

using Action = void (*)();

// Runs action in a child without a controlling terminal whose standard error
// goes to a pipe the test reads.
Ending run_without_terminal(Action action) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {std::string("pipe: ") + std::strerror(errno), {}};
    std::fflush(nullptr);  // the child must not write our buffered output again
    const pid_t pid = ::fork();
    if (pid < 0) return {std::string("fork: ") + std::strerror(errno), {}};
    if (pid == 0) {
        quiet_child();
        ::setsid();  // a new session has no controlling terminal
        ::dup2(pipe_fds[1], STDERR_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        action();
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    const auto deadline = Clock::now() + kPatience;
    Ending ending;
    read_until(pipe_fds[0], ending.output, {}, deadline);
    ::close(pipe_fds[0]);
    ending.how = wait_for(pid, deadline);
    return ending;
}

// Runs action in a child whose controlling terminal (and standard streams) is
// a new pseudo-terminal; waits for the question, types answer, and collects
// everything the terminal showed.  With stderr given, the child's standard
// error goes to a pipe instead, and stderr receives what came through it.
Ending run_on_terminal(Action action, std::string_view answer, std::string* stderr_text = nullptr) {
    int pipe_fds[2] = {-1, -1};
    if (stderr_text != nullptr && ::pipe(pipe_fds) != 0) return {std::string("pipe: ") + std::strerror(errno), {}};
    std::fflush(nullptr);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return {std::string("forkpty: ") + std::strerror(errno), {}};
    if (pid == 0) {
        quiet_child();
        if (stderr_text != nullptr) {
            ::dup2(pipe_fds[1], STDERR_FILENO);
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
        }
        action();
        ::_exit(0);
    }
    if (stderr_text != nullptr) ::close(pipe_fds[1]);
    const auto deadline = Clock::now() + kPatience;
    Ending ending;
    if (read_until(master, ending.output, kPrompt, deadline)) {
        const ssize_t written = ::write(master, answer.data(), answer.size());
        EXPECT_EQ(written, static_cast<ssize_t>(answer.size()));
    } else {
        ADD_FAILURE() << "no question on the terminal; it showed: " << ending.output;
    }
    read_until(master, ending.output, {}, deadline);
    ::close(master);
    if (stderr_text != nullptr) {
        read_until(pipe_fds[0], *stderr_text, {}, deadline);
        ::close(pipe_fds[0]);
    }
    ending.how = wait_for(pid, deadline);
    return ending;
}

std::size_t count(const std::string& text, std::string_view part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

// A text as a terminal shows it: each line end turned into CR LF.
std::string as_shown(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

void sys_error_112_32() { Gen_SysError(112, 32); }
void sys_error_extremes() { Gen_SysError(kMin, kMax); }
void virtual_null() { AVL_VirtualNull(); }

// ---- without a terminal -----------------------------------------------------

struct SilentCase {
    const char* name;
    Action action;
    const char* message;
};

TEST(SysErrorWithoutTerminal, WritesCaptionAndMessageToStderrAndExitsWithOne) {
    const SilentCase cases[] = {
        {"Gen_SysError(112, 32)", sys_error_112_32, kReport112},
        {"Gen_SysError(min, max)", sys_error_extremes,
         "Error 2147483647\ndecteted in Function -2147483648\n"
         "Working Mode: Multi-Tree without Lockmanager\n"},
        {"AVL_VirtualNull", virtual_null, kReportVirtualNull},
    };
    for (const SilentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::time_t from = std::time(nullptr);
        const Ending ending = run_without_terminal(c.action);
        const std::time_t to = std::time(nullptr);

        EXPECT_EQ(ending.how, kExitedCancel);
        expect_report(ending.output, c.message, from, to);
    }
}

// ---- on a terminal ------------------------------------------------------------

struct AnswerCase {
    const char* name;
    Action action;
    std::string_view answer;
    const std::string& how;
    std::size_t questions;
};

// Whether this machine can make pseudo-terminals at all (a container may
// have no /dev/pts).
bool have_pseudo_terminals() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TEST(SysErrorOnTerminal, RetryReturnsCancelExitsOtherAnswersAskAgain) {
    if (!have_pseudo_terminals()) GTEST_SKIP() << "no pseudo-terminals here: " << std::strerror(errno);
    const AnswerCase cases[] = {
        {"retry", sys_error_112_32, "r\n", kExitedRetry, 1},
        {"upper-case retry", sys_error_112_32, "R\n", kExitedRetry, 1},
        {"cancel", sys_error_112_32, "c\n", kExitedCancel, 1},
        {"upper-case cancel", sys_error_112_32, "C\n", kExitedCancel, 1},
        {"end of input", sys_error_112_32, "\x04", kExitedCancel, 1},
        {"unknown answer, then retry", sys_error_112_32, "x\nretry\nr\n", kExitedRetry, 3},
        {"empty line, then cancel", sys_error_112_32, "\n c \n", kExitedCancel, 2},
        {"AVL_VirtualNull, retry", virtual_null, "r\n", kAborted, 1},
        {"AVL_VirtualNull, cancel", virtual_null, "c\n", kExitedCancel, 1},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending ending = run_on_terminal(c.action, c.answer);
        EXPECT_EQ(ending.how, c.how);
        const std::string& out = ending.output;
        EXPECT_EQ(count(out, kPrompt), c.questions) << out;
        // The terminal shows the report first (its line ends turned into
        // CR LF), then the bell, then the question.
        const bool virtual_slot = c.action == virtual_null;
        const auto report = out.find(virtual_slot ? "Error 5\r\ndecteted in Function 12\r\n"
                                                  : "Error 32\r\ndecteted in Function 112\r\n");
        const auto bell = out.find('\a');
        EXPECT_NE(report, std::string::npos) << out;
        EXPECT_EQ(count(out, "decteted in Function"), 1u) << "standard error is the terminal: one report";
        EXPECT_NE(bell, std::string::npos) << out;
        EXPECT_LT(report, bell);
        EXPECT_LT(bell, out.find(kPrompt));
    }
}

TEST(SysErrorOnTerminal, RedirectedStderrStillLeavesTheReportOnTheTerminal) {
    if (!have_pseudo_terminals()) GTEST_SKIP() << "no pseudo-terminals here: " << std::strerror(errno);
    const std::time_t from = std::time(nullptr);
    std::string redirected;
    const Ending ending = run_on_terminal(sys_error_112_32, "c\n", &redirected);
    const std::time_t to = std::time(nullptr);
    EXPECT_EQ(ending.how, kExitedCancel);
    expect_report(redirected, kReport112, from, to);  // standard error still gets it, once

    // The terminal shows the same caption and message, then the bell and the
    // question.
    const std::string& out = ending.output;
    const auto report = out.find(as_shown(redirected));
    EXPECT_NE(report, std::string::npos) << out;
    EXPECT_LT(report, out.find('\a'));
    EXPECT_LT(out.find('\a'), out.find(kPrompt));
    EXPECT_EQ(count(out, kPrompt), 1u);
}

}  // namespace
