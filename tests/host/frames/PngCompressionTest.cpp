// Fast and small PNG compression write different files of the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Display.h"
#include "PngRead.h"
#include "PngSnapshots.h"
#include "ReadWholeFile.h"
#include "TempFolder.h"

namespace {

using namespace test_support;
using Compression = PngSnapshots::Compression;

// Every RGB565 value once, in a 256x256 picture: each channel's every level, in every
// neighbourhood the row filters might treat differently.
std::vector<uint16_t> EveryValue()
{
    std::vector<uint16_t> pixels(256 * 256);
    for (uint32_t i = 0; i < pixels.size(); ++i) {
        // Scrambled so that neighbours differ in all channels, not just a counter.
        pixels[i] = static_cast<uint16_t>((i * 40503u) & 0xFFFFu);
    }
    return pixels;
}

TEST(PngCompression, FastAndSmallDecodeToTheSamePixels)
{
    TempFolder folder;
    const std::vector<uint16_t> pixels = EveryValue();
    std::vector<uint8_t> expected(pixels.size() * 3);
    Bitmap::Rgb565ToRgb8(pixels.data(), expected.data(), pixels.size());

    std::vector<std::string> files;
    for (Compression compression : {Compression::Fast, Compression::Small}) {
        std::string path = folder.File(compression == Compression::Fast ? "fast.png" : "small.png");
        std::string error;
        ASSERT_TRUE(PngSnapshots::WriteRgb565(pixels.data(), 256, 256, path, &error, compression)) << error;
        RgbImage image;
        ASSERT_TRUE(ReadPng(path, &image, &error)) << path << ": " << error;
        EXPECT_EQ(image.width, 256u);
        EXPECT_EQ(image.height, 256u);
        EXPECT_EQ(image.pixels, expected) << path;
        files.push_back(ReadWholeFile(path));
    }
    // Otherwise the option would choose nothing.
    EXPECT_NE(files[0], files[1]);
}

}  // namespace
