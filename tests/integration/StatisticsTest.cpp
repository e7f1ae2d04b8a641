// The handset's --stats on the real module: frames put down to the playlist scene that
// drew them, the run-wide figures, and the frame path's shortcuts (frames nobody looks at
// are not read back; snapshots are written off the frame path) leaving the pictures and
// the failures as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "HandsetRun.h"

namespace {

using namespace handset_test;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// scene name -> its key=value pairs, from the lines before the last.
std::map<std::string, std::map<std::string, std::string>> SceneLines(const HandsetResult& run)
{
    std::map<std::string, std::map<std::string, std::string>> scenes;
    for (const std::string& line : run.Lines(run.out)) {
        auto pairs = HandsetResult::Pairs(line);
        if (pairs.count("scene") > 0) {
            scenes[pairs["scene"]] = pairs;
        }
    }
    return scenes;
}

// A share such as "2.5%": its value, or -1 when it is not one.
double Percent(const std::string& text)
{
    if (text.size() < 2 || text.back() != '%') {
        return -1;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() - 1 ? value : -1;
}

uint64_t Whole(const std::map<std::string, std::string>& pairs, const std::string& key)
{
    auto found = pairs.find(key);
    return found == pairs.end() ? UINT64_MAX : std::strtoull(found->second.c_str(), nullptr, 10);
}

struct SceneCase {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, uint64_t> frames;  // per scene; every other scene shows no line
    bool timed = true;  // false: only the start's batch, drawn before the loop times frames
};

class SceneStatistics : public ::testing::TestWithParam<SceneCase> {};

// On the virtual clock (16 ms a frame) the first flight falls due at the end of batch 70
// (uptime 10080 > 10000), after frame 630: one step there, then one per frame and one
// more at every batch end, so the 868th step, which switches to the cubes before the
// frame is drawn, comes with frame 1411 (630 + 781 frames, 86 batch ends between).
TEST_P(SceneStatistics, FramesArePutDownToTheSceneThatDrewThem)
{
    std::vector<std::string> args = {"--size", "64x48"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    HandsetResult run = RunDemo(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto scenes = SceneLines(run);
    uint64_t total = 0;
    for (const auto& [name, frames] : GetParam().frames) {
        ASSERT_EQ(scenes.count(name), 1u) << name << " missing from:\n" << run.out;
        auto& scene = scenes[name];
        EXPECT_EQ(Whole(scene, "frames"), frames) << name;
        if (GetParam().timed) {
            EXPECT_GT(std::strtod(scene["fps"].c_str(), nullptr), 0.0) << name;
        } else {
            EXPECT_EQ(scene["fps"], "n/a") << name;
        }
        EXPECT_GT(std::strtod(scene["gl_calls_per_frame"].c_str(), nullptr), 50.0) << name;
        EXPECT_TRUE(scene["applet_host_share"] == "n/a" || Percent(scene["applet_host_share"]) >= 0.0)
            << name << ": " << scene["applet_host_share"];
        total += frames;
    }
    EXPECT_EQ(scenes.size(), GetParam().frames.size()) << run.out;
    EXPECT_EQ(run.Stat("frames"), total) << run.LastLine();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SceneStatistics,
    ::testing::Values(SceneCase{"first_flight", {"--frames", "1503"}, {{"flag", 1410}, {"cubes", 93}}},
                      SceneCase{"star_key", {"--frames", "90", "--keys", "45:star"}, {{"flag", 45}, {"cubes", 45}}},
                      SceneCase{"two_stars", {"--frames", "90", "--keys", "27:star,54:star"},
                                {{"flag", 27}, {"cubes", 27}, {"model", 36}}},
                      SceneCase{"one_batch", {"--frames", "9"}, {{"flag", 9}}, false}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.what); });

TEST(RunStatistics, TheLastLineKeepsItsKeysAndAddsTheFrameFigures)
{
    HandsetResult run = RunDemo({"--frames", "270"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto pairs = run.Stats();
    for (const char* key : {"frames", "batches", "virtual_ms", "wall_ms", "fps", "live_blocks", "live_objects",
                            "gl_calls_per_frame", "applet_host_share", "handset_share", "share_samples", "startup_ms",
                            "gl_table"}) {
        EXPECT_EQ(pairs.count(key), 1u) << key << " missing from: " << run.LastLine();
    }
    EXPECT_EQ(pairs["gl_table"], "counting");
    EXPECT_GT(std::strtod(pairs["gl_calls_per_frame"].c_str(), nullptr), 50.0);
    // 270 frames take tens of milliseconds, so the sampler has looked many times.
    EXPECT_GT(Whole(pairs, "share_samples"), 10u) << run.LastLine();
    double share = Percent(pairs["applet_host_share"]);
    EXPECT_GE(share, 0.0) << run.LastLine();
    EXPECT_LE(share, 100.0) << run.LastLine();
    // The handset's own code is a part of what is outside Mesa.
    double handset = Percent(pairs["handset_share"]);
    EXPECT_GE(handset, 0.0) << run.LastLine();
    EXPECT_LE(handset, share) << run.LastLine();
    EXPECT_GT(Whole(pairs, "startup_ms"), 0u) << run.LastLine();
    EXPECT_LE(Whole(pairs, "startup_ms"), Whole(pairs, "wall_ms")) << run.LastLine();
}

TEST(RunStatistics, WithoutStatsNothingIsPrinted)
{
    HandsetResult run = RunHandset({DEMO3D_MODULE, "--seed", "1", "--frames", "18"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Frames between snapshots are rendered but not read back; what is read back is the same.
TEST(FramePath, ASnapshotIsTheSameWhetherOrNotTheFramesBeforeItWereReadBack)
{
    TempFolder everyFrame;
    TempFolder fewFrames;
    for (const TempFolder* folder : {&everyFrame, &fewFrames}) {
        std::string every = folder == &everyFrame ? "1" : "45";
        HandsetResult run =
            RunDemo({"--seed", "4", "--frames", "90", "--size", "96x128", "--shots", folder->Path(), "--every", every});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_TRUE(std::filesystem::exists(everyFrame.File("frame-000001.png")));
    EXPECT_FALSE(std::filesystem::exists(fewFrames.File("frame-000001.png")));
    for (const char* name : {"frame-000045.png", "frame-000090.png"}) {
        std::string read = ReadWholeFile(fewFrames.File(name));
        ASSERT_FALSE(read.empty()) << name;
        EXPECT_EQ(read, ReadWholeFile(everyFrame.File(name))) << name;
    }
}

TEST(FramePath, ASnapshotThatCannotBeWrittenFailsTheRunOnceAndStopsTheSnapshots)
{
    TempFolder shots;
    // A folder where the first snapshot's file should go.
    std::filesystem::create_directories(shots.File("frame-000009.png"));
    HandsetResult run = RunDemo({"--frames", "36", "--every", "9", "--shots", shots.Path()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    size_t messages = 0;
    for (const std::string& line : run.ErrLines()) {
        messages += Contains(line, "handset: cannot write snapshot " + shots.File("frame-000009.png")) ? 1 : 0;
    }
    EXPECT_EQ(messages, 1u) << run.err;
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(shots.File("frame-000018.png")));
    EXPECT_EQ(run.Stat("frames"), 36u) << run.LastLine();
}

}  // namespace
