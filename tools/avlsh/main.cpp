// avlsh: runs tree commands from a script or standard input and prints what
// each one did.  A failing line is reported with its number and the script
// goes on; the exit status is 1 when any line failed, 2 when the run could
// not be carried out (a bad command line, input that cannot be read, output
// that cannot be written).
#include "input.hpp"
#include "shell.hpp"

#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

int usage(const char* problem, const char* what) {
    std::fprintf(stderr, "avlsh: %s '%s' (avlsh --help tells the usage)\n", problem, what);
    return 2;
}

// Standard output is flushed after every line, so that a write that fails
// ends the run at once, with the system's reason.
bool output_written() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    std::fprintf(stderr, "avlsh: cannot write the output: %s\n", std::strerror(errno));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    avlsh::Kind kind = avlsh::Kind::Int;
    const char* path = nullptr;
    bool options = true;  // until --
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options && (arg == "--help" || arg == "-h")) {
            if (argc > 2) return usage("--help takes nothing more, not", argv[i == 1 ? 2 : 1]);
            avlsh::Shell::print_help(stdout);
            return output_written() ? 0 : 2;
        }
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--strings") {
            kind = avlsh::Kind::Text;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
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
    bool stopped = false;  // by input or output that failed
    {
        avlsh::Shell shell(kind, stdout, !interactive);
        std::string line;
        unsigned long number = 0;
        for (;;) {
            avlsh::Read got = interactive ? avlsh::read_prompted("avlsh> ", line) : avlsh::read_line(in, line);
            if (got == avlsh::Read::Error) {
                std::fprintf(stderr, "avlsh: cannot read '%s': %s\n", source, std::strerror(errno));
                stopped = true;
                break;
            }
            if (got == avlsh::Read::End) {
                if (interactive) std::fputc('\n', stdout);  // the shell's prompt on a line of its own
                break;
            }
            ++number;
            const char* problem = nullptr;
            std::string message;
            try {
                if (got == avlsh::Read::TooLong) throw avlsh::Failure("line longer than 4096 characters");
                if (got == avlsh::Read::Nul) throw avlsh::Failure("line holds a NUL character");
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
            if (!output_written()) {
                stopped = true;
                break;
            }
        }
    }
    if (!from_stdin) std::fclose(in);
    if (!stopped && !output_written()) stopped = true;
    return stopped ? 2 : failed ? 1 : 0;
}
