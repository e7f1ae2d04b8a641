/*
 * Checks the bitmap, the display and the native window through the function tables an applet
 * calls, and the pixel conversions by direct calls. The fixture's bitmap starts with one
 * reference; a display or a native window adds one for as long as it lives, and the tests follow
 * that count up and back down. The objects are made through an ObjectCensus, which can say how
 * many are alive, and are handed a FailureInjection, through which a test has chosen calls
 * refused. The pixel tests store rows as GL delivers them, bottom row first, and expect RGB565
 * with the top row first.
 */
#include <gtest/gtest.h>

#include "Display.h"
#include "FailureInjection.h"

namespace {

class DisplayTest : public ::testing::Test {
protected:
    ObjectCensus census;
    FailureInjection failures;
    // Members are initialised in the order they are declared, and this initialiser uses the two
    // above, so it must stay below them.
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
    // The caller passes the size of its structure, and one byte too few is enough for a refusal.
    EXPECT_EQ(face->table->GetInfo(face, &info, sizeof info - 1), PLATFORM_FAILURE);
    EXPECT_EQ(face->table->GetInfo(face, nullptr, sizeof info), PLATFORM_FAILURE);
}

TEST_F(DisplayTest, TheDisplayLendsTheDeviceBitmapWithAReference)
{
    Display* display = census.Make<Display>(failures, *bitmap);
    // One reference from the fixture and one taken by the display. Lending the bitmap below makes
    // it three.
    EXPECT_EQ(bitmap->References(), 2u);
    PlatformDisplay* face = display->Face();
    PlatformBitmap* lent = nullptr;
    ASSERT_EQ(face->table->GetDeviceBitmap(face, &lent), PLATFORM_SUCCESS);
    EXPECT_EQ(lent, bitmap->Face());
    EXPECT_EQ(bitmap->References(), 3u);
    // The borrower gives back its own reference. The display's goes when the display itself is
    // released, which leaves the fixture's.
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
    // Two queries raised the window's own count to two, but the window holds the bitmap just once,
    // so this is 2 and not 3.
    EXPECT_EQ(bitmap->References(), 2u);
    auto* window = static_cast<PlatformInterface*>(first);
    EXPECT_EQ(window->table->Release(window), 1u);
    EXPECT_EQ(window->table->Release(window), 0u);
    EXPECT_EQ(bitmap->References(), 1u);
    // Only the bitmap is left: the window went with its second release.
    EXPECT_EQ(census.LiveObjects(), 1u);

    // Starting from a pointer that isn't null shows that a failed query clears it.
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
    // The window is both refused first and asked for first, so its message must survive the later
    // refusal of the bitmap's information.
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
    // Blue and white, stored last, come out first. Blue is the low five bits, 0x001F, red the high
    // five, 0xF800, and green the six between, 0x07E0.
    EXPECT_EQ(bitmap->Pixels(), (std::vector<uint16_t>{0x001F, 0xFFFF, 0xF800, 0x07E0}));
    uint8_t row[6];
    // Row 0 is the top one. A full channel comes back as 255, which a plain shift of the five-bit
    // 31 would not give: 31 << 3 is 248.
    bitmap->RowAsRgb8(0, row);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{0, 0, 255, 255, 255, 255}));
    bitmap->RowAsRgb8(1, row);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
}

TEST(BitmapPixels, Rgb565KeepsTheTopBitsOfEachChannel)
{
    EXPECT_EQ(Bitmap::ToRgb565(0, 0, 0), 0x0000);
    EXPECT_EQ(Bitmap::ToRgb565(255, 255, 255), 0xFFFF);
    // 0x1A is 26: five bits keep 26 >> 3 = 3, and green's six bits keep 26 >> 2 = 6.
    EXPECT_EQ(Bitmap::ToRgb565(0x1A, 0x1A, 0x1A), (3 << 11) | (6 << 5) | 3);
    // These are the largest values that vanish entirely, 7 >> 3 and 3 >> 2 both being 0. Rounding
    // to the nearest step would turn the 7 into 1.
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
    bitmap->StoreGlPixels(black, 1, 1);
    // The single pixel lands at the top left, and the three others keep the white of the earlier
    // store.
    EXPECT_EQ(bitmap->Pixels(), (std::vector<uint16_t>{0x0000, 0xFFFF, 0xFFFF, 0xFFFF}));
}

}  // namespace

