/*
 * Both functions hand the text byte by byte to AppendEscaped, which writes each byte as itself or
 * as an escape; only Quoted has it escape quotes and backslashes too. The limits count bytes of
 * the input, so the output can be up to four times as long.
 */
#include "MessageText.h"

#include <cstdio>

namespace {

void AppendEscaped(unsigned char c, bool quoting, std::string* out)
{
    if (c == '\n') {
        *out += "\\n";
    } else if (c == '\r') {
        *out += "\\r";
    } else if (c == '\t') {
        *out += "\\t";
    } else if (quoting && (c == '"' || c == '\\')) {
        *out += '\\';
        *out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
        // An escape takes four characters and the closing zero: byte 0x1B becomes \x1B.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
        *out += escaped;
    } else {
        *out += static_cast<char>(c);
    }
}

}  // namespace

std::string MessageText::Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size() && i < kQuotedBytes; ++i) {
        AppendEscaped(static_cast<unsigned char>(text[i]), true, &quoted);
    }
    // Exactly 60 bytes still count as whole; 61 end in "..." and the size.
    if (text.size() > kQuotedBytes) {
        quoted += "...\" (" + std::to_string(text.size()) + " bytes)";
    } else {
        quoted += '"';
    }
    return quoted;
}

std::string MessageText::Escaped(const std::string& text, size_t most)
{
    std::string escaped;
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        AppendEscaped(static_cast<unsigned char>(text[i]), false, &escaped);
    }
    if (text.size() > most) {
        escaped += "...";
    }
    return escaped;
}
