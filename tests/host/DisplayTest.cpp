/*
 * Checks the bitmap and display that an applet reaches through function tables, and the conversion
 * of GL pixels into the 16-bit frame. The fixture tests call through Face() and its table, passing
 * the face back as the first argument, and read the reference counts from the object behind it.
 * Refusals arranged in FailureInjection make such calls fail. The pixel tests at the end skip the
 * tables and use Bitmap directly.
 */
#include <gtest/gtest.h>

#include "Display.h"
#include "FailureInjection.h"

namespace {

class DisplayTest : public ::testing::Test {
protected:
    // Members are built in this order, and bitmap's initialiser uses both census and failures, so
    // they must stay declared above it.
    ObjectCensus census;
    FailureInjection failures;
    Bitmap* bitmap = census.Make<Bitmap>(failures, 240, 320);
};

TEST_F(DisplayTest, InfoGivesWidthHeightAndSixteenBitDepth)
{
    PlatformBitmap* face = bitmap->Face();
    PlatformBitmapInfo info{0, 0, 0};
    ASSERT_EQ(face->table->GetInfo(face, &info, sizeof info), PLATFORM_SUCCESS);
    EXPECT_EQ(info.width, 240u);
    EXPECT_EQ(info.height, 320u);
    EXPECT_EQ(info.depth, 16u);
    EXPECT_EQ(face->table->GetInfo(face, &info, sizeof info - 1), PLATFORM_FAILURE);
    EXPECT_EQ(face->table->GetInfo(face, nullptr, sizeof info), PLATFORM_FAILURE);
}

TEST_F(DisplayTest, TheDisplayLendsTheDeviceBitmapWithAReference)
{
    Display* display = census.Make<Display>(failures, *bitmap);
    // The display holds a reference of its own beside the fixture's: 1 + 1 = 2. Lending the bitmap
    // below adds a third, which the caller has to release.
    EXPECT_EQ(bitmap->References(), 2u);
    PlatformDisplay* face = display->Face();
    PlatformBitmap* lent = nullptr;
    ASSERT_EQ(face->table->GetDeviceBitmap(face, &lent), PLATFORM_SUCCESS);
    EXPECT_EQ(lent, bitmap->Face());
    EXPECT_EQ(bitmap->References(), 3u);
    lent->table->Release(lent);
    EXPECT_EQ(face->table->Release(face), 0u);
    EXPECT_EQ(bitmap->References(), 1u);
}

TEST_F(DisplayTest, TheNativeWindowIsOneCountedObjectThatHoldsTheBitmap)
{
    PlatformBitmap* face = bitmap->Face();
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(face->table->QueryInterface(face, PLATFORM_INTERFACE_NATIVE_WINDOW, &first), PLATFORM_SUCCESS);
    ASSERT_EQ(face->table->QueryInterface(face, PLATFORM_INTERFACE_NATIVE_WINDOW, &second), PLATFORM_SUCCESS);
    EXPECT_EQ(first, second);
    // The window has a count of two but is one object, so it holds the bitmap once: 1 + 1, not 1 +
    // 2. Its last release gives that reference back.
    EXPECT_EQ(bitmap->References(), 2u);
    auto* window = static_cast<PlatformInterface*>(first);
    EXPECT_EQ(window->table->Release(window), 1u);
    EXPECT_EQ(window->table->Release(window), 0u);
    EXPECT_EQ(bitmap->References(), 1u);
    EXPECT_EQ(census.LiveObjects(), 1u);

    // Starts non-null so that the check below proves the failed query cleared the pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(face->table->QueryInterface(face, 0x12345678u, &other), PLATFORM_NO_CLASS);
    EXPECT_EQ(other, nullptr);
}

TEST_F(DisplayTest, RefusalsAreReported)
{
    failures.Refuse(Refusal::NativeWindow);
    failures.Refuse(Refusal::BitmapInfo);
    PlatformBitmap* face = bitmap->Face();
    void* window = nullptr;
    EXPECT_NE(face->table->QueryInterface(face, PLATFORM_INTERFACE_NATIVE_WINDOW, &window), PLATFORM_SUCCESS);
    EXPECT_EQ(window, nullptr);
    PlatformBitmapInfo info;
    EXPECT_EQ(face->table->GetInfo(face, &info, sizeof info), PLATFORM_FAILURE);
    EXPECT_EQ(failures.FirstFailure(), "the handset refused the native window");
}

TEST(BitmapPixels, GlRowsAreFlippedTopDownAndConvertedToRgb565)
{
    ObjectCensus census;
    FailureInjection failures;
    Bitmap* bitmap = census.Make<Bitmap>(failures, 2, 2);
    // As GL reads them: the bottom row first.
    const uint8_t rgba[] = {
        255, 0, 0, 255, 0, 255, 0, 255,      // bottom: red, green
        0, 0, 255, 255, 255, 255, 255, 255,  // top: blue, white
    };
    bitmap->StoreGlPixels(rgba, 2, 2);
    EXPECT_EQ(bitmap->Pixels(), (std::vector<uint16_t>{0x001F, 0xFFFF, 0xF800, 0x07E0}));
    uint8_t row[6];
    bitmap->RowAsRgb8(0, row);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{0, 0, 255, 255, 255, 255}));
    bitmap->RowAsRgb8(1, row);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
}

TEST(BitmapPixels, Rgb565KeepsTheTopBitsOfEachChannel)
{
    EXPECT_EQ(Bitmap::ToRgb565(0, 0, 0), 0x0000);
    EXPECT_EQ(Bitmap::ToRgb565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(Bitmap::ToRgb565(0x1A, 0x1A, 0x1A), (3 << 11) | (6 << 5) | 3);
    EXPECT_EQ(Bitmap::ToRgb565(0x07, 0x03, 0x07), 0x0000);
}

TEST(BitmapPixels, ALargerSourceIsClippedAndASmallerOneLeavesTheRest)
{
    ObjectCensus census;
    FailureInjection failures;
    Bitmap* bitmap = census.Make<Bitmap>(failures, 2, 2);
    std::vector<uint8_t> white(3 * 3 * 4, 255);
    bitmap->StoreGlPixels(white.data(), 3, 3);
    EXPECT_EQ(bitmap->Pixels(), std::vector<uint16_t>(4, 0xFFFF));
    const uint8_t black[] = {0, 0, 0, 255};
    // One source pixel replaces the first pixel of the top row; the other three keep the white
    // from the call before.
    bitmap->StoreGlPixels(black, 1, 1);
    EXPECT_EQ(bitmap->Pixels(), (std::vector<uint16_t>{0x0000, 0xFFFF, 0xFFFF, 0xFFFF}));
}

}  // namespace