namespace {

// Every value of each channel, in runs of every length around the eight pixels a vector
// step takes, against ToRgb565 pixel by pixel.
TEST(BitmapPixels, RowConversionAgreesWithThePixelFormulaForEveryChannelValueAndLength)
{
    std::vector<uint8_t> rgba;
    for (int value = 0; value < 256; ++value) {
        const uint8_t v = static_cast<uint8_t>(value);
        const uint8_t w = static_cast<uint8_t>(255 - value);
        // 37 is odd, so value * 37 + 11 modulo 256 also takes each of the 256 values once. The
        // three pixels rotate v, w and m through the channels, and their differing alpha must have
        // no effect.
        const uint8_t m = static_cast<uint8_t>(value * 37 + 11);
        const uint8_t pixels[3][4] = {{v, w, m, 0}, {m, v, w, 255}, {w, m, v, 128}};
        for (const auto& pixel : pixels) {
            rgba.insert(rgba.end(), pixel, pixel + 4);
        }
    }
    const size_t total = rgba.size() / 4;
    for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{15}, size_t{17}, total}) {
        // Starting at pixel 3 moves the source by 12 bytes, so the runs vary in alignment as well
        // as in length.
        for (size_t start : {size_t{0}, size_t{3}}) {
            // Of the 768 pixels, the full run fits only from the start; from pixel 3 it would read
            // past the end.
            if (start + count > total) {
                continue;
            }
            // The extra element is a guard: it must still hold 0xBEEF after the conversion.
            std::vector<uint16_t> converted(count + 1, 0xBEEF);
            Bitmap::RgbaToRgb565(rgba.data() + 4 * start, converted.data(), count);
            for (size_t index = 0; index < count; ++index) {
                const uint8_t* pixel = rgba.data() + 4 * (start + index);
                ASSERT_EQ(converted[index], Bitmap::ToRgb565(pixel[0], pixel[1], pixel[2]))
                    << "pixel " << index << " of " << count << " from " << start;
            }
            EXPECT_EQ(converted[count], 0xBEEF) << "wrote past " << count << " pixels";
        }
    }
}

TEST(BitmapPixels, PaddedGlRowsAreSkippedInEitherFormat)
{
    ObjectCensus census;
    FailureInjection failures;
    Bitmap* bitmap = census.Make<Bitmap>(failures, 3, 2);
    // Three pixels a row, padded to eight-byte rows as a pack alignment of 8 leaves them.
    const uint8_t rgba[] = {
        255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9,          // bottom: red, green, blue
        255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 255, 9, 9, 9, 9,  // top: white, black, yellow
    };
    // The last argument is the length of a row in bytes: three pixels take 12, rounded up to 16.
    // If the padding were read as pixels, the nines would shift the second row.
    bitmap->StoreGlPixels(rgba, 3, 2, 16);
    EXPECT_EQ(bitmap->Pixels(), (std::vector<uint16_t>{0xFFFF, 0x0000, 0xFFE0, 0xF800, 0x07E0, 0x001F}));

    const uint16_t rgb565[] = {0x0001, 0x0002, 0x0003, 0xAAAA,   // bottom, then padding
                               0x1000, 0x2000, 0x3000, 0xAAAA};  // top
    // Three 16-bit pixels take 6 bytes, padded to 8. They are already RGB565, so the values pass
    // through unchanged and only the rows change places.
    bitmap->StoreGlRgb565(reinterpret_cast<const uint8_t*>(rgb565), 3, 2, 8);
    EXPECT_EQ(bitmap->Pixels(), (std::vector<uint16_t>{0x1000, 0x2000, 0x3000, 0x0001, 0x0002, 0x0003}));

    // A source larger than the bitmap is clipped to it.
    const uint16_t wide[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 4 x 3, packed
    bitmap->StoreGlRgb565(reinterpret_cast<const uint8_t*>(wide), 4, 3, 8);
    // The top row of the source is 9 to 12 and the next 5 to 8. The bitmap keeps the first three
    // of each, so the bottom row and the right-hand column are lost.
    EXPECT_EQ(bitmap->Pixels(), (std::vector<uint16_t>{9, 10, 11, 5, 6, 7}));
}

}  // namespace
