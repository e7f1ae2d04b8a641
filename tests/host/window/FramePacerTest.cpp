// Holding frames to their slots, with times made up rather than measured.
#include <gtest/gtest.h>

#include <vector>

#include "FramePacer.h"

namespace {

using std::chrono::microseconds;
using Clock = FramePacer::Clock;

struct PaceCase {
    const char* name;
    uint32_t fps;
    std::vector<int64_t> readyUs;  // when each frame is ready, from the first
    std::vector<int64_t> waitUs;   // how long each one waits
};

class FramePacerTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacerTest, WaitsForEachFramesSlot)
{
    const PaceCase& c = GetParam();
    FramePacer pacer(c.fps);
    Clock::time_point start = Clock::now();
    ASSERT_EQ(c.readyUs.size(), c.waitUs.size());
    for (size_t i = 0; i < c.readyUs.size(); ++i) {
        Clock::duration wait = pacer.Hold(start + microseconds(c.readyUs[i]));
        EXPECT_EQ(std::chrono::duration_cast<microseconds>(wait).count(), c.waitUs[i]) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, FramePacerTest,
    ::testing::Values(
        // Frames that come at once (a batch) are spread over their slots.
        PaceCase{"BurstIsSpread", 50, {0, 0, 0, 0}, {0, 20000, 40000, 60000}},
        // Frames slower than the rate never wait.
        PaceCase{"SlowFramesNeverWait", 100, {0, 15000, 30000}, {0, 0, 0}},
        // A frame a little late keeps the schedule: the next one waits less.
        PaceCase{"SlightlyLateKeepsTheSchedule", 100, {0, 15000, 16000}, {0, 0, 4000}},
        // A frame more than a slot late (after a pause) starts the schedule afresh.
        PaceCase{"LongPauseStartsAfresh", 100, {0, 500000, 500000}, {0, 0, 10000}},
        PaceCase{"OneFramePerSecond", 1, {0, 250000}, {0, 750000}}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

TEST(FramePacer, PeriodIsOneSlot)
{
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(FramePacer(60).Period()).count(), 16666);
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(FramePacer(1000).Period()).count(), 1000);
}

}  // namespace
