/*
 * Breaks text into lines that fit a terminal. Wrapped splits the text at its newlines and gives
 * each line to WrapLine, which cuts it into pieces and starts all but the first at the column
 * found by HangingColumn. Widths are counted in UTF-8 characters, cuts are made at byte positions,
 * and After converts from one to the other.
 */
#include "TextWrap.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace {

// UTF-8 continuation bytes look like 10xxxxxx; skipping them keeps a cut from splitting a
// character.
bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

// The byte after the first `columns` characters of text from `start`.
size_t After(const std::string& text, size_t start, size_t columns)
{
    size_t at = start;
    for (size_t taken = 0; at < text.size() && taken < columns; ++taken) {
        do {
            ++at;
        } while (at < text.size() && Continues(text[at]));
    }
    return at;
}

size_t HangingColumn(const std::string& line, size_t columns)
{
    const size_t indent = line.find_first_not_of(' ');
    size_t hanging = indent;
    const size_t gap = line.find("  ", indent);
    if (gap != std::string::npos) {
        const size_t resumes = line.find_first_not_of(' ', gap);
        if (resumes != std::string::npos) {
            hanging = TextWrap::Columns(line.substr(0, resumes));
        }
    }
    // "  --fps N    at most" resumes at column 13. In 40 columns that stays, as 13 + 13 fits; in
    // 18 it does not (13 + 6), and the column becomes 2 + 4 = 6.
    if (hanging + columns / 3 > columns) {
        hanging = indent + 4;
    }
    return hanging + columns / 3 > columns ? 0 : hanging;
}

void WrapLine(const std::string& line, size_t columns, std::string* out)
{
    // A line of spaces alone goes out as it is, since HangingColumn needs a first character that
    // is not a space.
    if (TextWrap::Columns(line) <= columns || line.find_first_not_of(' ') == std::string::npos) {
        *out += line + "\n";
        return;
    }
    const std::string hanging(HangingColumn(line, columns), ' ');
    std::string rest = line;
    bool first = true;
    while (!rest.empty()) {
        const std::string lead = first ? "" : hanging;
        const size_t room = columns - lead.size();
        if (TextWrap::Columns(rest) <= room) {
            *out += lead + rest + "\n";
            break;
        }
        // The last space that keeps the piece within the room; past the indentation, so a
        // piece is never only spaces.
        const size_t limit = After(rest, 0, room);
        const size_t text = rest.find_first_not_of(' ');
        // A space at the limit itself counts: with room 5, "hello world" is cut at 5 and "hello"
        // stays whole.
        size_t cut = rest.rfind(' ', limit);
        // Goes back to the start of a run of spaces, so the piece does not end in them.
        while (cut != std::string::npos && cut > text && rest[cut - 1] == ' ') {
            --cut;
        }
        size_t next = 0;
        if (cut == std::string::npos || cut <= text) {
            cut = limit;  // one word wider than the room
            next = limit;
        } else {
            next = rest.find_first_not_of(' ', cut);
        }
        *out += lead + rest.substr(0, cut) + "\n";
        rest = next == std::string::npos ? "" : rest.substr(next);
        first = false;
    }
}

}  // namespace

namespace TextWrap {

size_t TerminalColumns(int fd)
{
    struct winsize size {};
    return isatty(fd) == 1 && ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

size_t Columns(const std::string& line)
{
    size_t columns = 0;
    for (char byte : line) {
        columns += Continues(byte) ? 0 : 1;
    }
    return columns;
}

std::string Wrapped(const std::string& text, size_t columns)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool ended = end != std::string::npos;
        const std::string line = text.substr(start, ended ? end - start : std::string::npos);
        WrapLine(line, std::max(columns == 0 ? kUsualColumns : columns, kFewestColumns), &out);
        if (!ended) {
            // WrapLine ends its output with a newline; a last line that had none gives it back.
            out.pop_back();
            break;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace TextWrap
