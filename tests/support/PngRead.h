// Pictures as the tests look at them: any PNG file read as 8-bit RGB.
//
//   RgbImage image;
//   std::string error;
//   ASSERT_TRUE(ReadPng(path, &image, &error)) << error;
//   EXPECT_EQ(image.At(0, 0), (Rgb{26, 26, 26}));
#ifndef DEMO3D_TESTS_PNG_READ_H
#define DEMO3D_TESTS_PNG_READ_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;

    bool operator==(const Rgb& other) const { return red == other.red && green == other.green && blue == other.blue; }
    bool operator<(const Rgb& other) const
    {
        return red != other.red ? red < other.red : green != other.green ? green < other.green : blue < other.blue;
    }
    // Every channel within tolerance of the other's.
    bool Near(const Rgb& other, int tolerance) const
    {
        auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
        return close(red, other.red) && close(green, other.green) && close(blue, other.blue);
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// An image as 8-bit RGB, rows top-down.
struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    Rgb At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    }
    // How many pixels have each colour.
    std::map<Rgb, size_t> Histogram() const;
    Rgb MostCommon() const;
};

// Reads any PNG file as 8-bit RGB; false with the reason in error.
bool ReadPng(const std::string& path, RgbImage* image, std::string* error = nullptr);

}  // namespace test_support

#endif
