/*
 * Turns the text after an address's '#' into a WebOptions, or into one line saying why it does not
 * read. Parse splits the text at '&', cuts each entry at its first '=', decodes the value and
 * hands it to the branch for its name. Numbers go through ParseCount and lists through Split
 * again. Everything is gathered in a local copy that replaces the object only at the end, so an
 * error halfway leaves the caller's options as they were.
 */
#include "WebOptions.h"

#include <vector>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes each %XX pair into one byte: "120%3Astar" becomes "120:star". A '+' stays a plus. On
// false, out may hold the part decoded so far.
bool PercentDecode(const std::string& text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        // Both hex digits must lie inside the text: "%4" has i = 0 and size 2, so it is refused
        // before text[i + 2] is read.
        if (i + 2 >= text.size()) {
            return false;
        }
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

// Accepts decimal digits alone: no sign, space or empty text. out is written only on success.
bool ParseCount(const std::string& text, uint64_t* out)
{
    // Nineteen digits at most keep the sum from overflowing: 9999999999999999999 still fits in 64
    // bits, while some 20-digit numbers do not.
    if (text.empty() || text.size() > 19) {
        return false;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    *out = value;
    return true;
}

// Keeps empty parts, so the result has at least one element: "1,,2" gives "1", "" and "2". Callers
// decide what an empty part means.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace

bool WebOptions::Parse(const std::string& fragment, std::string* error)
{
    WebOptions parsed;
    std::string text = !fragment.empty() && fragment[0] == '#' ? fragment.substr(1) : fragment;
    auto fail = [error](const std::string& why) {
        *error = why;
        return false;
    };
    if (text.empty()) {
        *this = std::move(parsed);
        return true;
    }
    // Splitting comes before decoding, so a value can carry an '&' written as %26. The commas and
    // colons inside a value are looked for after decoding, so there %2C separates just as ','
    // does.
    for (const std::string& entry : Split(text, '&')) {
        if (entry.empty()) {
            continue;
        }
        size_t equals = entry.find('=');
        std::string name = entry.substr(0, equals);
        std::string value;
        // The test for a missing '=' must come first: npos + 1 wraps to 0, and the whole entry
        // would be decoded as its own value.
        if (equals == std::string::npos || !PercentDecode(entry.substr(equals + 1), &value)) {
            return fail("option " + name + ": expected " + name + "=VALUE");
        }
        if (name == "seed") {
            if (!ParseCount(value, &parsed.seed)) {
                return fail("seed: not a number: " + value);
            }
            // A flag of its own, since seed=0 is a valid seed and equals the field's default.
            parsed.seeded = true;
        } else if (name == "frames") {
            if (!ParseCount(value, &parsed.frames) || parsed.frames == 0) {
                return fail("frames: not a positive number: " + value);
            }
        } else if (name == "clock") {
            if (value != "virtual" && value != "real") {
                return fail("clock: virtual or real, not " + value);
            }
            parsed.clock = value == "virtual" ? ClockMode::Virtual : ClockMode::Real;
        } else if (name == "pace") {
            if (value != "0" && value != "1") {
                return fail("pace: 0 or 1, not " + value);
            }
            parsed.paced = value == "1";
        } else if (name == "view") {
            if (value != "screen" && value != "page") {
                return fail("view: screen or page, not " + value);
            }
            parsed.screenOnly = value == "screen";
        } else if (name == "keys") {
            std::string why;
            if (!parsed.keys.Parse(value, &why)) {
                return fail("keys: " + why);
            }
        } else if (name == "leave") {
            if (!ParseCount(value, &parsed.leaveAtFrame) || parsed.leaveAtFrame == 0) {
                return fail("leave: not a frame number: " + value);
            }
        } else if (name == "hide") {
            size_t colon = value.find(':');
            // For "10:500" the tab hides at frame 10 for 500 ms. Frame 0 is refused because a zero
            // hideAtFrame means no hiding was asked for; 0 ms is accepted.
            if (colon == std::string::npos || !ParseCount(value.substr(0, colon), &parsed.hideAtFrame) ||
                parsed.hideAtFrame == 0 || !ParseCount(value.substr(colon + 1), &parsed.hiddenMs) ||
                parsed.hiddenMs > 86400000) {
                return fail("hide: FRAME:MS, a frame number and at most a day's milliseconds: " + value);
            }
        } else if (name == "draw") {
            if (value != "shots" && value != "all") {
                return fail("draw: shots or all, not " + value);
            }
            parsed.drawShotsOnly = value == "shots";
        } else if (name == "leftover") {
            // An empty part fails here, so a trailing comma is an error, unlike a stray '&'
            // between options.
            for (const std::string& kind : Split(value, ',')) {
                if (kind != "timer" && kind != "surface" && kind != "block") {
                    return fail("leftover: timer, surface or block, not " + kind);
                }
                parsed.leftovers.insert(kind);
            }
        } else if (name == "shots") {
            for (const std::string& frame : Split(value, ',')) {
                uint64_t number = 0;
                if (!ParseCount(frame, &number) || number == 0) {
                    return fail("shots: not a frame number: " + frame);
                }
                // The set drops duplicates and adds up over repeated options: shots=5,5&shots=9
                // keeps 5 and 9. Single-valued options such as frames take the last value given.
                parsed.shots.insert(number);
            }
        } else {
            return fail("unknown option " + name);
        }
    }
    *this = std::move(parsed);
    return true;
}
