#include "PngSnapshots.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Display.h"

PngSnapshots::PngSnapshots(std::string folder_, uint64_t every_) : folder(std::move(folder_)), every(every_ == 0 ? 1 : every_)
{
}

bool PngSnapshots::Prepare()
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "handset: cannot make the snapshot folder %s: %s\n", folder.c_str(),
                     error ? error.message().c_str() : "not a folder");
        failed = true;
        return false;
    }
    return true;
}

std::string PngSnapshots::FileName(uint64_t frame)
{
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return name;
}

bool PngSnapshots::Write(const Bitmap& bitmap, const std::string& path, std::string* error)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(bitmap.Width()) * bitmap.Height() * 3);
    for (uint32_t row = 0; row < bitmap.Height(); ++row) {
        bitmap.RowAsRgb8(row, rgb.data() + static_cast<size_t>(row) * bitmap.Width() * 3);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = bitmap.Width();
    image.height = bitmap.Height();
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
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
