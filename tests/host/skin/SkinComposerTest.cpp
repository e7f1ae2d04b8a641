// Composing the handset's picture at 8 bits a channel: the frame lands in the screen pixel
// for pixel, a smaller frame in its middle, a screen larger than the device in whole
// blocks, each scale from its own rendering; held keys are lit in their shapes, their
// edges soft. And the key regions themselves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "SkinComposer.h"
#include "SkinnedFrames.h"

namespace {

using Colour = std::array<uint8_t, 3>;

constexpr Colour kBody = {0x30, 0x34, 0x3C};
constexpr Colour kBodyAtTwice = {0x60, 0x64, 0x6C};  // the 2x rendering, told apart

SkinPicture Plain(uint32_t scale, uint32_t width, uint32_t height, Colour colour)
{
    SkinPicture picture;
    picture.scale = scale;
    picture.width = width * scale;
    picture.height = height * scale;
    for (uint32_t i = 0; i < picture.width * picture.height; ++i) {
        picture.rgba.insert(picture.rgba.end(), {colour[0], colour[1], colour[2], 255});
    }
    return picture;
}

// A 10x8 picture of one colour, screen at (2, 1), two keys below it.
Skin SmallSkin(int32_t screenWidth, int32_t screenHeight, uint32_t deviceWidth, uint32_t deviceHeight)
{
    Skin skin;
    skin.name = "small";
    skin.width = 10;
    skin.height = 8;
    skin.pictures.push_back(Plain(1, 10, 8, kBody));
    skin.screen = SkinRect{2, 1, screenWidth, screenHeight};
    skin.deviceWidth = deviceWidth;
    skin.deviceHeight = deviceHeight;
    skin.keys.push_back(KeyRegion::Rectangle("5", 5, SkinRect{0, 6, 3, 2}));
    skin.keys.push_back(KeyRegion::Polygon("up", 7, {{6, 5}, {10, 5}, {10, 8}}));
    return skin;
}

Colour At(const Bitmap& bitmap, uint32_t x, uint32_t y)
{
    std::vector<uint8_t> row(static_cast<size_t>(bitmap.Width()) * 3);
    bitmap.RowAsRgb8(y, row.data());
    return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
}

Colour FromRgb565(uint16_t pixel)
{
    uint8_t rgb[3];
    Bitmap::Rgb565ToRgb8(&pixel, rgb, 1);
    return {rgb[0], rgb[1], rgb[2]};
}

Colour Background() { return {SkinComposer::kBackground[0], SkinComposer::kBackground[1], SkinComposer::kBackground[2]}; }

class Composing : public ::testing::Test {
protected:
    Bitmap& Frame(uint32_t width, uint32_t height)
    {
        Bitmap* frame = census.Make<Bitmap>(failures, width, height);
        for (uint32_t i = 0; i < width * height; ++i) {
            frame->PixelsToDraw()[i] = static_cast<uint16_t>(0x8000 + 0x0841 * i);
        }
        return *frame;
    }
    Colour FramePixel(uint32_t index) { return FromRgb565(static_cast<uint16_t>(0x8000 + 0x0841 * index)); }

