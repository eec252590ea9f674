// Reading avlsh's lines: from a script or a pipe, bounded, as they come;
// at a terminal, after a prompt, with line editing and a history where
// avlsh is built with GNU readline.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace avlsh {

constexpr std::size_t kMaxLine = 4096;

enum class Read { Line, TooLong, Nul, End, Error };

// One line without its newline, at most kMaxLine bytes; the rest of a
// longer line is read and dropped.  A failed read is Error, with errno
// saying why, whatever was read of the line.
Read read_line(std::FILE* in, std::string& line);

// Prints the prompt and reads a line of standard input, a terminal.
Read read_prompted(const char* prompt, std::string& line);

}  // namespace avlsh
