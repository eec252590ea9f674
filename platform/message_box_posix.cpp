// The error question on POSIX systems, which have no message box: the caption
// and message go to standard error, and the question to the controlling
// terminal, so that it reaches the user even when standard input and output
// are redirected.  When standard error is not that terminal, the terminal
// shows caption and message too, so the user sees what is asked about.
// Without a terminal (a service, a CI run) nobody can answer, which counts as
// Cancel, the same as a box that fails to appear.
#include "platform/message_box.hpp"

#ifndef _WIN32

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

constexpr const char* kPrompt = "Retry or Cancel? [r/c] ";

// Writes all of text, going on after interruptions; other errors drop the rest.
void write_text(int fd, const char* text) noexcept {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

enum class Answer { Retry, Cancel, Again };

// Reads one line from the terminal.  A line holding just r or R (blanks
// aside) is Retry, just c or C is Cancel; the end of input, or a terminal
// that can no longer be read, is Cancel too; any other line asks again.
Answer read_answer(int tty) noexcept {
    char letter = 0;     // the first non-blank character of the line
    bool more = false;   // the line holds a second non-blank character
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(tty, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return Answer::Cancel;
        if (c == '\n' || c == '\r') break;
        if (c == ' ' || c == '\t') continue;
        if (letter == 0)
            letter = c;
        else
            more = true;
    }
    if (more) return Answer::Again;
    switch (letter) {
        case 'r': case 'R': return Answer::Retry;
        case 'c': case 'C': return Answer::Cancel;
        default: return Answer::Again;
    }
}

int open_terminal() noexcept {
    for (;;) {
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty >= 0 || errno != EINTR) return tty;
    }
}

// Whether standard error is the controlling terminal, however it was opened:
// only on our controlling terminal, the one /dev/tty names, is its
// foreground process group ours to ask for.  (qemu's user-mode emulator
// answers tcgetsid with a wrong session, but this question rightly.)
bool stderr_is_terminal() noexcept { return ::tcgetpgrp(STDERR_FILENO) >= 0; }

}  // namespace

namespace avl::platform {

bool ask_retry(const char* caption, const char* message) noexcept {
    // Written before anything else, so the report survives a missing terminal.
    write_text(STDERR_FILENO, caption);
    write_text(STDERR_FILENO, message);

    const int tty = open_terminal();
    if (tty < 0) return false;
    if (!stderr_is_terminal()) {
        write_text(tty, caption);
        write_text(tty, message);
    }
    write_text(tty, "\a");
    Answer answer = Answer::Again;
    while (answer == Answer::Again) {
        write_text(tty, kPrompt);
        answer = read_answer(tty);
    }
    ::close(tty);
    return answer == Answer::Retry;
}

}  // namespace avl::platform

#endif  // !_WIN32
