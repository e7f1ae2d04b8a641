// Text from outside the handset (a key script, a skin's description, a command-line value)
// as it goes into a message on the terminal: no escape sequence of it reaches the
// terminal, and no huge entry makes a huge line.
#ifndef DEMO3D_HOST_MESSAGE_TEXT_H
#define DEMO3D_HOST_MESSAGE_TEXT_H

#include <cstddef>
#include <string>

namespace MessageText {

// The most bytes of a value that a message quotes.
constexpr size_t kQuotedBytes = 60;

// In double quotes, at most kQuotedBytes of it, every byte that is not printable ASCII
// escaped (\n, \t, \xNN; a quote or backslash with a backslash); a longer value ends in
// "..." and says its length.
std::string Quoted(const std::string& text);

// The bytes that are not printable ASCII escaped as in Quoted, without quotes, at most
// `most` bytes of it (a longer text ends in "...").
std::string Escaped(const std::string& text, size_t most);

}  // namespace MessageText

#endif
