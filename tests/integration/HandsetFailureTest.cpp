// The applet in the real handset on Mesa when things go wrong or run long: a whole
// playlist cycle under --strict, every platform service refused in turn, and every
// platform allocation of a start made to fail. Nothing may crash, leak or trip a
// sanitizer, and a refused start must say why nothing is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "HandsetRun.h"
#include "PlaylistClock.h"

namespace {

const uint64_t kCycleFrames = PlaylistClock::CycleFrames(HandsetOptions::kDefaultFrameMs);

void ExpectCleanEnd(const HandsetRun& run, const std::string& what)
{
    EXPECT_EQ(run.Stat("live_blocks"), 0) << what << "\n" << Transcript(run);
    EXPECT_EQ(run.Stat("live_objects"), 0) << what << "\n" << Transcript(run);
    EXPECT_FALSE(run.LeftoversReported()) << what << "\n" << Transcript(run);
    EXPECT_FALSE(run.SanitizerReport()) << what << "\n" << Transcript(run);
}

TEST(HandsetCycleTest, AWholePlaylistCycleEndsCleanUnderStrict)
{
    ASSERT_EQ(kCycleFrames, 9585u);
    HandsetRun run = RunHandset({"--seed", "11", "--frames", std::to_string(kCycleFrames), "--strict", "--stats"});
    ASSERT_EQ(run.exitCode, 0) << Transcript(run);
    EXPECT_EQ(run.Stat("frames"), static_cast<long long>(kCycleFrames));
    EXPECT_EQ(run.Stat("virtual_ms"), static_cast<long long>(kCycleFrames * HandsetOptions::kDefaultFrameMs));
    ExpectCleanEnd(run, "one cycle");
}

struct Refused {
    const char* option;
    const char* why;
};

class HandsetRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(HandsetRefusalTest, TheStartFailsSaysWhyAndLeavesNothing)
{
    HandsetRun run = RunHandset({"--seed", "3", "--refuse", GetParam().option, "--strict", "--stats"});
    EXPECT_EQ(run.exitCode, 1) << Transcript(run);
    EXPECT_NE(run.err.find(std::string("handset: the applet did not start: ") + GetParam().why + "\n"),
              std::string::npos)
        << Transcript(run);
    EXPECT_EQ(run.Stat("frames"), 0) << Transcript(run);
    ExpectCleanEnd(run, GetParam().option);
}

const Refused kRefusals[] = {
    {"gl", "the handset refused the GL interface"},
    {"egl", "the handset refused the EGL interface"},
    {"file-manager", "the handset refused the file manager"},
    {"bitmap", "the handset refused the device bitmap"},
    {"bitmap-info", "the handset refused the device bitmap's information"},
    {"native-window", "the handset refused the native window"},
    {"egl-display", "the handset refused the EGL display"},
    {"egl-initialize", "the handset refused to initialise EGL"},
    {"egl-configs", "the handset offered no EGL configuration"},
    {"egl-window-surface", "the handset refused the EGL window surface"},
    {"egl-context", "the handset refused the EGL context"},
    {"egl-make-current", "the handset refused to make the EGL context current"},
};

INSTANTIATE_TEST_SUITE_P(EveryService, HandsetRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refused>& info) {
                             std::string name = info.param.option;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

// --- failing platform allocations ---

constexpr int kSweepShares = 4;
constexpr int kStartFrames = 27;  // every platform block of a start is made before frame 9

// Where the handset says the asked-for failure never came, the number of allocations the
// run made; -1 when the failure came.
long long AllocationsWhenNeverFailed(const HandsetRun& run)
{
    const std::string said = "never came: the run made ";
    size_t at = run.err.find(said);
    return at == std::string::npos ? -1 : std::strtoll(run.err.c_str() + at + said.size(), nullptr, 10);
}

// Every N from 1 until the run no longer reaches an N-th allocation, shared out among
// the instances so that they can run side by side.
class HandsetFailingAllocationTest : public ::testing::TestWithParam<int> {};

TEST_P(HandsetFailingAllocationTest, EveryPlatformAllocationOfAStartMayFail)
{
    long long made = -1;
    for (int n = 1 + GetParam(); n < 2000; n += kSweepShares) {
        const std::string what = "--fail-alloc " + std::to_string(n);
        HandsetRun run = RunHandset(
            {"--seed", "5", "--frames", std::to_string(kStartFrames), "--strict", "--stats", "--fail-alloc", std::to_string(n)});
        made = AllocationsWhenNeverFailed(run);
        if (n == 1) {
            // The applet record: without it there is no applet.
            EXPECT_EQ(run.exitCode, 1) << Transcript(run);
            EXPECT_NE(run.err.find("the applet could not be created: the handset failed platform allocation number 1"),
                      std::string::npos)
                << Transcript(run);
        } else {
            EXPECT_EQ(run.exitCode, 0) << what << "\n" << Transcript(run);
            EXPECT_EQ(run.Stat("frames"), kStartFrames) << what;
        }
        ExpectCleanEnd(run, what);
        if (made >= 0) {
            EXPECT_LT(made, n);
            break;
        }
    }
    // The record, the flag's pixels and its grid of 163 blocks at the least.
    EXPECT_GE(made, 165) << "the sweep never ran past the start's allocations";
}

INSTANTIATE_TEST_SUITE_P(Shares, HandsetFailingAllocationTest, ::testing::Range(0, kSweepShares));

// The second visit of the flag, at the end of a cycle, loads the image and builds the
// grid again: its first block (the pixels), the grid's column array, a point.
class HandsetSecondFlagVisitTest : public ::testing::TestWithParam<int> {};

TEST_P(HandsetSecondFlagVisitTest, AFailingBlockOfTheSecondVisitLeavesNothing)
{
    static const long long atStart = AllocationsWhenNeverFailed(
        RunHandset({"--seed", "5", "--frames", std::to_string(kStartFrames), "--fail-alloc", "1000000"}));
    ASSERT_GT(atStart, 0);
    const std::string n = std::to_string(atStart + GetParam());
    HandsetRun run =
        RunHandset({"--seed", "5", "--frames", std::to_string(kCycleFrames + 18), "--strict", "--stats", "--fail-alloc", n});
    EXPECT_EQ(run.exitCode, 0) << Transcript(run);
    EXPECT_EQ(AllocationsWhenNeverFailed(run), -1) << "allocation " << n << " is not in the second visit";
    ExpectCleanEnd(run, "--fail-alloc " + n);
}

INSTANTIATE_TEST_SUITE_P(Blocks, HandsetSecondFlagVisitTest, ::testing::Values(1, 2, 90));

}  // namespace
