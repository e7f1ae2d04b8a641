// The applet in the real handset on Mesa when it runs long or memory runs out: a whole
// playlist cycle under --strict, every platform allocation of a start made to fail, and
// a few of the flag's second visit. Nothing may crash, leak or trip a sanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "CommandLine.h"
#include "HandsetRun.h"
#include "PlaylistClock.h"

namespace {

using namespace handset_test;

const uint64_t kCycleFrames = PlaylistClock::CycleFrames(HandsetOptions::kDefaultFrameMs);

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Transcript(const HandsetResult& run)
{
    return "exit " + std::to_string(run.exitCode) + ", signal " + std::to_string(run.signal) + "\nstdout:\n" + run.out +
           "stderr:\n" + run.err.substr(0, 4000);
}

void ExpectCleanEnd(const HandsetResult& run, const std::string& what)
{
    EXPECT_EQ(run.Stat("live_blocks"), 0u) << what << "\n" << Transcript(run);
    EXPECT_EQ(run.Stat("live_objects"), 0u) << what << "\n" << Transcript(run);
    EXPECT_FALSE(Contains(run.err, "live ")) << what << "\n" << Transcript(run);
    EXPECT_FALSE(Contains(run.err, "Sanitizer") || Contains(run.err, "runtime error")) << what << "\n" << Transcript(run);
}

// The default run: one whole playlist cycle. As it ends, the flag is back with its
// image and its grid of 163 blocks (with the applet record, 165 platform blocks).
TEST(HandsetCycleTest, AWholePlaylistCycleEndsCleanUnderStrict)
{
    ASSERT_EQ(kCycleFrames, 9585u);
    HandsetResult run = RunDemo({"--seed", "11", "--cycle-report"});
    ASSERT_EQ(run.exitCode, 0) << Transcript(run);
    EXPECT_TRUE(Contains(run.out, "cycle=1 frames=9585 live_blocks=165 live_bytes=199697 peak_bytes=199697 live_objects=6 rss_kb=")) << run.out;
    EXPECT_EQ(run.Stat("frames"), kCycleFrames);
    EXPECT_EQ(run.Stat("virtual_ms"), kCycleFrames * HandsetOptions::kDefaultFrameMs);
    ExpectCleanEnd(run, "one cycle");
}

// --- failing platform allocations ---

constexpr int kSweepShares = 4;
constexpr int kStartFrames = 27;  // every platform block of a start is made before frame 9

// Where the handset says the asked-for failure never came, the number of allocations the
// run made; -1 when the failure came.
long long AllocationsWhenNeverFailed(const HandsetResult& run)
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
        HandsetResult run = RunDemo({"--frames", std::to_string(kStartFrames), "--fail-alloc", std::to_string(n)});
        made = AllocationsWhenNeverFailed(run);
        if (n == 1) {
            // The applet record: without it there is no applet.
            EXPECT_EQ(run.exitCode, 1) << Transcript(run);
            EXPECT_NE(run.err.find("the applet could not be created: the handset failed platform allocation number 1"),
                      std::string::npos)
                << Transcript(run);
        } else {
            EXPECT_EQ(run.exitCode, 0) << what << "\n" << Transcript(run);
            EXPECT_EQ(run.Stat("frames"), static_cast<uint64_t>(kStartFrames)) << what;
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

INSTANTIATE_TEST_SUITE_P(Shares, HandsetFailingAllocationTest, ::testing::Range(0, kSweepShares),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "share_" + std::to_string(info.param + 1) + "_of_" + std::to_string(kSweepShares);
                         });

// The second visit of the flag, at the end of a cycle, loads the image and builds the
// grid again: its first block (the pixels), the grid's column array, a point.
class HandsetSecondFlagVisitTest : public ::testing::TestWithParam<int> {};

TEST_P(HandsetSecondFlagVisitTest, AFailingBlockOfTheSecondVisitLeavesNothing)
{
    static const long long atStart =
        AllocationsWhenNeverFailed(RunDemo({"--frames", std::to_string(kStartFrames), "--fail-alloc", "1000000"}));
    ASSERT_GT(atStart, 0);
    const std::string n = std::to_string(atStart + GetParam());
    HandsetResult run = RunDemo({"--frames", std::to_string(kCycleFrames + 18), "--fail-alloc", n});
    EXPECT_EQ(run.exitCode, 0) << Transcript(run);
    EXPECT_EQ(AllocationsWhenNeverFailed(run), -1) << "allocation " << n << " is not in the second visit";
    ExpectCleanEnd(run, "--fail-alloc " + n);
}

INSTANTIATE_TEST_SUITE_P(Blocks, HandsetSecondFlagVisitTest, ::testing::Values(1, 2, 90),
                         [](const ::testing::TestParamInfo<int>& info) { return "block_" + std::to_string(info.param); });

}  // namespace
