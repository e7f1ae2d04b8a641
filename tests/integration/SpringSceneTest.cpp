// The spring scene on the real handset and Mesa: its three strands show in a snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HandsetRun.h"

namespace {

using handset_test::kRgb565Tolerance;
using handset_test::ReadPng;
using handset_test::Rgb;
using handset_test::RgbImage;
using handset_test::RunDemo;
using handset_test::TempFolder;

// The strands and head cubes are drawn unlit in pure red, blue and green, which no other
// scene's shaded or textured surfaces produce; the bitmap may hold 5 or 6 bits a channel.
struct Strands {
    static constexpr long kEnough = 30;  // pixels of each colour
    long red = 0;
    long blue = 0;
    long green = 0;

    bool AllThree() const { return red >= kEnough && blue >= kEnough && green >= kEnough; }
};

Strands CountStrands(const RgbImage& image)
{
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    Strands strands;
    for (const auto& entry : image.Histogram()) {
        const long count = static_cast<long>(entry.second);
        strands.red += entry.first.Near(red, kRgb565Tolerance) ? count : 0;
        strands.blue += entry.first.Near(blue, kRgb565Tolerance) ? count : 0;
        strands.green += entry.first.Near(green, kRgb565Tolerance) ? count : 0;
    }
    return strands;
}

// Presses star `presses` times, one batch of frames apart, then lets the scene that is
// current run for 72 more frames and snapshots the last frame.
struct Visit {
    int exitCode = -1;
    std::string output;
    std::string shot;
    bool read = false;
    bool clean = false;
    Strands strands;
};

Visit VisitAfterStars(int presses, const TempFolder& shots)
{
    std::string keys;
    for (int i = 1; i <= presses; ++i) {
        keys += (keys.empty() ? "" : ",") + std::to_string(9 * i) + ":star";
    }
    const int frames = 9 * (presses + 1) + 72;
    std::vector<std::string> args = {"--seed", "7", "--frames", std::to_string(frames), "--every",
                                     std::to_string(frames), "--shots", shots.Path()};
    if (!keys.empty()) {
        args.insert(args.end(), {"--keys", keys});
    }
    handset_test::HandsetResult run = RunDemo(args);
    Visit visit;
    visit.exitCode = run.exitCode;
    visit.output = run.out + run.err;
    visit.clean = run.Stat("live_blocks") == 0 && run.Stat("live_objects") == 0;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frames);
    visit.shot = shots.File(name);
    RgbImage image;
    visit.read = ReadPng(visit.shot, &image);
    if (visit.read) {
        visit.strands = CountStrands(image);
    }
    return visit;
}

TEST(SpringSceneOnMesa, ASnapshotOfTheSpringSceneShowsRedBlueAndGreenStrands)
{
    TempFolder shots;
    ASSERT_FALSE(shots.Path().empty());
    // The spring scene closes the playlist; whatever scenes come before it, one of the
    // first eight visits reaches it.
    int reachedAfter = -1;
    for (int presses = 0; presses < 8 && reachedAfter < 0; ++presses) {
        Visit visit = VisitAfterStars(presses, shots);
        ASSERT_EQ(visit.exitCode, 0) << "presses " << presses << ":\n" << visit.output;
        ASSERT_TRUE(visit.read) << visit.shot;
        // Every run shuts down cleanly, whatever scene it ends in.
        EXPECT_TRUE(visit.clean) << visit.output;
        if (visit.strands.AllThree()) {
            reachedAfter = presses;
            std::printf("spring scene after %d star presses: red %ld, blue %ld, green %ld pixels\n", presses,
                        visit.strands.red, visit.strands.blue, visit.strands.green);
        }
    }
    EXPECT_GE(reachedAfter, 0) << "no snapshot shows the three strands";
}

}  // namespace
