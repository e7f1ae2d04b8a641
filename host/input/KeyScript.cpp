/*
 * Turns the text of a key script into steps ordered by frame, hands them out as frames are
 * presented, and turns a step back into script text or into platform events. Load reads a file and
 * passes its text to Parse, which decodes the entries with ParseKey and ParseWhole and replaces
 * the script once the whole text has proved valid. Take then walks the sorted steps through the
 * index next, which Parse sets back to the start. One name table serves both reading and writing.
 */
#include "KeyScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "MessageText.h"
#include "PlatformContract.h"

namespace {

struct KeyName {
    const char* name;
    KeyScript::Action action;
    uint16_t code;
};

// Names are in lower case because ParseWholeKey lowers the text before comparing. Format searches
// the table the other way and takes the first key name with a matching code, so order would decide
// if two names shared one.
const KeyName kKeyNames[] = {
    {"0", KeyScript::Action::Key, PLATFORM_KEY_0},
    {"1", KeyScript::Action::Key, PLATFORM_KEY_1},
    {"2", KeyScript::Action::Key, PLATFORM_KEY_2},
    {"3", KeyScript::Action::Key, PLATFORM_KEY_3},
    {"4", KeyScript::Action::Key, PLATFORM_KEY_4},
    {"5", KeyScript::Action::Key, PLATFORM_KEY_5},
    {"6", KeyScript::Action::Key, PLATFORM_KEY_6},
    {"7", KeyScript::Action::Key, PLATFORM_KEY_7},
    {"8", KeyScript::Action::Key, PLATFORM_KEY_8},
    {"9", KeyScript::Action::Key, PLATFORM_KEY_9},
    {"star", KeyScript::Action::Key, PLATFORM_KEY_STAR},
    {"pound", KeyScript::Action::Key, PLATFORM_KEY_POUND},
    {"up", KeyScript::Action::Key, PLATFORM_KEY_UP},
    {"down", KeyScript::Action::Key, PLATFORM_KEY_DOWN},
    {"left", KeyScript::Action::Key, PLATFORM_KEY_LEFT},
    {"right", KeyScript::Action::Key, PLATFORM_KEY_RIGHT},
    {"select", KeyScript::Action::Key, PLATFORM_KEY_SELECT},
    {"suspend", KeyScript::Action::Suspend, 0},
    {"resume", KeyScript::Action::Resume, 0},
};

// Text of nothing but white space comes back empty. The casts matter because isspace is undefined
// for negative values, which bytes from 0x80 up can have as plain char.
std::string Trim(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

using MessageText::Quoted;

// Digits only, in the given base, without overflowing limit.
bool ParseWhole(const std::string& digits, int base, uint64_t limit, uint64_t* out)
{
    if (digits.empty()) {
        return false;
    }
    uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        // Tests before multiplying, so value cannot wrap. With base 10 and a limit of
        // 18446744073709551615, 1844674407370955161 may still take a final 5, but a 6 lowers the
        // bound to 1844674407370955160 and is refused.
        if (value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
            return false;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    *out = value;
    return true;
}

// Names come before numbers: "5" is the keypad's 5, while "05" or "0x5" is the plain code 5.
bool ParseWholeKey(const std::string& text, KeyScript::Action* action, uint16_t* code, std::string* problem)
{
    std::string lower = Lower(text);
    for (const KeyName& key : kKeyNames) {
        if (lower == key.name) {
            *action = key.action;
            *code = key.code;
            return true;
        }
    }
    uint64_t value = 0;
    bool hex = lower.size() > 2 && lower[0] == '0' && lower[1] == 'x';
    bool number = hex ? ParseWhole(lower.substr(2), 16, UINT64_MAX, &value) : ParseWhole(lower, 10, UINT64_MAX, &value);
    if (!number) {
        *problem = "unknown key " + Quoted(text) +
                   " (give a code in hex or decimal, or one of 0-9, star, pound, up, down, left, right, select, "
                   "suspend, resume; +KEY only presses, -KEY only releases)";
        return false;
    }
    // 65535 is the largest code that passes; the cast below would silently turn 65536 into 0.
    if (value > 0xFFFF) {
        *problem = "key code " + Quoted(text) + " does not fit in 16 bits";
        return false;
    }
    *action = KeyScript::Action::Key;
    *code = static_cast<uint16_t>(value);
    return true;
}

bool ParseKey(const std::string& written, KeyScript::Action* action, uint16_t* code, std::string* problem)
{
    // +KEY presses only, -KEY releases only.
    KeyScript::Action half = KeyScript::Action::Key;
    std::string text = written;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        half = text[0] == '+' ? KeyScript::Action::Press : KeyScript::Action::Release;
        text = Trim(text.substr(1));
    }
    if (!ParseWholeKey(text, action, code, problem)) {
        return false;
    }
    if (half != KeyScript::Action::Key) {
        // Suspend and resume have no press and release to split, so "+suspend" is an error.
        if (*action != KeyScript::Action::Key) {
            *problem = "only keys are pressed or released, not " + Quoted(text);
            return false;
        }
        *action = half;
    }
    return true;
}

}  // namespace

bool KeyScript::Parse(const std::string& text, std::string* error)
{
    std::vector<Step> parsed;
    // A script file saved by an editor may begin with a UTF-8 byte-order mark.
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    size_t at = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    auto emptyEntry = [&] {
        *error = "bad key script: empty entry " + std::to_string(parsed.size() + 1) +
                 " (entries are FRAME:KEY, separated by commas or line breaks)";
        return false;
    };
    // Between entries: one comma or line breaks, with any white space around them. A
    // comma ending a line joins it to the next, as --save-keys writes; a second comma,
    // or one at the very start or end, leaves an empty entry.
    auto skipSeparator = [&](size_t* commas) {
        *commas = 0;
        while (at < text.size() && (text[at] == ',' || std::isspace(static_cast<unsigned char>(text[at])))) {
            *commas += text[at] == ',' ? 1 : 0;
            ++at;
        }
    };
    size_t commas = 0;
    skipSeparator(&commas);
    if (commas > 0) {
        return emptyEntry();
    }
    while (at < text.size()) {
        // Separators before this point have been skipped, so an entry has at least one character
        // and the loop moves on. A carriage return before the line break is trimmed off.
        size_t end = text.find_first_of(",\n", at);
        std::string entry = Trim(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end;
        std::string where = "bad key script entry " + Quoted(entry) + ": ";
        size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            *error = where + "expected FRAME:KEY";
            return false;
        }
        std::string frameText = Trim(entry.substr(0, colon));
        std::string keyText = Trim(entry.substr(colon + 1));
        Step step{0, Action::Key, 0};
        if (!ParseWhole(frameText, 10, UINT64_MAX, &step.frame)) {
            *error = where + "the frame " + Quoted(frameText) + " is not a whole number of frames";
            return false;
        }
        std::string problem;
        if (!ParseKey(keyText, &step.action, &step.code, &problem)) {
            *error = where + problem;
            return false;
        }
        parsed.push_back(step);
        skipSeparator(&commas);
        // In "1:up,,2:down" two commas follow the first entry, and in "1:up," one comma ends the
        // text; both are reported as empty entry 2. A closing line break alone counts no comma and
        // passes.
        if (commas > 1 || (commas == 1 && at >= text.size())) {
            return emptyEntry();
        }
    }
    // Entries may be written in any order. The sort must be stable, or a press and a release
    // written for the same frame could change places.
    std::stable_sort(parsed.begin(), parsed.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    // The old steps are freed on return, so a pointer from an earlier Take must not be used after
    // a successful Parse.
    steps.swap(parsed);
    next = 0;
    return true;
}

// Hands out one step a call, so a caller wanting everything due at a frame calls until it gets
// null. A step for frame 0 is due before anything is presented. With force the frame is ignored
// but the order is kept.
const KeyScript::Step* KeyScript::Take(uint64_t framesPresented, bool force)
{
    if (next >= steps.size() || (!force && steps[next].frame > framesPresented)) {
        return nullptr;
    }
    return &steps[next++];
}

std::string KeyScript::Describe(const Step& step)
{
    const char* what = "key";
    switch (step.action) {
    case Action::Suspend:
        return "suspend";
    case Action::Resume:
        return "resume";
    case Action::Key:
        break;
    case Action::Press:
        what = "press of key";
        break;
    case Action::Release:
        what = "release of key";
        break;
    }
    char code[32];
    std::snprintf(code, sizeof code, "%s 0x%04X", what, static_cast<unsigned>(step.code));
    return code;
}

// Entries of out past the returned count are left untouched, so a caller must read no further than
// the count.
size_t KeyScript::EventsOf(const Step& step, Event (&out)[2])
{
    switch (step.action) {
    case Action::Key:
        out[0] = {PLATFORM_EVENT_KEY_PRESS, step.code};
        out[1] = {PLATFORM_EVENT_KEY_RELEASE, step.code};
        return 2;
    case Action::Press:
        out[0] = {PLATFORM_EVENT_KEY_PRESS, step.code};
        return 1;
    case Action::Release:
        out[0] = {PLATFORM_EVENT_KEY_RELEASE, step.code};
        return 1;
    case Action::Suspend:
        out[0] = {PLATFORM_EVENT_APP_SUSPEND, 0};
        return 1;
    case Action::Resume:
        out[0] = {PLATFORM_EVENT_APP_RESUME, 0};
        return 1;
    }
    return 0;
}

std::string KeyScript::Format(const Step& step)
{
    std::string frame = std::to_string(step.frame) + ":";
    // Describe gives exactly the table's names for these two; rewording them there would stop
    // Parse from reading the entry back.
    if (step.action == Action::Suspend || step.action == Action::Resume) {
        return frame + Describe(step);
    }
    std::string key;
    for (const KeyName& name : kKeyNames) {
        if (name.action == Action::Key && name.code == step.code) {
            key = name.name;
            break;
        }
    }
    if (key.empty()) {
        char code[16];
        // Hex keeps a nameless code from being read back as a name: a nameless 5 becomes "0x0005",
        // not the digit key "5".
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(step.code));
        key = code;
    }
    if (step.action == Action::Press) {
        key = "+" + key;
    } else if (step.action == Action::Release) {
        key = "-" + key;
    }
    return frame + key;
}

bool KeyScript::Load(const std::string& path, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read the key script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[4096];
    // The last read usually comes up short and fails the stream, but gcount still tells of bytes
    // to append; the next read gets none and ends the loop.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        if (text.size() + static_cast<size_t>(file.gcount()) > kLargestFile) {
            *error = "the key script " + path + " is larger than " + std::to_string(kLargestFile >> 20) + " MiB";
            return false;
        }
        text.append(chunk, static_cast<size_t>(file.gcount()));
    }
    // Reaching the end does not set bad, which tells of a real read error; without this test a
    // partly read script could be parsed as if whole.
    if (file.bad()) {
        *error = "cannot read the key script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string problem;
    if (!Parse(text, &problem)) {
        *error = path + ": " + problem;
        return false;
    }
    return true;
}
