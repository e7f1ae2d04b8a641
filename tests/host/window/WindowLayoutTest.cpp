// Where the picture sits in a window of any size: the largest whole scale that fits,
// centred, and the window's points back to the picture's pixels.
#include <gtest/gtest.h>

#include "WindowLayout.h"

namespace {

struct LayoutCase {
    const char* name;
    AreaSize picture;
    AreaSize area;
    uint32_t largest;
    uint32_t scale;
    int32_t left;
    int32_t top;
};

class WindowLayoutFits : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayoutFits, TakesTheLargestWholeScaleAndCentres)
{
    const LayoutCase& c = GetParam();
    WindowLayout layout(c.picture, c.area, c.largest);
    EXPECT_EQ(layout.Scale(), c.scale);
    EXPECT_EQ(layout.Left(), c.left);
    EXPECT_EQ(layout.Top(), c.top);
    EXPECT_EQ(WindowLayout::LargestFit(c.picture, c.area, c.largest), c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowLayoutFits,
    ::testing::Values(
        LayoutCase{"Exact", {312, 636}, {312, 636}, 16, 1, 0, 0},
        LayoutCase{"OnePixelShortOfTwo", {312, 636}, {624, 1271}, 16, 1, 156, 317},
        LayoutCase{"ExactlyTwo", {312, 636}, {624, 1272}, 16, 2, 0, 0},
        // The narrower side decides.
        LayoutCase{"WideArea", {240, 320}, {1920, 1080}, 16, 3, 600, 60},
        LayoutCase{"TallArea", {240, 320}, {500, 2000}, 16, 2, 10, 680},
        LayoutCase{"NeverPastTheLargest", {10, 10}, {1000, 1000}, 16, 16, 420, 420},
        // Smaller than the picture: scale 1 still, overflowing evenly on both sides.
        LayoutCase{"SmallerThanThePicture", {312, 636}, {300, 600}, 16, 1, -6, -18},
        LayoutCase{"EmptyArea", {312, 636}, {0, 0}, 16, 1, -156, -318}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(WindowLayout, MapsTheWindowsPointsToThePicturesPixels)
{
    WindowLayout layout({240, 320}, {1920, 1080}, 16);  // scale 3 at (600, 60)
    int32_t x = -1;
    int32_t y = -1;
    ASSERT_TRUE(layout.PictureAt(600, 60, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(layout.PictureAt(602, 62, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(layout.PictureAt(603, 1019, &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 319);
    ASSERT_TRUE(layout.PictureAt(1319, 61, &x, &y));
    EXPECT_EQ(x, 239);
    // The background around the picture is no pixel of it.
    for (auto [px, py] : {std::pair{599, 60}, std::pair{600, 59}, std::pair{1320, 500}, std::pair{700, 1020},
                          std::pair{-5, -5}}) {
        EXPECT_FALSE(layout.PictureAt(px, py, &x, &y)) << px << ", " << py;
    }
}

}  // namespace
