// Text for a terminal, wrapped to its width: --help on a narrow terminal stays readable,
// its two-column tables (an option and its description, a key and what it does) keep
// their columns.
#ifndef DEMO3D_HOST_TEXT_WRAP_H
#define DEMO3D_HOST_TEXT_WRAP_H

#include <cstddef>
#include <string>

namespace TextWrap {

// The width of a terminal that says none, or of output that is not a terminal.
constexpr size_t kUsualColumns = 80;
// Text is never wrapped narrower than this.
constexpr size_t kFewestColumns = 8;

// The columns of the terminal on descriptor fd; 0 when it is not a terminal or does not say.
size_t TerminalColumns(int fd);

// The columns the text takes on a terminal: its UTF-8 characters.
size_t Columns(const std::string& line);

// Every line of text in at most `columns` columns. A longer line breaks at spaces; its
// continuations start at its hanging column, where its text goes on after the first gap
// of two or more spaces (a description, an action), or else at its own indentation. A
// hanging column that leaves less than a third of the width gives way to the indentation
// plus four. A word longer than the room left is cut. Columns 0 is the usual width.
std::string Wrapped(const std::string& text, size_t columns);

}  // namespace TextWrap

#endif
