// Names for the cases of parameterised tests, made from what the case is about, so that a
// failing case reads as `…/120_lft_unknown_key_lft` rather than as bytes of its value.
#ifndef DEMO3D_TESTS_CASE_NAME_H
#define DEMO3D_TESTS_CASE_NAME_H

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

// Letters and digits stand; a plus sign reads "plus", a minus sign before a number
// "minus"; every other run of characters becomes one underscore. Text with nothing to
// keep is "empty" or "blank".
inline std::string CaseName(const std::string& text)
{
    std::string name;
    auto separate = [&name] {
        if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool numberFollows = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
        const bool wordBefore = i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]));
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (c == '+') {
            separate();
            name += "plus_";
        } else if (c == '-' && numberFollows && !wordBefore) {
            separate();
            name += "minus_";
        } else {
            separate();
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    if (name.empty()) {
        return text.empty() ? "empty" : "blank";
    }
    return name;
}

// Several parts of a case, each named as above, joined by underscores.
inline std::string CaseName(std::initializer_list<std::string> parts)
{
    std::string name;
    for (const std::string& part : parts) {
        name += (name.empty() ? "" : "_") + CaseName(part);
    }
    return name;
}

// A command line's arguments; the given long paths read as their short names.
inline std::string ArgumentsName(const std::vector<std::string>& args,
                                 std::initializer_list<std::pair<std::string, std::string>> shortNames = {})
{
    std::string text;
    for (const std::string& arg : args) {
        std::string shown = arg;
        for (const auto& [path, shortName] : shortNames) {
            if (arg == path) {
                shown = shortName;
            }
        }
        text += (text.empty() ? "" : " ") + shown;
    }
    return args.empty() ? "defaults" : CaseName(text);
}

#endif
