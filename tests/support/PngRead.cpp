/*
 * Decodes PNG files through libpng's simplified API into tightly packed RGB bytes, and counts
 * colours in the result. ReadPng fills an RgbImage only on success; Histogram and MostCommon then
 * work from its pixels.
 */
#include "PngRead.h"

#include <png.h>

namespace test_support {

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    // Without int() the uint8_t channels would print as characters.
    return out << "rgb(" << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue) << ")";
}

std::map<Rgb, size_t> RgbImage::Histogram() const
{
    std::map<Rgb, size_t> counts;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            ++counts[At(x, y)];
        }
    }
    return counts;
}

Rgb RgbImage::MostCommon() const
{
    Rgb best{0, 0, 0};
    size_t bestCount = 0;
    for (const auto& entry : Histogram()) {
        // On a tie the colour that sorts first by Rgb's operator< stays; an image without pixels
        // gives black.
        if (entry.second > bestCount) {
            best = entry.first;
            bestCount = entry.second;
        }
    }
    return best;
}

bool ReadPng(const std::string& path, RgbImage* image, std::string* error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error != nullptr) {
            *error = png.message;
        }
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        if (error != nullptr) {
            *error = png.message;
        }
        png_image_free(&png);
        return false;
    }
    image->width = png.width;
    image->height = png.height;
    image->pixels.swap(pixels);
    return true;
}

}  // namespace test_support
