// The applet's 32-bit uptime wraps after about 49.7 days. A handset run whose virtual
// uptime starts 40 s before the wrap (it wraps at frame 2500, while the second scene
// rests with a deadline set before the wrap) shows exactly the frames of a run from 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandsetRun.h"
#include "PngSnapshots.h"

namespace {

using namespace handset_test;

constexpr uint64_t kFrames = 2700;  // past the second scene's flight out, at frame 2664
constexpr uint64_t kEvery = 100;

HandsetResult RunFrom(const std::string& uptimeStart, const TempFolder& shots)
{
    return RunHandset({DEMO3D_MODULE, "--seed", "3", "--strict", "--frames", std::to_string(kFrames), "--shots",
                       shots.Path(), "--every", std::to_string(kEvery), "--uptime-start", uptimeStart});
}

TEST(UptimeWrapRun, ARunAcrossTheWrapShowsTheFramesOfARunFromZero)
{
    TempFolder fromZero;
    TempFolder acrossTheWrap;
    HandsetResult normal = RunFrom("0", fromZero);
    ASSERT_EQ(normal.exitCode, 0) << normal.err;
    HandsetResult wrapped = RunFrom(std::to_string(4294967296ull - 40000), acrossTheWrap);
    ASSERT_EQ(wrapped.exitCode, 0) << wrapped.err;
    for (uint64_t frame = kEvery; frame <= kFrames; frame += kEvery) {
        const std::string name = PngSnapshots::FileName(frame);
        const std::string expected = ReadWholeFile(fromZero.File(name));
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_TRUE(ReadWholeFile(acrossTheWrap.File(name)) == expected) << name << " differs across the wrap";
    }
}

TEST(UptimeWrapRun, TheStartMustFitThirtyTwoBits)
{
    HandsetResult run = RunHandset({DEMO3D_MODULE, "--uptime-start", "4294967296"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("--uptime-start"), std::string::npos) << run.err;
}

}  // namespace
