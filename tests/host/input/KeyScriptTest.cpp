/*
 * Pins down the key script, text such as "120:star,300:left" that plays keys at given frames: what
 * parses, how refusals are worded, and when steps are handed out. Text goes through Parse, or Load
 * for a file, into steps sorted by frame; Take then hands them out one at a time, and EventsOf
 * turns a step into platform events. Format writes a step back as text that Parse accepts. Parse
 * and Load replace the held steps on success and leave them alone on failure, so tests that check
 * this load a good script first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "CaseName.h"
#include "KeyScript.h"
#include "PlatformContract.h"
#include "TempFolder.h"

namespace {

using Action = KeyScript::Action;
using Step = KeyScript::Step;

struct GoodScript {
    const char* text;
    // Expected in due order, which differs from the written order where frames go backwards.
    std::vector<Step> steps;
};

class KeyScriptGood : public ::testing::TestWithParam<GoodScript> {};

TEST_P(KeyScriptGood, ParsesToSteps)
{
    KeyScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(GetParam().text, &error)) << error;
    EXPECT_EQ(script.Steps(), GetParam().steps);
}

// 57387 is 0xE02B in decimal and 57393 is 0xE031, so both spellings of a code must give the same
// key. Among the single digits, 3:4 is key 4 at frame 3, not the reverse. A comma followed by line
// breaks counts as one separator. The last argument names each case after its script.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScriptGood,
    ::testing::Values(
        GoodScript{"", {}}, GoodScript{"   ", {}},
        GoodScript{"120:0xE02B,300:left",
                   {{120, Action::Key, PLATFORM_KEY_STAR}, {300, Action::Key, PLATFORM_KEY_LEFT}}},
        // Single digits are key names, longer numbers are codes.
        GoodScript{"1:1,2:2,3:4,4:5,5:6",
                   {{1, Action::Key, PLATFORM_KEY_1},
                    {2, Action::Key, PLATFORM_KEY_2},
                    {3, Action::Key, PLATFORM_KEY_4},
                    {4, Action::Key, PLATFORM_KEY_5},
                    {5, Action::Key, PLATFORM_KEY_6}}},
        GoodScript{"0:57387", {{0, Action::Key, 0xE02B}}},
        GoodScript{"7:0x00", {{7, Action::Key, 0}}},
        GoodScript{"9:0xffff", {{9, Action::Key, 0xFFFF}}},
        GoodScript{" 10 : Star , 11:SELECT,12:up,13:down,14:right",
                   {{10, Action::Key, PLATFORM_KEY_STAR},
                    {11, Action::Key, PLATFORM_KEY_SELECT},
                    {12, Action::Key, PLATFORM_KEY_UP},
                    {13, Action::Key, PLATFORM_KEY_DOWN},
                    {14, Action::Key, PLATFORM_KEY_RIGHT}}},
        GoodScript{"50:suspend,60:resume", {{50, Action::Suspend, 0}, {60, Action::Resume, 0}}},
        // +KEY presses only, -KEY releases only: a key held from frame 5 to frame 40.
        GoodScript{"5:+star,40:-star", {{5, Action::Press, PLATFORM_KEY_STAR}, {40, Action::Release, PLATFORM_KEY_STAR}}},
        GoodScript{"1:+ 0xE031,2:-57393,3:+9",
                   {{1, Action::Press, PLATFORM_KEY_UP}, {2, Action::Release, PLATFORM_KEY_UP}, {3, Action::Press, PLATFORM_KEY_9}}},
        // One entry a line, as --save-keys writes them.
        GoodScript{"10:+left,\n20:-left,\r\n30:suspend\n",
                   {{10, Action::Press, PLATFORM_KEY_LEFT}, {20, Action::Release, PLATFORM_KEY_LEFT}, {30, Action::Suspend, 0}}},
        // Line breaks alone separate entries too, blank lines between them are nothing,
        // and a byte-order mark may come first, as an editor saves it.
        GoodScript{"10:left\n20:right", {{10, Action::Key, PLATFORM_KEY_LEFT}, {20, Action::Key, PLATFORM_KEY_RIGHT}}},
        GoodScript{"\n\n11:left\r\n\r\n\n21:right\n\n",
                   {{11, Action::Key, PLATFORM_KEY_LEFT}, {21, Action::Key, PLATFORM_KEY_RIGHT}}},
        GoodScript{"12:left ,\n\n 22:right\n", {{12, Action::Key, PLATFORM_KEY_LEFT}, {22, Action::Key, PLATFORM_KEY_RIGHT}}},
        GoodScript{"\xEF\xBB\xBF" "13:left,23:right",
                   {{13, Action::Key, PLATFORM_KEY_LEFT}, {23, Action::Key, PLATFORM_KEY_RIGHT}}},
        GoodScript{"\xEF\xBB\xBF\n7:up", {{7, Action::Key, PLATFORM_KEY_UP}}},
        // Due order; steps of one frame keep their written order.
        GoodScript{"300:left,20:up,20:down",
                   {{20, Action::Key, PLATFORM_KEY_UP},
                    {20, Action::Key, PLATFORM_KEY_DOWN},
                    {300, Action::Key, PLATFORM_KEY_LEFT}}}),
    [](const ::testing::TestParamInfo<GoodScript>& info) { return CaseName(info.param.text); });

struct BadScript {
    const char* text;
    const char* saying;  // part of the one-line error
};

class KeyScriptBad : public ::testing::TestWithParam<BadScript> {};

// A valid script goes in first, so that there is something to lose. In a case such as "1:left,"
// the first entry is good, yet it must not replace the old up step: nothing is taken over until
// the whole text has parsed.
TEST_P(KeyScriptBad, FailsWithOneLineAndKeepsTheOldScript)
{
    KeyScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("5:up", &error));
    EXPECT_FALSE(script.Parse(GetParam().text, &error));
    EXPECT_NE(error.find(GetParam().saying), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    ASSERT_EQ(script.Steps().size(), 1u);
    EXPECT_EQ(script.Steps()[0].code, PLATFORM_KEY_UP);
}

// 0x10000 and 65536 are one above the largest code, 0xFFFF. Entries are counted from 1: in
// "1:left,,2:up" the second comma closes an entry with nothing in it, hence empty entry 2. One
// sign is taken off a key, so "1:+-up" looks up the name "-up", which is unknown.
INSTANTIATE_TEST_SUITE_P(Scripts, KeyScriptBad,
                         ::testing::Values(BadScript{"120", "expected FRAME:KEY"},
                                           BadScript{"120:lft", "unknown key \"lft\""},
                                           BadScript{"120:", "unknown key"},
                                           BadScript{":left", "is not a whole number"},
                                           BadScript{"-1:left", "is not a whole number"},
                                           BadScript{"1.5:left", "is not a whole number"},
                                           BadScript{"99999999999999999999999:left", "is not a whole number"},
                                           BadScript{"1:0x10000", "does not fit in 16 bits"},
                                           BadScript{"1:65536", "does not fit in 16 bits"},
                                           BadScript{"1:0x", "unknown key"},
                                           BadScript{"1:0xG1", "unknown key"},
                                           BadScript{"1:left,", "empty entry 2"},
                                           BadScript{",1:left", "empty entry 1"},
                                           BadScript{"1:left,,2:up", "empty entry 2"},
                                           BadScript{"1:+suspend", "only keys are pressed or released"},
                                           BadScript{"1:-resume", "only keys are pressed or released"},
                                           BadScript{"1:+", "unknown key"},
                                           BadScript{"1:+-up", "unknown key"},
                                           BadScript{"1:up,\n", "empty entry 2"},
                                           BadScript{"1:up,\n,2:down", "empty entry 2"},
                                           BadScript{"1:up\n20", "expected FRAME:KEY"},
                                           // A byte-order mark only at the very start.
                                           BadScript{"1:up\n\xEF\xBB\xBF" "2:down", "\"\\xEF\\xBB\\xBF2:down\""}),
                         [](const ::testing::TestParamInfo<BadScript>& info) {
                             return CaseName({info.param.text, info.param.saying});
                         });

struct QuotedCase {
    const char* name;
    // A std::string, since one case holds a NUL byte, at which a C string would end.
    std::string text;
    std::string saying;  // all of the error
};

void PrintTo(const QuotedCase& c, std::ostream* out) { *out << c.name; }

class KeyScriptQuoting : public ::testing::TestWithParam<QuotedCase> {};

// An error quotes at most 60 bytes of what is wrong, with everything but printable ASCII
// escaped: a huge entry does not fill the terminal, nor does an escape sequence reach it.
TEST_P(KeyScriptQuoting, QuotesAShortEscapedPartOfTheEntry)
{
    KeyScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().saying);
}

// The messages are compared whole, so a change of wording in the parser has to be made here too.
// The NUL case passes its length, 5, because the literal would otherwise end at the NUL. The
// sixty-byte case is the edge of the limit: 2 bytes of "1:" and 58 of y are quoted in full, with
// no dots and no byte count.
INSTANTIATE_TEST_SUITE_P(
    Messages, KeyScriptQuoting,
    ::testing::Values(
        QuotedCase{"escape_sequence", "1:\x1B[2J\x1B]0;title\x07",
                   "bad key script entry \"1:\\x1B[2J\\x1B]0;title\\x07\": unknown key \"\\x1B[2J\\x1B]0;title\\x07\" (give a "
                   "code in hex or decimal, or one of 0-9, star, pound, up, down, left, right, select, suspend, resume; "
                   "+KEY only presses, -KEY only releases)"},
        QuotedCase{"control_and_high_bytes_in_the_frame", std::string("1\t\x01\x9B\xFF\"\\:up"),
                   "bad key script entry \"1\\t\\x01\\x9B\\xFF\\\"\\\\:up\": the frame \"1\\t\\x01\\x9B\\xFF\\\"\\\\\" is not a "
                   "whole number of frames"},
        QuotedCase{"a_nul_byte", std::string("1:u\0p", 5),
                   "bad key script entry \"1:u\\x00p\": unknown key \"u\\x00p\" (give a code in hex or decimal, or one of "
                   "0-9, star, pound, up, down, left, right, select, suspend, resume; +KEY only presses, -KEY only releases)"},
        QuotedCase{"exactly_sixty_bytes", "1:" + std::string(58, 'y'),
                   "bad key script entry \"1:" + std::string(58, 'y') + "\": unknown key \"" + std::string(58, 'y') +
                       "\" (give a code in hex or decimal, or one of 0-9, star, pound, up, down, left, right, select, "
                       "suspend, resume; +KEY only presses, -KEY only releases)"}),
    [](const ::testing::TestParamInfo<QuotedCase>& info) { return std::string(info.param.name); });

// The same for an entry of 15 MiB, made here rather than in the table: the table's
// values are built in every process of this program, whichever test it runs.
TEST(KeyScriptQuotingHuge, QuotesSixtyBytesAndTheSize)
{
    // 15 * 1048576 = 15728640 bytes, the size the messages report; with "1:" in front the entry
    // has 2 more.
    const std::string huge(15u << 20, 'x');
    const std::string keyHelp =
        " (give a code in hex or decimal, or one of 0-9, star, pound, up, down, left, right, select, suspend, resume; "
        "+KEY only presses, -KEY only releases)";
    // Entry and key are cut separately: the entry's sixty bytes include "1:", which leaves room
    // for 58 of x, while the key quoted alone shows 60. The first case has no colon in its bad
    // entry, so its message is about the form and lists no keys.
    const struct {
        const char* name;
        std::string text;
        std::string saying;
    } cases[] = {
        {"huge entry", "1:up," + huge,
         "bad key script entry \"" + std::string(60, 'x') + "...\" (15728640 bytes): expected FRAME:KEY"},
        {"huge key", "1:" + huge,
         "bad key script entry \"1:" + std::string(58, 'x') + "...\" (15728642 bytes): unknown key \"" +
             std::string(60, 'x') + "...\" (15728640 bytes)" + keyHelp},
    };
    for (const auto& c : cases) {
        KeyScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error)) << c.name;
        EXPECT_EQ(error, c.saying) << c.name;
    }
}

// A step stands for the platform events the applet is sent, in their order.
TEST(KeyScriptEvents, AKeyIsItsPressThenItsRelease)
{
    struct Case {
        Step step;
        std::vector<std::pair<uint16_t, uint16_t>> events;
    };
    const Case cases[] = {
        {{1, Action::Key, PLATFORM_KEY_STAR},
         {{PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR}, {PLATFORM_EVENT_KEY_RELEASE, PLATFORM_KEY_STAR}}},
        {{2, Action::Press, PLATFORM_KEY_5}, {{PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_5}}},
        {{3, Action::Release, 0x1234}, {{PLATFORM_EVENT_KEY_RELEASE, 0x1234}}},
        {{4, Action::Suspend, 0}, {{PLATFORM_EVENT_APP_SUSPEND, 0}}},
        {{5, Action::Resume, 0}, {{PLATFORM_EVENT_APP_RESUME, 0}}},
    };
    for (const Case& c : cases) {
        // A Key step gives two events, the most in these cases, so two places are enough. EventsOf
        // returns how many it filled, and the loop copies just those; the zeroed rest would
        // otherwise count as an event that was not produced.
        KeyScript::Event out[2] = {};
        const size_t count = KeyScript::EventsOf(c.step, out);
        std::vector<std::pair<uint16_t, uint16_t>> events;
        for (size_t i = 0; i < count; ++i) {
            events.emplace_back(out[i].event, out[i].wordParam);
        }
        EXPECT_EQ(events, c.events) << KeyScript::Describe(c.step);
    }
}

// What --save-keys writes reads back as the very same steps.
TEST(KeyScriptFormat, ReadsBackAsTheSameSteps)
{
    // Frame 7 is listed last and has to sort between 3 and 9. The pairs at frames 3, 12 and 18
    // show whether ties keep their order, and UINT64_MAX is the largest 64-bit frame number.
    const std::vector<Step> steps = {
        {0, Action::Key, PLATFORM_KEY_STAR},      {3, Action::Press, PLATFORM_KEY_1},
        {3, Action::Press, PLATFORM_KEY_SELECT},  {9, Action::Release, PLATFORM_KEY_1},
        {12, Action::Suspend, 0},                 {12, Action::Resume, 0},
        {18, Action::Press, 0x1234},              {18, Action::Release, 0x1234},
        {UINT64_MAX, Action::Key, 0},             {7, Action::Release, PLATFORM_KEY_SELECT}};
    std::string text;
    for (const Step& step : steps) {
        // The separator goes before every entry but the first; a comma after the last one would
        // parse as an empty entry.
        text += (text.empty() ? "" : ",\n") + KeyScript::Format(step);
    }
    KeyScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(text, &error)) << error;
    std::vector<Step> sorted = steps;
    // Parse orders steps by frame, so the expected list needs the same sort, and a stable one: at
    // frame 12 suspend has to stay before resume.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    EXPECT_EQ(script.Steps(), sorted);
}

// A code with a name is written by that name, while 0xBEEF comes out as hex, which Parse reads as
// a code. A suspend step is written without its code.
TEST(KeyScriptFormat, NamesKeysThatHaveNames)
{
    EXPECT_EQ(KeyScript::Format({120, Action::Press, PLATFORM_KEY_STAR}), "120:+star");
    EXPECT_EQ(KeyScript::Format({121, Action::Release, PLATFORM_KEY_DOWN}), "121:-down");
    EXPECT_EQ(KeyScript::Format({5, Action::Key, 0xBEEF}), "5:0xBEEF");
    EXPECT_EQ(KeyScript::Format({6, Action::Suspend, 0}), "6:suspend");
}

class KeyScriptLoad : public ::testing::Test {
protected:
    // Binary mode keeps line ends as given. The temporary stream closes at the end of its
    // statement, so the text is fully written before Load reads it.
    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = folder.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    test_support::TempFolder folder;
    KeyScript script;
    std::string error;
};

// An empty file is a valid script with no steps, so it replaces the two steps loaded before it,
// unlike a failed Load, which keeps them.
TEST_F(KeyScriptLoad, ReadsAScriptFile)
{
    ASSERT_TRUE(script.Load(Write("keys.txt", "9:+up,\n18:-up\n"), &error)) << error;
    EXPECT_EQ(script.Steps(), (std::vector<Step>{{9, Action::Press, PLATFORM_KEY_UP}, {18, Action::Release, PLATFORM_KEY_UP}}));
    ASSERT_TRUE(script.Load(Write("empty.txt", ""), &error)) << error;
    EXPECT_TRUE(script.Steps().empty());
}

TEST_F(KeyScriptLoad, AFileThatCannotBeUsedNamesItself)
{
    ASSERT_TRUE(script.Parse("5:up", &error));
    struct Bad {
        std::string path;
        const char* saying;
    };
    // One byte over the limit, and all blanks: Parse takes blanks as an empty script, so nothing
    // but the size can make this file fail.
    std::string tooLarge(KeyScript::kLargestFile + 1, ' ');
    for (const Bad& bad : {Bad{folder.File("missing.txt"), "cannot read the key script"},
                           Bad{folder.Path(), "cannot read the key script"},
                           Bad{Write("bad.txt", "5:up,6:lft"), "unknown key \"lft\""},
                           Bad{Write("large.txt", tooLarge), "is larger than"}}) {
        EXPECT_FALSE(script.Load(bad.path, &error)) << bad.path;
        EXPECT_NE(error.find(bad.saying), std::string::npos) << error;
        EXPECT_NE(error.find(bad.path), std::string::npos) << error;
        // The script held before is kept.
        ASSERT_EQ(script.Steps().size(), 1u);
    }
}

// Take returns the next step once its frame has been reached, and moves on by one; it returns null
// while that step is still ahead or none is left. Each call gives a single step, so a caller has
// to repeat it until null to play all that is due.
TEST(KeyScriptTake, HandsOutStepsOnceTheirFrameIsReached)
{
    KeyScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("10:up,10:down,30:left", &error));
    EXPECT_EQ(script.Take(9), nullptr);
    // Steps due at 10 are late at frame 12, not lost: up and down come out in their written order,
    // one a call, and the step at 30 stays behind.
    const Step* step = script.Take(12);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->code, PLATFORM_KEY_UP);
    step = script.Take(12);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->code, PLATFORM_KEY_DOWN);
    EXPECT_EQ(script.Take(12), nullptr);
    // Forced: the next step even though its frame is still ahead.
    step = script.Take(12, true);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->code, PLATFORM_KEY_LEFT);
    EXPECT_TRUE(script.Done());
    // Forcing skips the frame check, not the end of the list.
    EXPECT_EQ(script.Take(1000, true), nullptr);
}

}  // namespace
