/*
 * Saves every N-th presented frame as a PNG file. Prepare must make the folder before the first
 * frame; Present then picks frames by number, expands their RGB565 pixels and writes them through
 * libpng's simplified API. The first failure sets a flag that ends all further writing and that
 * the run reads through Failed.
 */
#include "PngSnapshots.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Display.h"

// An interval of 0 becomes 1, because Present divides by it.
PngSnapshots::PngSnapshots(std::string folder_, uint64_t every_) : folder(std::move(folder_)), every(every_ == 0 ? 1 : every_)
{
}

bool PngSnapshots::Prepare()
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An existing folder is no error. The second test runs only if the first found none, so the
    // message keeps the original cause.
    if (error || !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "handset: cannot make the snapshot folder %s: %s\n", folder.c_str(),
                     error ? error.message().c_str() : "not a folder");
        failed = true;
        return false;
    }
    return true;
}

// Zero padding keeps names in frame order up to 999999: frame 100 gives frame-000100.png. Even a
// 20-digit number fits the buffer.
std::string PngSnapshots::FileName(uint64_t frame)
{
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return name;
}

bool PngSnapshots::WriteRgb565(const uint16_t* pixels, uint32_t width, uint32_t height, const std::string& path,
                               std::string* error)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint8_t* out = rgb.data();
    for (size_t index = 0; index < static_cast<size_t>(width) * height; ++index) {
        uint32_t pixel = pixels[index];
        uint32_t red = (pixel >> 11) & 0x1F;
        uint32_t green = (pixel >> 5) & 0x3F;
        uint32_t blue = pixel & 0x1F;
        // As Bitmap::RowAsRgb8: replicating the top bits maps full scale to 255.
        *out++ = static_cast<uint8_t>((red << 3) | (red >> 2));
        *out++ = static_cast<uint8_t>((green << 2) | (green >> 4));
        *out++ = static_cast<uint8_t>((blue << 3) | (blue >> 2));
    }
    // Must start zeroed, as libpng expects its opaque pointer to be null.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The first 0 turns off conversion to 8 bits, and the second means rows packed without
    // padding, as filled above.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool PngSnapshots::Write(const Bitmap& bitmap, const std::string& path, std::string* error)
{
    return WriteRgb565(bitmap.Pixels().data(), bitmap.Width(), bitmap.Height(), path, error);
}

void PngSnapshots::Present(const Bitmap& bitmap, uint64_t frame)
{
    if (failed || frame % every != 0) {
        return;
    }
    std::string path = (std::filesystem::path(folder) / FileName(frame)).string();
    std::string error;
    if (!Write(bitmap, path, &error)) {
        // One message is enough; the run goes on and ends in failure.
        std::fprintf(stderr, "handset: cannot write snapshot %s: %s\n", path.c_str(), error.c_str());
        failed = true;
        return;
    }
    ++written;
}
