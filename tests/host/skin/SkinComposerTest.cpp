// Composing the handset's picture: the frame lands in the screen pixel for pixel, a
// smaller frame in its middle, a screen larger than the device in whole blocks; held keys
// are lit over exactly their regions. And the key regions themselves.
#include <gtest/gtest.h>

#include "SkinComposer.h"
#include "SkinnedFrames.h"

namespace {

constexpr uint16_t kBody = 0x1234;

// A 10x8 picture of one colour, screen at (2, 1), two keys below it.
Skin SmallSkin(int32_t screenWidth, int32_t screenHeight, uint32_t deviceWidth, uint32_t deviceHeight)
{
    Skin skin;
    skin.name = "small";
    skin.width = 10;
    skin.height = 8;
    skin.pixels.assign(80, kBody);
    skin.screen = SkinRect{2, 1, screenWidth, screenHeight};
    skin.deviceWidth = deviceWidth;
    skin.deviceHeight = deviceHeight;
    skin.keys.push_back(KeyRegion::Rectangle("5", 5, SkinRect{0, 6, 3, 2}));
    skin.keys.push_back(KeyRegion::Polygon("up", 7, {{6, 5}, {10, 5}, {10, 8}}));
    return skin;
}

class Composing : public ::testing::Test {
protected:
    Bitmap& Frame(uint32_t width, uint32_t height)
    {
        Bitmap* frame = census.Make<Bitmap>(failures, width, height);
        for (uint32_t i = 0; i < width * height; ++i) {
            frame->PixelsToDraw()[i] = static_cast<uint16_t>(0x8000 + i);
        }
        return *frame;
    }