    ObjectCensus census;
    FailureInjection failures;
};

TEST_F(Composing, PutsTheFrameInTheScreenPixelForPixelAndTheSkinAtEightBits)
{
    SkinComposer composer(SmallSkin(4, 3, 4, 3), 4, 3);
    const Bitmap& picture = composer.Compose(Frame(4, 3), {});
    ASSERT_EQ(picture.Width(), 10u);
    ASSERT_EQ(picture.Height(), 8u);
    EXPECT_EQ(picture.PixelFormat(), Bitmap::Format::Rgb8);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 10; ++x) {
            bool screen = x >= 2 && x < 6 && y >= 1 && y < 4;
            // kBody has no RGB565 form: its low bits survive only at 8 bits a channel.
            Colour expected = screen ? FramePixel((y - 1) * 4 + (x - 2)) : kBody;
            EXPECT_EQ(At(picture, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(Composing, ShowsTheBackgroundThroughTheSkinsTransparentPixels)
{
    Skin skin = SmallSkin(4, 3, 4, 3);
    uint8_t* corner = skin.pictures[0].rgba.data();
    corner[3] = 0;                 // (0, 0): transparent
    corner[4 + 3] = 128;           // (1, 0): half
    SkinComposer composer(std::move(skin), 4, 3);
    const Bitmap& picture = composer.Compose(Frame(4, 3), {});
    EXPECT_EQ(At(picture, 0, 0), Background());
    Colour half = At(picture, 1, 0);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(half[channel], (kBody[channel] + Background()[channel]) / 2.0, 1.0) << channel;
    }
    EXPECT_EQ(At(picture, 2, 0), kBody);
}

TEST_F(Composing, LetterboxesASmallerFrameInTheMiddle)
{
    SkinComposer composer(SmallSkin(4, 3, 4, 3), 2, 1);
    const Bitmap& picture = composer.Compose(Frame(2, 1), {});
    // The device's 4x3 with the 2x1 frame at (1, 1); black around it.
    for (uint32_t y = 1; y < 4; ++y) {
        for (uint32_t x = 2; x < 6; ++x) {
            bool frame = y == 2 && (x == 3 || x == 4);
            EXPECT_EQ(At(picture, x, y), (frame ? FramePixel(x - 3) : Colour{0, 0, 0})) << x << "," << y;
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
            EXPECT_EQ(At(picture, x, y), FramePixel((x - 2) / 2)) << x << "," << y;
        }
    }
}

// At scale N: the rendering made for N (or for a scale that divides N), the screen's
// device pixels as NxN blocks.
TEST_F(Composing, DrawsEachScaleFromTheRenderingForIt)
{
    Skin skin = SmallSkin(4, 3, 4, 3);
    skin.pictures.push_back(Plain(2, 10, 8, kBodyAtTwice));
    SkinComposer composer(std::move(skin), 4, 3);
    Bitmap& frame = Frame(4, 3);
    struct ScaleCase {
        uint32_t scale;
        Colour body;
    };
    for (ScaleCase c : {ScaleCase{2, kBodyAtTwice}, ScaleCase{3, kBody}, ScaleCase{4, kBodyAtTwice}, ScaleCase{1, kBody}}) {
        SCOPED_TRACE(c.scale);
        composer.SetScale(c.scale);
        const Bitmap& picture = composer.Compose(frame, {});
        ASSERT_EQ(picture.Width(), 10 * c.scale);
        ASSERT_EQ(picture.Height(), 8 * c.scale);
        EXPECT_EQ(At(picture, 0, 0), c.body);
        EXPECT_EQ(At(picture, 10 * c.scale - 1, 8 * c.scale - 1), c.body);
        // The screen's top-left device pixels, each a block.
        for (uint32_t y = 0; y < 2 * c.scale; ++y) {
            for (uint32_t x = 0; x < 2 * c.scale; ++x) {
                EXPECT_EQ(At(picture, 2 * c.scale + x, 1 * c.scale + y), FramePixel(y / c.scale * 4 + x / c.scale))
                    << x << "," << y;
            }
        }
    }
}

// Lit halfway towards the highlight where the key covers the whole pixel, less at its
// antialiased edges, not at all outside it; released, the skin again.
TEST_F(Composing, LightsHeldKeysInTheirOwnShapesWithSoftEdgesOnce)
{
    Skin skin = SmallSkin(4, 3, 4, 3);
    skin.keys[0] = KeyRegion::Rectangle("5", 5, SkinRect{0, 4, 4, 4}, 2);  // a circle of radius 2
    SkinComposer composer(std::move(skin), 4, 3);
    Bitmap& frame = Frame(4, 3);
    Colour full;
    for (int channel = 0; channel < 3; ++channel) {
        full[static_cast<size_t>(channel)] = static_cast<uint8_t>(
            std::lround((kBody[static_cast<size_t>(channel)] + SkinComposer::kHighlight[channel]) / 2.0));
    }
    // Held from the keyboard and the mouse at once; 9 has no region.
    for (uint32_t scale : {1u, 3u}) {
        SCOPED_TRACE(scale);
        composer.SetScale(scale);
        const Bitmap& picture = composer.Compose(frame, {7, 5, 7, 9});
        // In the circle's box: its middle wholly lit, its rim between, the box's corners
        // (outside the circle) not at all once a pixel is small enough to lie outside.
        EXPECT_EQ(At(picture, 2 * scale, 6 * scale), full);
        Colour corner = At(picture, 0, 4 * scale);
        if (scale == 1) {
            EXPECT_NE(corner, kBody);
            EXPECT_NE(corner, full);
            EXPECT_GT(corner[2], kBody[2]);
            EXPECT_LT(corner[2], full[2]);
        } else {
            EXPECT_EQ(corner, kBody);
        }
        // The triangle: lit above its long side, not below, partly along it.
        EXPECT_EQ(At(picture, 9 * scale, 5 * scale), full);
        EXPECT_EQ(At(picture, 6 * scale, 7 * scale), kBody);
        size_t partly = 0;
        for (uint32_t y = 5 * scale; y < 8 * scale; ++y) {
            for (uint32_t x = 6 * scale; x < 10 * scale; ++x) {
                Colour c = At(picture, x, y);
                partly += c != kBody && c != full ? 1 : 0;
            }
        }
        EXPECT_GT(partly, 0u) << "no soft edge";
        // Released, the picture is the skin again.
        const Bitmap& released = composer.Compose(frame, {});
        EXPECT_EQ(At(released, 2 * scale, 6 * scale), kBody);
        EXPECT_EQ(At(released, 10 * scale - 1, 8 * scale - 1), kBody);
    }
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
    // Rounded as the key is drawn: its corner pixels are not the key's, its edges' middles are.
    KeyRegion rounded = KeyRegion::Rectangle("3", 3, SkinRect{0, 0, 10, 6}, 3);
    EXPECT_EQ(rounded.Radius(), 3);
    EXPECT_FALSE(rounded.Contains(0, 0));
    EXPECT_FALSE(rounded.Contains(9, 5));
    EXPECT_TRUE(rounded.Contains(1, 1));
    EXPECT_TRUE(rounded.Contains(0, 3));
    EXPECT_TRUE(rounded.Contains(5, 0));
    EXPECT_FALSE(rounded.ContainsPoint(0.2, 0.2));
    EXPECT_TRUE(rounded.ContainsPoint(3.0, 0.01));
    // A radius past half the shorter side is that half.
    EXPECT_EQ(KeyRegion::Rectangle("3", 3, SkinRect{0, 0, 10, 6}, 40).Radius(), 3);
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
            corner = At(bitmap, 0, 0);
            screenCorner = At(bitmap, 2, 1);
        }
    }
    void Finish() override { finished = true; }

    uint64_t wanted;
    int seen = 0;
    uint32_t width = 0;
    Colour corner{};
    Colour screenCorner{};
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
    EXPECT_EQ(first.screenCorner, FromRgb565(0x8000));
    EXPECT_EQ(second.width, 10u);
    skinned.Finish();
    EXPECT_TRUE(first.finished && second.finished);
}

}  // namespace
