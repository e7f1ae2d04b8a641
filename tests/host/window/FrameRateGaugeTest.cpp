// The title's frame rate: whole, steady while the rate is, and following a real change.
#include <gtest/gtest.h>

#include <vector>

#include "FrameRateGauge.h"

namespace {

TEST(FrameRateGauge, ASteadyRateReadsTheSameThoughEachMeasureWavers)
{
    FrameRateGauge gauge;
    EXPECT_FALSE(gauge.Known());
    EXPECT_TRUE(gauge.Measure(30, 0.5));
    EXPECT_EQ(gauge.Shown(), 60u);
    // A rate on a rounding boundary, each measure on another side of it (59.4 and 60.6
    // frames a second, then 59.6 and 60.4): a rounded figure alone would flicker.
    for (double seconds : {30 / 59.4, 30 / 60.6, 30 / 59.4, 30 / 60.6, 30 / 59.6, 30 / 60.4, 30 / 59.6}) {
        EXPECT_FALSE(gauge.Measure(30, seconds)) << 30 / seconds;
        EXPECT_EQ(gauge.Shown(), 60u);
    }
}

TEST(FrameRateGauge, FollowsARealChangeWithinAFewMeasures)
{
    FrameRateGauge gauge;
    gauge.Measure(30, 0.5);
    std::vector<uint32_t> shown;
    for (int i = 0; i < 8; ++i) {
        gauge.Measure(15, 0.5);
        shown.push_back(gauge.Shown());
    }
    EXPECT_EQ(shown.back(), 30u);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_LE(shown[i], shown[i - 1]) << "the rate went back up on its way down";
    }
}

TEST(FrameRateGauge, ForgetsItsRateAfterAPause)
{
    FrameRateGauge gauge;
    gauge.Measure(30, 0.5);
    gauge.Forget();
    EXPECT_FALSE(gauge.Known());
    EXPECT_TRUE(gauge.Measure(12, 0.5));
    EXPECT_EQ(gauge.Shown(), 24u);
    EXPECT_FALSE(gauge.Measure(12, 0.0)) << "a measure over no time says nothing";
}

}  // namespace
