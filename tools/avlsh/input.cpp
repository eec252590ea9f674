/*
 * Consumes bytes up to the newline even after a NUL or overflow, so the next call starts on a
 * fresh line.
 */
#include "input.hpp"

namespace avlsh {

Read read_line(std::FILE* in, std::string& line) {
    line.clear();
    bool any = false;
    bool too_long = false;
    bool nul = false;
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        any = true;
        if (c == '\0') {
            nul = true;
        } else if (line.size() < kMaxLine) {
            line.push_back(static_cast<char>(c));
        } else {
            too_long = true;
        }
    }
    // Comes first, so a partly read line is never returned as whole.
    if (c == EOF && std::ferror(in)) return Read::Error;
    // An unterminated last line still counts: "ab" gives Line, the next call End.
    if (!any && c == EOF) return Read::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a script saved with CRLF line ends
    if (too_long) return Read::TooLong;
    return nul ? Read::Nul : Read::Line;
}

}  // namespace avlsh
