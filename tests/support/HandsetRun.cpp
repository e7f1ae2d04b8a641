/*
 * Builds the arguments and environment for a handset run and picks values out of what it printed.
 * DemoArgs puts the fixed arguments before the extra ones, HandsetStart turns a list into a
 * ProcessStart, and RunHandset waits for the end. Stat then works back from the captured output
 * through LastLine and Pairs, parsing it afresh at each call.
 */
#include "HandsetRun.h"

#include <cstdlib>
#include <sstream>

namespace handset_test {

std::vector<std::string> HandsetResult::Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A final newline adds no empty line, so "a\nb\n" gives "b"; output ending in a blank line gives
// an empty string.
std::string HandsetResult::LastLine() const
{
    std::vector<std::string> lines = Lines(out);
    return lines.empty() ? std::string() : lines.back();
}

std::map<std::string, std::string> HandsetResult::Pairs(const std::string& line)
{
    std::map<std::string, std::string> pairs;
    std::istringstream stream(line);
    std::string pair;
    while (stream >> pair) {
        // Split at the first '=': "a=b=c" gives key "a" and value "b=c". A repeated key keeps its
        // last value.
        size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            pairs[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
    }
    return pairs;
}

uint64_t HandsetResult::Stat(const std::string& key) const
{
    auto pairs = Stats();
    auto found = pairs.find(key);
    // A value that does not start with a number reads as 0, not as missing.
    return found == pairs.end() ? UINT64_MAX : std::strtoull(found->second.c_str(), nullptr, 10);
}

ProcessStart HandsetStart(const std::vector<std::string>& args, const Environment& environment,
                          const std::string& folder)
{
    ProcessStart start;
    start.args = {DEMO3D_HANDSET};
    start.args.insert(start.args.end(), args.begin(), args.end());
    // Changes are made in order, so a DISPLAY passed in by the caller comes after this unset and
    // wins.
    start.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    start.environment.insert(start.environment.end(), environment.begin(), environment.end());
    start.folder = folder;
    return start;
}

HandsetResult RunHandset(const std::vector<std::string>& args, const Environment& environment,
                         const std::string& folder)
{
    return RunProcess(HandsetStart(args, environment, folder));
}

std::vector<std::string> DemoArgs(const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {DEMO3D_MODULE, "--seed", "1", "--clock", "virtual", "--strict", "--stats"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

HandsetResult RunDemo(const std::vector<std::string>& extra) { return RunHandset(DemoArgs(extra)); }

}  // namespace handset_test
