// Arbitrary bytes as what a user gives the handset: the whole input as a key script, and
// the input cut at its NUL bytes into the words of a command line. Neither parser may
// crash or let an exception escape; a script it takes must read back the same from its
// steps written out again, a script it refuses must leave the previous one in place,
// and a command line it takes must hold only values the handset can run with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyScript.h"

namespace {

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The steps written out again, entry by entry, as the handset saves a key log.
std::string WriteOut(const std::vector<KeyScript::Step>& steps)
{
    std::string text;
    for (const KeyScript::Step& step : steps) {
        text += (text.empty() ? "" : ",") + KeyScript::Format(step);
    }
    return text;
}

void CheckKeyScript(const std::string& text)
{
    KeyScript script;
    std::string error;
    Require(script.Parse("5:star,1:up", &error));
    const std::vector<KeyScript::Step> before = script.Steps();

    if (!script.Parse(text, &error)) {
        Require(!error.empty());
        Require(script.Steps() == before);
        return;
    }
    const std::vector<KeyScript::Step>& steps = script.Steps();
    for (size_t i = 1; i < steps.size(); ++i) {
        Require(steps[i - 1].frame <= steps[i].frame);
    }
    for (const KeyScript::Step& step : steps) {
        Require(!KeyScript::Describe(step).empty());
        const bool key = step.action == KeyScript::Action::Key || step.action == KeyScript::Action::Press ||
                         step.action == KeyScript::Action::Release;
        Require(key || step.code == 0);
    }
    KeyScript again;
    Require(again.Parse(WriteOut(steps), &error));
    Require(again.Steps() == steps);

    // Taking follows the frames: nothing before its frame, everything once forced.
    size_t taken = 0;
    if (!steps.empty()) {
        Require(steps.front().frame == 0 || script.Take(steps.front().frame - 1) == nullptr);
    }
    while (script.Take(0, true) != nullptr) {
        ++taken;
    }
    Require(taken == steps.size());
    Require(script.Done());
}

void CheckCommandLine(const uint8_t* data, size_t size)
{
    std::vector<std::string> words = {"handset"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    argv.push_back(nullptr);

    HandsetOptions options;
    CommandLineOutcome outcome = ParseCommandLine(static_cast<int>(words.size()), argv.data(), &options);
    if (!outcome.run) {
        Require(outcome.exitCode == 0 || outcome.exitCode == 2);
        return;
    }
    Require(outcome.exitCode == 0);
    Require(!options.modulePath.empty());
    Require(options.width >= 1 && options.width <= 4096);
    Require(options.height >= 1 && options.height <= 4096);
    Require(options.frameMs <= 60000);
    Require(options.shotEvery >= 1);
    for (Refusal what : options.refusals) {
        Require(FailureInjection::Describe(what) != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckKeyScript(std::string(reinterpret_cast<const char*>(data), size));
    CheckCommandLine(data, size);
    return 0;
}
