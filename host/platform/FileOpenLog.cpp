/*
 * Turns each file name that was not served into one line, kept in a list and printed when there is
 * a stream. Note counts refusals first and then drops names it has already reported, so the count
 * and the lines can differ.
 */
#include "FileOpenLog.h"

#include <cstring>

namespace {
constexpr size_t kQuotedBytes = 60;
}

FileOpenLog::FileOpenLog(std::FILE* out_, std::string folder_, std::string note_)
    : out(out_), folder(std::move(folder_)), note(std::move(note_))
{
}

std::string FileOpenLog::Quoted(const char* name)
{
    if (name == nullptr) {
        return "(no name)";
    }
    std::string quoted = "\"";
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length && i < kQuotedBytes; ++i) {
        // Unsigned, so that bytes from 0x80 up meet the escape test: 0xE9 becomes \xE9, while a
        // quote just gets a backslash.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    // The limit counts bytes of the name before escaping, so the quoted text can be longer; a name
    // of 61 bytes or more ends in "...".
    quoted += length > kQuotedBytes ? "...\"" : "\"";
    return quoted;
}

void FileOpenLog::Note(const char* name, Outcome outcome, const std::string& reason)
{
    if (outcome == Outcome::Refused) {
        ++refusals;
    }
    // No name of a file holds a NUL: that key stands for no name at all.
    std::string key = name != nullptr ? std::string(name) : std::string(1, '\0');
    if (!said.insert(key).second) {
        return;
    }
    std::string line = "handset: the applet's file " + Quoted(name);
    if (outcome == Outcome::Missing) {
        line += " is missing from " + folder + note;
    } else {
        line += std::string(outcome == Outcome::Refused ? " was refused: " : " could not be opened: ") + reason;
    }
    lines.push_back(line);
    if (out != nullptr) {
        std::fprintf(out, "%s\n", line.c_str());
    }
}