    ObjectCensus census;
    FailureInjection failures;
};

uint16_t At(const Bitmap& bitmap, uint32_t x, uint32_t y) { return bitmap.Pixels()[y * bitmap.Width() + x]; }

TEST_F(Composing, PutsTheFrameInTheScreenPixelForPixel)
{
    SkinComposer composer(SmallSkin(4, 3, 4, 3), 4, 3);
    const Bitmap& picture = composer.Compose(Frame(4, 3), {});
    ASSERT_EQ(picture.Width(), 10u);
    ASSERT_EQ(picture.Height(), 8u);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 10; ++x) {
            bool screen = x >= 2 && x < 6 && y >= 1 && y < 4;
            uint16_t expected = screen ? static_cast<uint16_t>(0x8000 + (y - 1) * 4 + (x - 2)) : kBody;
            EXPECT_EQ(At(picture, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(Composing, LetterboxesASmallerFrameInTheMiddle)
{
    SkinComposer composer(SmallSkin(4, 3, 4, 3), 2, 1);
    const Bitmap& picture = composer.Compose(Frame(2, 1), {});
    // The device's 4x3 with the 2x1 frame at (1, 1); black around it.
    for (uint32_t y = 1; y < 4; ++y) {
        for (uint32_t x = 2; x < 6; ++x) {
            bool frame = y == 2 && (x == 3 || x == 4);
            EXPECT_EQ(At(picture, x, y), frame ? 0x8000 + (x - 3) : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(At(picture, 0, 0), kBody);
}

TEST_F(Composing, ShowsEachDevicePixelAsABlockOfALargerScreen)
{
    SkinComposer composer(SmallSkin(4, 2, 2, 1), 2, 1);
    const Bitmap& picture = composer.Compose(Frame(2, 1), {});
    for (uint32_t y = 1; y < 3; ++y) {
        for (uint32_t x = 2; x < 6; ++x) {
            EXPECT_EQ(At(picture, x, y), 0x8000 + (x - 2) / 2) << x << "," << y;
        }
    }
}

TEST_F(Composing, LightsExactlyTheRegionsOfHeldKeysOnce)
{
    SkinComposer composer(SmallSkin(4, 3, 4, 3), 4, 3);
    Bitmap& frame = Frame(4, 3);
    // Held from the keyboard and the mouse at once; 9 has no region.
    const Bitmap& picture = composer.Compose(frame, {7, 5, 7, 9});
    uint16_t lit = SkinComposer::Highlight(kBody);
    ASSERT_NE(lit, kBody);
    const Skin& skin = composer.Shown();
    size_t litPixels = 0;
    for (uint32_t y = 4; y < 8; ++y) {
        for (uint32_t x = 0; x < 10; ++x) {
            bool held = skin.KeyAt(static_cast<int32_t>(x), static_cast<int32_t>(y)) != nullptr;
            EXPECT_EQ(At(picture, x, y), held ? lit : kBody) << x << "," << y;
            litPixels += held ? 1 : 0;
        }
    }
    EXPECT_EQ(litPixels, 6u + 6u);  // the 3x2 rectangle and the triangle's six pixel centres
    // Released, the picture is the skin again.
    const Bitmap& released = composer.Compose(frame, {});
    EXPECT_EQ(At(released, 0, 6), kBody);
    EXPECT_EQ(At(released, 9, 7), kBody);
}

TEST(SkinFit, AFrameFitsUpToTheDeviceSize)
{
    Skin skin = SmallSkin(4, 3, 4, 3);
    std::string why;
    EXPECT_TRUE(SkinComposer::Fits(skin, 4, 3, &why));
    EXPECT_TRUE(SkinComposer::Fits(skin, 1, 1, &why));
    EXPECT_FALSE(SkinComposer::Fits(skin, 5, 3, &why));
    EXPECT_EQ(why, "5x3 does not fit the screen of the skin small, 4x3 device pixels");
    EXPECT_FALSE(SkinComposer::Fits(skin, 4, 4, &why));
}

TEST(KeyRegionShapes, HoldThePixelsWhoseCentresLieInside)
{
    KeyRegion rect = KeyRegion::Rectangle("1", 1, SkinRect{2, 3, 4, 5});
    EXPECT_TRUE(rect.Contains(2, 3));
    EXPECT_TRUE(rect.Contains(5, 7));
    EXPECT_FALSE(rect.Contains(6, 7));
    EXPECT_FALSE(rect.Contains(5, 8));
    EXPECT_FALSE(rect.Contains(1, 3));
    // An L: concave, so a point in its bounding box but outside the shape is outside.
    KeyRegion ell = KeyRegion::Polygon("2", 2, {{0, 0}, {2, 0}, {2, 4}, {6, 4}, {6, 6}, {0, 6}});
    EXPECT_TRUE(ell.Contains(0, 0));
    EXPECT_TRUE(ell.Contains(1, 3));
    EXPECT_TRUE(ell.Contains(5, 5));
    EXPECT_FALSE(ell.Contains(4, 2));
    EXPECT_FALSE(ell.Contains(6, 5));
    EXPECT_FALSE(ell.Contains(-1, 5));
    SkinRect bounds = ell.Bounds();
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.width, 6);
    EXPECT_EQ(bounds.height, 6);
    // Corners given the other way round hold the same pixels.
    KeyRegion reversed = KeyRegion::Polygon("2", 2, {{0, 6}, {6, 6}, {6, 4}, {2, 4}, {2, 0}, {0, 0}});
    for (int32_t y = -1; y < 8; ++y) {
        for (int32_t x = -1; x < 8; ++x) {
            EXPECT_EQ(reversed.Contains(x, y), ell.Contains(x, y)) << x << "," << y;
        }
    }
}

// Records what it was given.
class Taker : public Presenter {
public:
    explicit Taker(uint64_t wanted) : wanted(wanted) {}
    bool WantsPixels(uint64_t frame) const override { return frame == wanted; }
    void Present(const Bitmap& bitmap, uint64_t frame) override
    {
        ++seen;
        if (frame == wanted) {
            width = bitmap.Width();
            corner = bitmap.Pixels()[0];
            screenCorner = bitmap.Pixels()[1 * bitmap.Width() + 2];
        }
    }
    void Finish() override { finished = true; }

    uint64_t wanted;
    int seen = 0;
    uint32_t width = 0;
    uint16_t corner = 0;
    uint16_t screenCorner = 0;
    bool finished = false;
};

TEST_F(Composing, SkinnedFramesHandOnTheComposedPictureToThoseBehind)
{
    SkinnedFrames skinned(SmallSkin(4, 3, 4, 3), 4, 3);
    Taker first(2);
    Taker second(3);
    skinned.Add(&first);
    skinned.Add(&second);
    EXPECT_FALSE(skinned.WantsPixels(1));
    EXPECT_TRUE(skinned.WantsPixels(2));
    EXPECT_TRUE(skinned.WantsPixels(3));
    Bitmap& frame = Frame(4, 3);
    for (uint64_t number = 1; number <= 3; ++number) {
        skinned.Present(frame, number);
    }
    EXPECT_EQ(first.seen, 3);
    EXPECT_EQ(first.width, 10u);
    EXPECT_EQ(first.corner, kBody);
    EXPECT_EQ(first.screenCorner, 0x8000);
    EXPECT_EQ(second.width, 10u);
    skinned.Finish();
    EXPECT_TRUE(first.finished && second.finished);
}

}  // namespace
