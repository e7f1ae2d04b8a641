// The flag scene in the real handset on Mesa: where the flag's points land on screen and
// what colours they show, and a run without the texture file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "HandsetRun.h"

namespace {

using namespace handset_test;

constexpr int kColumns = 18;
constexpr int kRows = 8;
constexpr double kCell = 8.0;
constexpr uint32_t kWidth = 240;
constexpr uint32_t kHeight = 320;

// 256 sin(20c degrees) for the columns' starting phases.
constexpr int kColumnSine[kColumns] = {0, 87,  164,  221,  252,  252,  221,  164,  87,
                                       0, -87, -164, -221, -252, -252, -221, -164, -87};

struct Point {
    double x;
    double y;
    double z;
};

// The depth of column c when it has been drawn `frames` times: the wave moves one column
// on the third frame and every second frame after.
double ColumnDepth(int c, int frames)
{
    int shifts = frames >= 3 ? (frames - 1) / 2 : 0;
    return kColumnSine[(c + shifts) % kColumns] * 2048 / 65536.0;
}

Point GridPoint(int c, int r, int frames) { return {c * kCell, r * kCell, ColumnDepth(c, frames)}; }

Point Mix(const Point& a, const Point& b, double f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// The point of the flag at fraction `along` of its length from the hoist and `up` of its
// height from the bottom edge, on the two triangles of its grid cell, as GL draws them.
Point FlagPoint(double along, double up, int frames)
{
    double u = along * (kColumns - 1);
    double v = up * (kRows - 1);
    int c = std::min(static_cast<int>(u), kColumns - 2);
    int r = std::min(static_cast<int>(v), kRows - 2);
    double fu = u - c;
    double fv = v - r;
    Point p0 = GridPoint(c, r, frames), p1 = GridPoint(c + 1, r, frames);
    Point p2 = GridPoint(c + 1, r + 1, frames), p3 = GridPoint(c, r + 1, frames);
    if (fu >= fv) {  // the fan's first triangle: corners 0, 1, 2
        Point a = Mix(p0, p1, fu);
        Point d = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        return {a.x + d.x * fv, a.y + d.y * fv, a.z + d.z * fv};
    }
    Point a = Mix(p0, p3, fv);  // its second: corners 0, 2, 3
    Point d = {p2.x - p3.x, p2.y - p3.y, p2.z - p3.z};
    return {a.x + d.x * fu, a.y + d.y * fu, a.z + d.z * fu};
}

struct ScreenPoint {
    int x;
    int y;  // rows top-down, as the snapshot stores them
};

// The scene's placement (translate, tilt about x, turn about y), the demo's frustum of
// half-size 5.0 at 10.0 and the full-bitmap viewport.
ScreenPoint Project(const Point& p)
{
    const double pi = std::acos(-1.0);
    const double turn = 10.0 * pi / 180.0;
    const double tilt = -20.0 * pi / 180.0;
    double x1 = p.x * std::cos(turn) + p.z * std::sin(turn);
    double z1 = -p.x * std::sin(turn) + p.z * std::cos(turn);
    double y2 = p.y * std::cos(tilt) - z1 * std::sin(tilt);
    double z2 = p.y * std::sin(tilt) + z1 * std::cos(tilt);
    double ex = x1 - 72.0, ey = y2 + 8.0, ez = z2 - 200.0;
    double ndcX = 2.0 * ex / -ez;
    double ndcY = 2.0 * ey / -ez;
    return {static_cast<int>(std::floor((ndcX + 1.0) * kWidth / 2)),
            static_cast<int>(std::floor(kHeight - (ndcY + 1.0) * kHeight / 2))};
}

// The texture's colours as an RGB565 bitmap gives them back.
constexpr Rgb kRed{178, 34, 52};
constexpr Rgb kWhite{255, 255, 255};
constexpr int kTolerance = 12;

double StripeCentre(int fromTop) { return 1.0 - (fromTop + 0.5) / 13.0; }

struct Probe {
    const char* what;
    double along;
    double up;
    Rgb colour;
};

// The same run with the module in a folder without the texture: the flag is not drawn,
// and what is left is the block game in front of it (the flag draws no random numbers,
// so the game plays the same with or without it). A pixel that is not the clear colour
// there is covered by the game and says nothing about the flag.
RgbImage WithoutTheFlag(int frame)
{
    TempFolder applet;
    std::string module = applet.File("demo3d.so");
    std::filesystem::copy_file(DEMO3D_MODULE, module);
    HandsetResult run = RunHandset({module, "--seed", "1", "--clock", "virtual", "--strict", "--stats", "--frames",
                                    std::to_string(frame), "--shots", applet.File("shots"), "--every", std::to_string(frame)});
    RgbImage image;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    EXPECT_TRUE(ReadPng(applet.File(std::string("shots/") + name), &image));
    return image;
}

bool Covered(const RgbImage& withoutFlag, const ScreenPoint& s)
{
    return !withoutFlag.At(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y)).Near(kClearGrey, kRgb565Tolerance);
}

// Mean colour of the flag's region [along0, along1] x [up0, up1], sampled on its surface
// where the block game does not cover it.
void MeanColour(const RgbImage& image, const RgbImage& withoutFlag, double along0, double along1, double up0,
                double up1, int frames, double* red, double* blue)
{
    double sumRed = 0, sumBlue = 0;
    int count = 0;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            ScreenPoint s = Project(FlagPoint(along0 + (along1 - along0) * i / 10, up0 + (up1 - up0) * j / 10, frames));
            if (Covered(withoutFlag, s)) {
                continue;
            }
            Rgb colour = image.At(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
            sumRed += colour.red;
            sumBlue += colour.blue;
            ++count;
        }
    }
    ASSERT_GT(count, 60) << "most of the region is in view";
    *red = sumRed / count;
    *blue = sumBlue / count;
}

