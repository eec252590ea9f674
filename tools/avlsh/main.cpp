// avlsh: runs tree commands from a script or standard input and prints what
// each one did.  A failing line is reported with its number and the script
// goes on; the exit status is 1 when any line failed.
#include "shell.hpp"

#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kMaxLine = 4096;

enum class Read { Line, TooLong, Nul, End };

// One line without its newline, at most kMaxLine bytes; the rest of a
// longer line is read and dropped.
Read read_line(std::FILE* in, std::string& line) {
    line.clear();
    bool any = false;
    bool too_long = false;
    bool nul = false;
    for (int c; (c = std::getc(in)) != EOF && c != '\n';) {
        any = true;
        if (c == '\0') {
            nul = true;
        } else if (line.size() < kMaxLine) {
            line.push_back(static_cast<char>(c));
        } else {
            too_long = true;
        }
    }
    if (!any && std::feof(in)) return Read::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a script saved with CRLF line ends
    if (too_long) return Read::TooLong;
    return nul ? Read::Nul : Read::Line;
}

int usage(const char* problem, const char* what) {
    std::fprintf(stderr, "avlsh: %s '%s' (avlsh --help tells the usage)\n", problem, what);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    avlsh::Kind kind = avlsh::Kind::Int;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            avlsh::Shell::print_help(stdout);
            return 0;
        }
        if (arg == "--strings") {
            kind = avlsh::Kind::Text;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option", argv[i]);
        } else if (path != nullptr) {
            return usage("one script at a time, not also", argv[i]);
        } else {
            path = argv[i];
        }
    }
    bool from_stdin = path == nullptr || std::string_view(path) == "-";
    std::FILE* in = from_stdin ? stdin : std::fopen(path, "r");
    if (in == nullptr) {
        std::fprintf(stderr, "avlsh: cannot read '%s': %s\n", path, std::strerror(errno));
        return 2;
    }
    const char* source = from_stdin ? "<stdin>" : path;
    bool interactive = from_stdin && isatty(STDIN_FILENO);

    bool failed = false;
    {
        avlsh::Shell shell(kind, stdout, !interactive);
        std::string line;
        unsigned long number = 0;
        for (;;) {
            if (interactive) {
                std::fputs("avlsh> ", stdout);
                std::fflush(stdout);
            }
            Read got = read_line(in, line);
            if (got == Read::End) break;
            ++number;
            const char* problem = nullptr;
            std::string message;
            try {
                if (got == Read::TooLong) throw avlsh::Failure("line longer than 4096 characters");
                if (got == Read::Nul) throw avlsh::Failure("line holds a NUL character");
                bool timed = shell.timing();  // so that "time on" and "time off" print no time
                auto start = std::chrono::steady_clock::now();
                if (shell.run(line) && timed && shell.timing()) {
                    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                    std::printf("time %.3f ms\n", took.count());
                }
            } catch (const avlsh::Failure& f) {
                message = f.what();
                problem = message.c_str();
            } catch (const std::bad_alloc&) {
                problem = "out of memory";
            }
            if (problem != nullptr) {
                failed = true;
                std::fflush(stdout);  // keep the message after what the line printed
                std::fprintf(stderr, "%s:%lu: %s\n", source, number, problem);
            }
        }
    }
    if (std::ferror(in)) {
        std::fprintf(stderr, "avlsh: cannot read '%s': %s\n", source, std::strerror(errno));
        failed = true;
    }
    if (!from_stdin) std::fclose(in);
    return failed ? 1 : 0;
}
