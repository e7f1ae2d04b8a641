/*
 * Checks how the page address's fragment is parsed into run options. Parse returns whether the
 * fragment was accepted and fills the error text when it was not. The tests cover the defaults, a
 * fragment that sets every option, two spellings of one key script, and a table of fragments that
 * must be refused without changing what an earlier call set.
 */
#include "WebOptions.h"

#include <gtest/gtest.h>

#include "PlatformContract.h"

namespace {

TEST(WebOptions, AnEmptyFragmentGivesThePersonsDefaults)
{
    WebOptions options;
    std::string error;
    ASSERT_TRUE(options.Parse("", &error));
    EXPECT_FALSE(options.seeded);
    // The largest count serves as no limit on the run.
    EXPECT_EQ(options.frames, UINT64_MAX);
    EXPECT_EQ(options.clock, ClockMode::Real);
    EXPECT_TRUE(options.paced);
    EXPECT_FALSE(options.screenOnly);
    EXPECT_FALSE(options.drawShotsOnly);
    // Zero can stand for "not asked for" here and in hideAtFrame, since leave=0 and hide=0:100 are
    // refused as input.
    EXPECT_EQ(options.leaveAtFrame, 0u);
    EXPECT_EQ(options.hideAtFrame, 0u);
    EXPECT_TRUE(options.keys.Steps().empty());
    EXPECT_TRUE(options.shots.empty());
    // A lone # counts as empty; the leading # is optional in the other fragments too.
    ASSERT_TRUE(options.Parse("#", &error));
}

TEST(WebOptions, ATestRunsFragmentSetsEveryOption)
{
    WebOptions options;
    std::string error;
    // The lists are given out of order, as in shots=700,300, and land in sets, so order does not
    // matter. hide=100:200 means hide at frame 100 for 200 milliseconds.
    ASSERT_TRUE(options.Parse("#seed=7&frames=9585&clock=virtual&pace=0&view=screen&draw=shots&shots=700,300&leave=2500&hide=100:200&leftover=timer,block", &error))
        << error;
    EXPECT_TRUE(options.seeded);
    EXPECT_EQ(options.seed, 7u);
    EXPECT_EQ(options.frames, 9585u);
    EXPECT_EQ(options.clock, ClockMode::Virtual);
    EXPECT_FALSE(options.paced);
    EXPECT_TRUE(options.screenOnly);
    EXPECT_TRUE(options.drawShotsOnly);
    EXPECT_EQ(options.shots, (std::set<uint64_t>{300, 700}));
    EXPECT_EQ(options.leaveAtFrame, 2500u);
    EXPECT_EQ(options.hideAtFrame, 100u);
    EXPECT_EQ(options.hiddenMs, 200u);
    EXPECT_EQ(options.leftovers, (std::set<std::string>{"block", "timer"}));
}

TEST(WebOptions, KeysReadAsTheHandsetsScriptPercentEncodedOrNot)
{
    const std::vector<KeyScript::Step> wanted = {{120, KeyScript::Action::Key, PLATFORM_KEY_STAR},
                                                 {300, KeyScript::Action::Suspend, 0},
                                                 {305, KeyScript::Action::Press, PLATFORM_KEY_LEFT}};
    // Both spellings must give the same steps. The escapes mix %3A and %3a, so hex digits of
    // either case count. The plain + must stay a plus and not turn into a space as in form data,
    // or +left would lose its press.
    for (const char* fragment : {"keys=120:star,300:suspend,305:+left", "keys=120%3Astar%2C300%3asuspend%2C305%3A%2Bleft"}) {
        WebOptions options;
        std::string error;
        ASSERT_TRUE(options.Parse(fragment, &error)) << fragment << ": " << error;
        EXPECT_EQ(options.keys.Steps(), wanted) << fragment;
    }
}

struct BadFragment {
    const char* name;
    const char* fragment;
    // Only part of the message is matched, so its wording can change as long as it names the
    // option.
    const char* said;  // what the error names
};

class WebOptionsRefusal : public testing::TestWithParam<BadFragment> {};

TEST_P(WebOptionsRefusal, SaysWhatIsWrongAndKeepsTheOptions)
{
    WebOptions options;
    std::string error;
    // Sets values that differ from the defaults, so that a refusal which reset the options would
    // show up below.
    ASSERT_TRUE(options.Parse("frames=5&seed=3", &error));
    EXPECT_FALSE(options.Parse(GetParam().fragment, &error));
    EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
    // For frames=3&zoom=2 the first option is good, yet frames must still be 5: nothing is applied
    // unless the whole fragment is accepted.
    EXPECT_EQ(options.frames, 5u);
    EXPECT_EQ(options.seed, 3u);
}

// Some rows sit just past a limit. The seed has 21 digits, while the largest 64-bit number has 20.
// A day is 24 * 60 * 60 * 1000 = 86400000 milliseconds, so 86400001 is one too many.
const BadFragment kBadFragments[] = {
    {"NoFrames", "frames=0", "frames"},
    {"FramesNotANumber", "frames=ten", "frames"},
    {"FramesNegative", "frames=-1", "frames"},
    {"SeedTooLong", "seed=123456789012345678901", "seed"},
    {"SeedWithoutValue", "seed", "seed"},
    {"UnknownClock", "clock=fast", "clock"},
    {"PaceNotZeroOrOne", "pace=2", "pace"},
    {"UnknownView", "view=full", "view"},
    {"UnknownDraw", "draw=some", "draw"},
    {"UnknownOption", "frames=3&zoom=2", "zoom"},
    {"BadKeyName", "keys=12:nokey", "keys"},
    {"CutPercentEscape", "keys=12%3", "keys"},
    {"BadPercentEscape", "keys=12%zzstar", "keys"},
    {"EmptyShot", "shots=1,,2", "shots"},
    {"ShotZero", "shots=0", "shots"},
    {"LeaveAtNoFrame", "leave=0", "leave"},
    {"LeaveNotANumber", "leave=soon", "leave"},
    {"HideWithoutTime", "hide=100", "hide"},
    {"HideAtNoFrame", "hide=0:100", "hide"},
    {"HideLongerThanADay", "hide=10:86400001", "hide"},
    {"HideNotANumber", "hide=a:b", "hide"},
    {"LeftoverOfNoKind", "leftover=context", "leftover"},
    {"EmptyLeftover", "leftover=timer,,block", "leftover"},
};

// Names each case after its row, so a failure shows the row's name and not its index.
INSTANTIATE_TEST_SUITE_P(Fragments, WebOptionsRefusal, testing::ValuesIn(kBadFragments),
                         [](const testing::TestParamInfo<BadFragment>& info) { return std::string(info.param.name); });

}  // namespace