TEST(FlagScene, TheFlagStandsUprightInRedWhiteAndBlue)
{
    TempFolder shots;
    const int frame = 30;
    HandsetResult run =
        RunDemo({"--frames", std::to_string(frame), "--shots", shots.Path(), "--every", std::to_string(frame)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Stat("live_blocks"), 0u) << run.LastLine();
    EXPECT_EQ(run.Stat("live_objects"), 0u) << run.LastLine();
    RgbImage image;
    ASSERT_TRUE(ReadPng(shots.File("frame-000030.png"), &image));
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    RgbImage withoutFlag = WithoutTheFlag(frame);
    ASSERT_EQ(withoutFlag.width, kWidth);

    // Stripe centres right of the canton, and one below it: red top and bottom, white
    // between, the canton reaching down over seven stripes only.
    const std::vector<Probe> probes = {
        {"top stripe", 0.7, StripeCentre(0), kRed},
        {"second stripe", 0.7, StripeCentre(1), kWhite},
        {"seventh stripe", 0.8, StripeCentre(6), kRed},
        {"eighth stripe below the canton", 0.2, StripeCentre(7), kWhite},
        {"bottom stripe at the hoist", 0.1, StripeCentre(12), kRed},
        {"bottom stripe", 0.5, StripeCentre(12), kRed},
        {"bottom stripe at the fly", 0.9, StripeCentre(12), kRed},
        {"twelfth stripe", 0.6, StripeCentre(11), kWhite},
    };
    int checked = 0;
    for (const Probe& probe : probes) {
        ScreenPoint s = Project(FlagPoint(probe.along, probe.up, frame));
        ASSERT_LT(static_cast<uint32_t>(s.x), kWidth) << probe.what;
        ASSERT_LT(static_cast<uint32_t>(s.y), kHeight) << probe.what;
        if (Covered(withoutFlag, s)) {
            continue;
        }
        ++checked;
        Rgb seen = image.At(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
        EXPECT_TRUE(seen.Near(probe.colour, kTolerance))
            << probe.what << " at (" << s.x << ", " << s.y << "): " << seen << ", expected " << probe.colour;
    }
    EXPECT_GE(checked, 5) << "too few stripe probes in view";

    // The canton, blue with white stars, at the top by the hoist; the same place at the
    // bottom holds red and white stripes only.
    double red = 0, blue = 0;
    MeanColour(image, withoutFlag, 0.03, 0.37, 0.5, 0.97, frame, &red, &blue);
    EXPECT_GT(blue, red + 25) << "canton: mean red " << red << ", blue " << blue;
    MeanColour(image, withoutFlag, 0.03, 0.37, 0.03, 0.5, frame, &red, &blue);
    EXPECT_GT(red, blue + 25) << "below the canton: mean red " << red << ", blue " << blue;

    // Outside the flag, above and below it, the clear colour.
    for (double up : {-0.3, 1.3}) {
        ScreenPoint s = Project(FlagPoint(0.5, up, frame));
        if (Covered(withoutFlag, s)) {
            continue;
        }
        Rgb seen = image.At(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
        EXPECT_TRUE(seen.Near(kClearGrey, kRgb565Tolerance)) << "off the flag at " << up << ": " << seen;
    }
}

TEST(FlagScene, TheFlagIsReleasedAndBuiltAgainAcrossTheFlightWithoutLeaks)
{
    // The first flight out falls due at 10 s and switches scenes about 870 frames later.
    HandsetResult run = RunDemo({"--frames", "2000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(run.Stat("frames"), 2000u);
    EXPECT_EQ(run.Stat("live_blocks"), 0u) << run.LastLine();
    EXPECT_EQ(run.Stat("live_objects"), 0u) << run.LastLine();
}

// Pixels of exactly the texture's red or white, which no lit colour of the block game is.
size_t FlagColouredPixels(const RgbImage& image)
{
    size_t count = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            Rgb seen = image.At(x, y);
            count += seen.Near(kRed, 2) || seen.Near(kWhite, 2) ? 1 : 0;
        }
    }
    return count;
}

TEST(FlagScene, WithoutTheTextureFileTheAppletKeepsRunningAndLeaksNothing)
{
    TempFolder applet;
    std::string module = applet.File("demo3d.so");
    std::filesystem::copy_file(DEMO3D_MODULE, module);
    ASSERT_FALSE(std::filesystem::exists(applet.File("american_flag.tga")));
    const int frame = 90;
    HandsetResult run = RunHandset({module, "--seed", "1", "--clock", "virtual", "--strict", "--stats", "--frames",
                                    std::to_string(frame), "--shots", applet.File("shots"), "--every", std::to_string(frame)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(run.Stat("frames"), static_cast<uint64_t>(frame));
    EXPECT_EQ(run.Stat("live_blocks"), 0u) << run.LastLine();
    EXPECT_EQ(run.Stat("live_objects"), 0u) << run.LastLine();

    // Frames went on being presented, and nowhere on screen is there a pixel of the
    // flag's red or white: the flag was not drawn (the block game's lit colours are
    // never those exact texture colours).
    RgbImage image;
    ASSERT_TRUE(ReadPng(applet.File("shots/frame-000090.png"), &image));
    ASSERT_EQ(image.width, kWidth);
    EXPECT_EQ(FlagColouredPixels(image), 0u);
    // The same run with the texture shows plenty of them.
    TempFolder shots;
    HandsetResult withFlag = RunDemo({"--frames", std::to_string(frame), "--shots", shots.Path(), "--every",
                                      std::to_string(frame)});
    ASSERT_EQ(withFlag.exitCode, 0) << withFlag.err;
    RgbImage reference;
    ASSERT_TRUE(ReadPng(shots.File("frame-000090.png"), &reference));
    EXPECT_GT(FlagColouredPixels(reference), 1000u);
}

}  // namespace
