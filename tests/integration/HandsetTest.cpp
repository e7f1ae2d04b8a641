// The handset itself, with the real module on Mesa: snapshots, statistics, keys,
// failure injection, and how it reports bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "CaseName.h"
#include "Controls.h"
#include "HandsetRun.h"
#include "TextWrap.h"

namespace {

using namespace handset_test;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// No platform block or interface object outlived the applet, and nothing said so.
void ExpectNothingLeft(const HandsetResult& run)
{
    // InterruptedRunTest takes UINT64_MAX from Stat to mean that no statistics line came, so a run
    // without one fails this comparison instead of passing as zero.
    EXPECT_EQ(run.Stat("live_blocks"), 0u) << run.LastLine();
    EXPECT_EQ(run.Stat("live_objects"), 0u) << run.LastLine();
    // The space after "live" matters: the statistics keys live_blocks and live_objects go on with
    // an underscore and so do not match.
    EXPECT_FALSE(Contains(run.err, "live ")) << run.err;
    EXPECT_FALSE(Contains(run.err, "released")) << run.err;
    // A refused start exits 1 whatever else happened: a sanitizer's finding shows only here.
    EXPECT_FALSE(Contains(run.err, "Sanitizer") || Contains(run.err, "runtime error")) << run.err;
}

// 300 is no multiple of nine, so the run goes on to frame 306, the end of batch 34. The snapshot
// of frame 300 therefore comes from inside the last batch, and frame 400 is never reached.
TEST(HandsetRun, HeadlessRunWritesSnapshotsOfTheClearColour)
{
    TempFolder shots;
    std::string folder = shots.File("nested/shots");  // made when missing
    HandsetResult run = RunDemo({"--frames", "300", "--shots", folder, "--every", "100"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"frame-000100.png", "frame-000200.png", "frame-000300.png"}) {
        RgbImage image;
        std::string error;
        // Fatal, because the size and colour checks below mean nothing on an image that was not
        // read.
        ASSERT_TRUE(ReadPng(folder + "/" + name, &image, &error)) << name << ": " << error;
        EXPECT_EQ(image.width, 240u);
        EXPECT_EQ(image.height, 320u);
        // Scenes draw over the middle; the background stays the clear colour.
        Rgb background = image.MostCommon();
        EXPECT_TRUE(background.Near(kClearGrey, kRgb565Tolerance)) << name << ": " << background;
        // At 240x320 this asks for at least 19200 pixels of exactly the background colour. Being
        // the most common colour is not enough, since in a busy picture that could be a handful of
        // pixels.
        EXPECT_GE(image.Histogram()[background], image.width * image.height / 4) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame-000400.png"));
}

// Nine frames are one batch, and with --every 9 its last frame gives the one snapshot checked
// here. Width and height differ, so swapping them would show.
TEST(HandsetRun, SnapshotsFollowTheBitmapSize)
{
    TempFolder shots;
    HandsetResult run = RunDemo({"--frames", "9", "--size", "64x48", "--shots", shots.Path(), "--every", "9"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RgbImage image;
    ASSERT_TRUE(ReadPng(shots.File("frame-000009.png"), &image));
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
}

// Two separate processes are compared by the bytes of their PNG files, so the encoding has to
// repeat as well as the picture. Anything in a frame that depends on real time or on thread timing
// would break this.
TEST(HandsetRun, TheSameSeedGivesTheSameFrames)
{
    TempFolder first;
    TempFolder second;
    ASSERT_EQ(RunDemo({"--seed", "5", "--frames", "200", "--shots", first.Path()}).exitCode, 0);
    ASSERT_EQ(RunDemo({"--seed", "5", "--frames", "200", "--shots", second.Path()}).exitCode, 0);
    for (const char* name : {"frame-000100.png", "frame-000200.png"}) {
        std::string a = ReadWholeFile(first.File(name));
        // Two empty strings compare equal, so without this check a pair of empty files would pass
        // as the same frame.
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, ReadWholeFile(second.File(name))) << name;
    }
}

struct StatsCase {
    std::vector<std::string> args;
    uint64_t frames;  // 9 per batch, stopping at the first return to the loop at or past --frames
    // What the virtual clock advances for one frame: the value of --frame-ms, or 16 in the cases
    // that leave the option out.
    uint64_t msPerFrame;
};

// Cases read by their arguments in test listings.
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args) {
        // The separator goes in only once there is text before it: {"--frames", "1"} becomes
        // "--frames 1", with no space at either end.
        text += (text.empty() ? "" : " ") + arg;
    }
    return text.empty() ? "(defaults)" : text;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be listed as raw bytes.
void PrintTo(const StatsCase& c, std::ostream* out) { *out << Joined(c.args); }

// Empty on purpose: it only carries the parameter type and the suite name that TEST_P and
// INSTANTIATE_TEST_SUITE_P must share.
class HandsetStats : public ::testing::TestWithParam<StatsCase> {};

TEST_P(HandsetStats, CountFramesInBatchesOfNineOnTheVirtualClock)
{
    HandsetResult run = RunDemo(GetParam().args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string line = run.LastLine();
    // Presence is checked by name first, so a dropped key is reported as missing and not as a
    // wrong number. For wall_ms and fps this is the only check, because their values depend on the
    // machine.
    for (const char* key : {"frames", "batches", "virtual_ms", "wall_ms", "fps", "live_blocks", "live_objects"}) {
        EXPECT_TRUE(run.HasStat(key)) << key << " missing from: " << line;
    }
    EXPECT_EQ(run.Stat("frames"), GetParam().frames) << line;
    EXPECT_EQ(run.Stat("frames"), 9 * run.Stat("batches")) << line;
    // Virtual time follows from the frames presented, not the frames asked for: --frames 50
    // --frame-ms 10 presents 54 frames and gives 540 ms. With --frame-ms 0 the clock stands still
    // and the product is 0.
    EXPECT_EQ(run.Stat("virtual_ms"), GetParam().frames * GetParam().msPerFrame) << line;
    ExpectNothingLeft(run);
}

// The expected counts are the requested ones rounded up to a multiple of nine: 1 gives 9, 50 gives
// 54, 20 gives 27, while 45 is already five batches and stays. With no arguments the run is 9585
// frames, or 1065 batches.
INSTANTIATE_TEST_SUITE_P(Runs, HandsetStats,
                         ::testing::Values(StatsCase{{}, 9585, 16}, StatsCase{{"--frames", "1"}, 9, 16},
                                           StatsCase{{"--frames", "45"}, 45, 16},
                                           StatsCase{{"--frames", "50", "--frame-ms", "10"}, 54, 10},
                                           StatsCase{{"--frames", "20", "--frame-ms", "0"}, 27, 0}),
                         [](const ::testing::TestParamInfo<StatsCase>& info) { return ArgumentsName(info.param.args); });

// A step is delivered at the first batch end at or past its frame: 10 comes at 18, 20 at 27, 30 at
// 36, 40 at 45 and 80 at 81. The second step gives its key as a number, which is logged unchanged.
TEST(HandsetRun, ScriptedStepsArriveBetweenBatchesOnceTheirFrameIsReached)
{
    HandsetResult run =
        RunDemo({"--frames", "120", "--log-keys", "--keys", "10:star,20:0xE031,30:left,40:suspend,60:resume,80:5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Suspended, the applet arms nothing, so the resume comes at once rather than never.
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{
                                  "handset: frame 18: key 0xE02B",
                                  "handset: frame 27: key 0xE031",
                                  "handset: frame 36: key 0xE033",
                                  "handset: frame 45: suspend",
                                  "handset: frame 45: resume",
                                  "handset: frame 81: key 0xE026",
                              }));
    // 120 rounds up to 126, or 14 batches. The suspend and the resume both fall at frame 45, so
    // the pause adds no frames and takes none away.
    EXPECT_EQ(run.Stat("frames"), 126u);
    EXPECT_EQ(run.Stat("batches"), 14u);
    ExpectNothingLeft(run);
}

TEST(HandsetRun, ASuspendedAppletEndsTheRunEarly)
{
    // Suspended, the applet arms no timer and no scripted step is left: nothing more can happen.
    HandsetResult run = RunDemo({"--frames", "300", "--keys", "20:suspend"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The suspend for frame 20 is delivered at 27, the end of the third batch, and no later batch
    // is drawn although 300 frames were asked for. The exit code is still 0: this counts as a
    // finished run, not a failure.
    EXPECT_EQ(run.Stat("frames"), 27u);
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{"handset: the key script suspended the applet at frame 27 "
                                                        "and never resumed it; the run ends there"}));
    ExpectNothingLeft(run);
}

// A key script that reaches past the end of its run, the frame at which the run really stops, and
// what the handset says about the steps left over.
struct UndeliveredCase {
    std::vector<std::string> args;
    uint64_t frames;
    std::vector<std::string> saying;  // all of stderr
};

void PrintTo(const UndeliveredCase& c, std::ostream* out) { *out << Joined(c.args); }

class HandsetRunLength : public ::testing::TestWithParam<UndeliveredCase> {};

// Whole batches of nine: the run ends with the batch that reaches --frames, and what of
// the key script lies beyond it is counted, not dropped without a word.
TEST_P(HandsetRunLength, KeyStepsPastTheLastFrameAreReported)
{
    HandsetResult run = RunDemo(GetParam().args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Stat("frames"), GetParam().frames) << run.LastLine();
    // The whole list is compared, so a case with an empty list demands that stderr stays silent.
    EXPECT_EQ(run.ErrLines(), GetParam().saying);
}

// A step due exactly at the last frame counts as undelivered, because no batch follows it. In the
// first case 10:star comes at 18, the run ends at 27, and both 27:left and 40:right are left over.
// In the fourth, both steps for frame 9 arrive together before the second batch, so nothing is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Runs, HandsetRunLength,
    ::testing::Values(
        UndeliveredCase{{"--frames", "20", "--keys", "10:star,27:left,40:right"},
                        27,
                        {"handset: 2 key steps after frame 27 were not delivered"}},
        UndeliveredCase{{"--frames", "1", "--keys", "9:star"}, 9, {"handset: 1 key step after frame 9 was not delivered"}},
        // A step comes between batches: one for frame 17 would come after frame 18.
        UndeliveredCase{{"--frames", "18", "--keys", "9:star,17:left"},
                        18,
                        {"handset: 1 key step after frame 18 was not delivered"}},
        UndeliveredCase{{"--frames", "18", "--keys", "9:star,9:left"}, 18, {}},
        // Suspended, the applet arms nothing: the resume comes at once, the star not.
        UndeliveredCase{{"--frames", "27", "--keys", "9:suspend,100:resume,200:star"},
                        27,
                        {"handset: 1 key step after frame 27 was not delivered"}}),
    [](const ::testing::TestParamInfo<UndeliveredCase>& info) { return ArgumentsName(info.param.args); });

TEST(HandsetRun, HelpExitsZero)
{
    HandsetResult run = RunHandset({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.out, "--frames")) << run.out;
    EXPECT_TRUE(Contains(run.out, "--refuse")) << run.out;
    // Wrapped to the width, so a phrase may break across lines.
    EXPECT_TRUE(std::regex_search(run.out, std::regex("whole\\s+batches\\s+of\\s+nine"))) << run.out;
    EXPECT_TRUE(Contains(run.out, "--uptime-start")) << run.out;
    // The controls in the help must be the text that Controls produces, character for character,
    // so the table cannot be kept as a second copy that drifts.
    EXPECT_TRUE(Contains(run.out, Controls::HelpText())) << run.out;
}

// On a terminal the help fits its width; the controls keep their columns. A file gets 80
// columns, a wide terminal the whole width.
TEST(HandsetRun, HelpIsWrappedToTheTerminal)
{
    // One width lies below the usual 80 columns and one above, so that neither can pass by falling
    // back to 80.
    for (unsigned short columns : {50, 200}) {
        ProcessStart start = HandsetStart({"--help"});
        start.terminal = true;
        start.terminalColumns = columns;
        HandsetResult run = RunProcess(start);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        std::string shown = run.out;
        // A terminal turns each newline into a carriage return and a newline. The carriage returns
        // must go before lines are measured or compared with the help text.
        shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
        size_t widest = 0;
        for (const std::string& line : run.Lines(shown)) {
            EXPECT_LE(TextWrap::Columns(line), columns) << line;
            widest = std::max(widest, TextWrap::Columns(line));
        }
        // The upper limit alone would also accept text wrapped far too narrowly. At 50 columns
        // some line must pass 40, and at 200 some line must pass 80, which shows that the width
        // was really used.
        EXPECT_GT(widest, columns == 50 ? 40u : 80u) << shown;
        EXPECT_TRUE(Contains(shown, Controls::HelpText(columns))) << shown;
        EXPECT_TRUE(Contains(shown, "--uptime-start")) << shown;
    }
    HandsetResult file = RunHandset({"--help"});
    for (const std::string& line : file.Lines(file.out)) {
        EXPECT_LE(TextWrap::Columns(line), TextWrap::kUsualColumns) << line;
    }
}

struct UsageCase {
    std::vector<std::string> args;
    // A part of the expected message, not the whole line: often just the option's name, so the
    // rest of the wording may change freely.
    const char* saying;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << Joined(c.args); }

class HandsetUsage : public ::testing::TestWithParam<UsageCase> {};

// Exit code 2 stands for bad input, as against 1 for a module that does not load or an applet that
// does not start. The complaint goes to stderr alone, and stdout stays empty.
TEST_P(HandsetUsage, BadInputExitsTwoWithOneLine)
{
    std::vector<std::string> args = GetParam().args;
    HandsetResult run = RunHandset(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, "handset: ")) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().saying)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// The values cover wrong form, wrong range and unknown words. The seed 99999999999999999999 is
// above the largest 64-bit value, 18446744073709551615, so it must be refused rather than wrapped
// or cut to fit.
INSTANTIATE_TEST_SUITE_P(
    Arguments, HandsetUsage,
    ::testing::Values(UsageCase{{"/nonexistent/folder/demo3d.so"}, "no module file at /nonexistent/folder/demo3d.so"},
                      UsageCase{{DEMO3D_APPLET_DIR}, "no module file at"},
                      UsageCase{{DEMO3D_MODULE, "--no-such-option"}, "--no-such-option"},
                      UsageCase{{DEMO3D_MODULE, "--keys", "120:lft"}, "unknown key \"lft\""},
                      UsageCase{{DEMO3D_MODULE, "--keys", "120"}, "expected FRAME:KEY"},
                      UsageCase{{DEMO3D_MODULE, "--keys", "1:up,"}, "empty entry"},
                      UsageCase{{DEMO3D_MODULE, "--frames", "-1"}, "--frames"},
                      UsageCase{{DEMO3D_MODULE, "--frames", "ten"}, "--frames"},
                      UsageCase{{DEMO3D_MODULE, "--frames", "0"}, "--frames 0: the applet presents whole batches"},
                      UsageCase{{DEMO3D_MODULE, "--seed", "99999999999999999999"}, "--seed"},
                      UsageCase{{DEMO3D_MODULE, "--every", "0"}, "--every"},
                      UsageCase{{DEMO3D_MODULE, "--size", "240"}, "--size"},
                      UsageCase{{DEMO3D_MODULE, "--size", "0x320"}, "--size"},
                      UsageCase{{DEMO3D_MODULE, "--clock", "fast"}, "--clock"},
                      UsageCase{{DEMO3D_MODULE, "--refuse", "coffee"}, "--refuse"},
                      UsageCase{{DEMO3D_MODULE, "--render-threads", "33"}, "--render-threads"},
                      UsageCase{{DEMO3D_MODULE, "--render-threads", "some"}, "--render-threads"},
                      UsageCase{{DEMO3D_MODULE, "--allocator", "jemalloc"}, "--allocator"},
                      UsageCase{{DEMO3D_MODULE, "extra-argument"}, "extra-argument"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) {
        // Test names may hold only letters, digits and underscores, and should not change with the
        // build folder, so the two paths are replaced by fixed words.
        return ArgumentsName(info.param.args, {{DEMO3D_MODULE, "module"}, {DEMO3D_APPLET_DIR, "applet_dir"}});
    });

// The file exists, so this gets past the argument check that answers a missing module with exit
// code 2. It fails at loading instead, which gives 1.
TEST(HandsetRun, AFileThatIsNoModuleExitsOneWithTheReason)
{
    TempFolder folder;
    std::string path = folder.File("not-a-module.so");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the handset opens it.
    std::ofstream(path) << "this is not a shared object\n";
    HandsetResult run = RunHandset({path, "--stats"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "cannot load the module " + path)) << run.err;
}

struct RefusalCase {
    // The service name as --refuse takes it. It also becomes the name of the test case, so it must
    // be unique in the list.
    const char* refuse;
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << "--refuse " << c.refuse; }

class HandsetRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HandsetRefusal, TheAppletDoesNotStartAndTheHandsetSaysWhy)
{
    HandsetResult run = RunDemo({"--refuse", GetParam().refuse});
    EXPECT_EQ(run.exitCode, 1);
    // The prefix and the reason are joined before the search, so the reason must follow directly
    // and not merely appear somewhere in stderr.
    EXPECT_TRUE(Contains(run.err, std::string("handset: the applet did not start: ") + GetParam().reason)) << run.err;
    // A refused start still prints its statistics, with no frame presented. The check after it
    // covers what start-up had already acquired before the refusal, which differs from case to
    // case.
    EXPECT_EQ(run.Stat("frames"), 0u) << run.LastLine();
    ExpectNothingLeft(run);
}

INSTANTIATE_TEST_SUITE_P(
    Services, HandsetRefusal,
    ::testing::Values(RefusalCase{"gl", "the handset refused the GL interface"},
                      RefusalCase{"egl", "the handset refused the EGL interface"},
                      RefusalCase{"file-manager", "the handset refused the file manager"},
                      RefusalCase{"bitmap", "the handset refused the device bitmap"},
                      RefusalCase{"bitmap-info", "the handset refused the device bitmap's information"},
                      RefusalCase{"native-window", "the handset refused the native window"},
                      RefusalCase{"egl-display", "the handset refused the EGL display"},
                      RefusalCase{"egl-initialize", "the handset refused to initialise EGL"},
                      RefusalCase{"egl-configs", "the handset offered no EGL configuration"},
                      RefusalCase{"egl-window-surface", "the handset refused the EGL window surface"},
                      RefusalCase{"egl-context", "the handset refused the EGL context"},
                      RefusalCase{"egl-make-current", "the handset refused to make the EGL context current"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return CaseName(info.param.refuse); });

// The two are given against the order in which start-up meets them: egl-context comes first on the
// command line, yet the file manager is reported. A change to the applet's start-up order can
// therefore change this result.
TEST(HandsetRun, TheFirstRefusalIsTheReasonGiven)
{
    HandsetResult run = RunDemo({"--refuse", "egl-context", "--refuse", "file-manager"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "did not start: the handset refused the file manager")) << run.err;
    ExpectNothingLeft(run);
}

TEST(HandsetRun, AFailedFirstAllocationMeansNoApplet)
{
    // The first platform allocation is the applet record itself.
    HandsetResult run = RunDemo({"--fail-alloc", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "the applet could not be created: the handset failed platform allocation number 1 ("))
        << run.err;
    // Two messages are expected: the one above gives the reason there is no applet, and this one
    // comes from the option itself, whatever the applet makes of the failure.
    EXPECT_TRUE(Contains(run.err, "handset: --fail-alloc 1 failed platform allocation number 1, ")) << run.err;
    ExpectNothingLeft(run);
}

// A failed allocation the applet copes with still says which it was: its size (the
// applet tags only what it gets), and that it came at all.
TEST(HandsetRun, AFailedAllocationIsNamedEvenWhenTheRunGoesOn)
{
    HandsetResult run = RunDemo({"--frames", "27", "--fail-alloc", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // rfind with position 0 can match only at the start of the line, so this is a test for the
    // prefix, and text before "handset:" would fail it.
    EXPECT_EQ(lines[0].rfind("handset: --fail-alloc 3 failed platform allocation number 3, ", 0), 0u) << lines[0];
    EXPECT_TRUE(Contains(lines[0], " bytes, untagged")) << lines[0];
    ExpectNothingLeft(run);
}

}  // namespace
