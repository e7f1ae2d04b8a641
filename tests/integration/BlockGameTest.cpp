// The block game in the real handset on Mesa: what the snapshots show of its frame and of
// the cells that a scripted run of keys puts on the board.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HandsetRun.h"

namespace {

using namespace handset_test;

std::string Shot(const std::string& folder, int frame)
{
    char name[40];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return folder + name;
}

// Where a point of the game's own frame lands on the 240 x 320 screen: the game loads
// the identity, moves by (-30, -54, -150) and tilts 15 degrees about x; the projection
// is the square frustum of half size 5 at distance 10.
struct Point {
    int x, y;
};
Point Project(double x, double y, double z)
{
    const double tilt = 15.0 * M_PI / 180.0;
    const double ey = y * std::cos(tilt) - z * std::sin(tilt) - 54.0;
    const double ez = y * std::sin(tilt) + z * std::cos(tilt) - 150.0;
    const double ex = x - 30.0;
    const double nx = 2.0 * ex / -ez;
    const double ny = 2.0 * ey / -ez;
    return {static_cast<int>((nx + 1.0) / 2.0 * 240.0), static_cast<int>((1.0 - ny) / 2.0 * 320.0)};
}

// A point on the front face of board cell (column, row), in its upper part: seen from
// above, the top face of the cell below reaches over the lower part of this cell's place
// on the screen, so sampling there would mistake an empty cell for a filled one.
Point CellFront(int column, int row) { return Project(6.0 * column, 6.0 * row + 1.8, 9.0); }

bool IsPaleYellow(Rgb p)
{
    const int r = p.red;
    const int g = p.green;
    const int b = p.blue;
    return r > 150 && std::abs(r - g) <= 12 && b > r * 35 / 100 && b < r * 65 / 100;
}

// The lit grey of a locked cell: neither the dark background nor a piece's colour.
bool IsCellGrey(Rgb p)
{
    const int r = p.red;
    const int g = p.green;
    const int b = p.blue;
    return r >= 50 && r <= 170 && std::abs(r - g) <= 10 && std::abs(g - b) <= 10;
}

std::string Repeat(const std::string& step, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += (out.empty() ? "" : ",") + step;
    }
    return out;
}

class BlockGameTest : public ::testing::Test {
protected:
    // Once the first batch has been presented: the first piece to the left wall and down
    // until it locks (18 steps lock any piece spawned at the top of an empty board), the
    // next to the right wall and down likewise.
    void RunScript()
    {
        ASSERT_FALSE(folder.Path().empty());
        const std::string keys = Repeat("9:left", 5) + "," + Repeat("9:down", 18) + "," + Repeat("9:right", 5) +
                                 "," + Repeat("9:down", 18);
        HandsetResult run = RunHandset({DEMO3D_MODULE, "--seed", "7", "--frames", "18", "--every", "9", "--shots",
                                        folder.Path(), "--keys", keys, "--strict"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(ReadPng(Shot(folder.Path(), 9), &before));
        ASSERT_TRUE(ReadPng(Shot(folder.Path(), 18), &after));
        ASSERT_EQ(before.width, 240u);
        ASSERT_EQ(before.height, 320u);
    }

    TempFolder folder;
    RgbImage before;
    RgbImage after;
};

TEST_F(BlockGameTest, TheFrameIsPaleYellowAndTheBoardStartsEmpty)
{
    ASSERT_NO_FATAL_FAILURE(RunScript());
    // The floor's front face lies one row below row 0; the walls stand at x = -6 and
    // x = 60 from y = -3 to 69.
    for (int column = -1; column <= 10; ++column) {
        const Point p = Project(6.0 * column, -6.0, 9.0);
        EXPECT_TRUE(IsPaleYellow(before.At(p.x, p.y))) << "floor at column " << column << ": "
                                                       << before.At(p.x, p.y);
    }
    for (int y = 0; y <= 66; y += 6) {
        for (double x : {-6.0, 60.0}) {
            const Point p = Project(x, y, 9.0);
            EXPECT_TRUE(IsPaleYellow(before.At(p.x, p.y))) << "wall at x " << x << ", y " << y << ": "
                                                           << before.At(p.x, p.y);
        }
    }
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 10; ++column) {
            const Point p = CellFront(column, row);
            EXPECT_FALSE(IsCellGrey(before.At(p.x, p.y))) << column << ", " << row;
        }
    }
}

TEST_F(BlockGameTest, ScriptedKeysLockTwoPiecesAgainstTheWalls)
{
    ASSERT_NO_FATAL_FAILURE(RunScript());
    // Whatever the two pieces were, each spans at most three columns and four rows and
    // rests on the floor against its wall; nothing lies between them or above them.
    int left = 0;
    int right = 0;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 10; ++column) {
            const Point p = CellFront(column, row);
            if (!IsCellGrey(after.At(p.x, p.y))) {
                continue;
            }
            if (row <= 3 && column <= 2) {
                ++left;
            } else if (row <= 3 && column >= 7) {
                ++right;
            } else {
                ADD_FAILURE() << "a locked cell at " << column << ", " << row;
            }
        }
    }
    EXPECT_EQ(left, 4);
    EXPECT_EQ(right, 4);
    // Both touch the floor at their wall side: some cell in row 0 and some in column 0 / 9.
    auto grey = [&](int column, int row) {
        const Point p = CellFront(column, row);
        return IsCellGrey(after.At(p.x, p.y));
    };
    EXPECT_TRUE(grey(0, 0) || grey(1, 0) || grey(2, 0));
    EXPECT_TRUE(grey(0, 0) || grey(0, 1) || grey(0, 2) || grey(0, 3));
    EXPECT_TRUE(grey(7, 0) || grey(8, 0) || grey(9, 0));
    EXPECT_TRUE(grey(9, 0) || grey(9, 1) || grey(9, 2) || grey(9, 3));
}

}  // namespace
