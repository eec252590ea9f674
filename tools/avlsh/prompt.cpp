// The prompt at a terminal: GNU readline's line editing and history where
// avlsh is built with it (AVLSH_READLINE), else the plain bounded reading
// of scripts after the prompt.
#include "input.hpp"

#ifdef AVLSH_READLINE
#include <readline/history.h>
#include <readline/readline.h>

#include <cstdlib>
#include <memory>
#endif

namespace avlsh {

#ifdef AVLSH_READLINE

Read read_prompted(const char* prompt, std::string& line) {
    rl_readline_name = "avlsh";  // for $if avlsh in ~/.inputrc
    std::unique_ptr<char, void (*)(void*)> got(readline(prompt), std::free);
    if (got == nullptr) return Read::End;
    line.assign(got.get());
    if (line.size() > kMaxLine) return Read::TooLong;
    if (!line.empty()) add_history(got.get());
    return Read::Line;
}

#else

Read read_prompted(const char* prompt, std::string& line) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    return read_line(stdin, line);
}

#endif

}  // namespace avlsh
