// A PNG whose writing fails half-way says why, as the system said it, rather than
// libpng's bare "Write Error", and leaves no part of itself under its name.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "PngSnapshots.h"
#include "TempFolder.h"

namespace {

using test_support::TempFolder;

constexpr uint32_t kWidth = 240;
constexpr uint32_t kHeight = 320;

// Pixels that do not compress: the file is about as large as the image, 230 kB.
std::vector<uint16_t> Noise()
{
    std::vector<uint16_t> pixels(size_t{kWidth} * kHeight);
    uint32_t state = 12345;
    for (uint16_t& pixel : pixels) {
        state = state * 1664525u + 1013904223u;
        pixel = static_cast<uint16_t>(state >> 16);
    }
    return pixels;
}

TEST(PngWrite, AFileSizeLimitReachedHalfWaySaysSo)
{
    TempFolder folder;
    const std::string path = folder.File("frame.png");
    const std::vector<uint16_t> pixels = Noise();
    std::string error;
    bool written;
    {
        FileSizeLimit limit(16 * 1024);
        written = PngSnapshots::WriteRgb565(pixels.data(), kWidth, kHeight, path, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A small file system of its own that fills up half-way through the file; it needs the
// right to mount one (root, outside a restricted container).
TEST(PngWrite, ADiskThatFillsHalfWaySaysNoSpaceLeftOnDevice)
{
    TempFolder folder;
    const std::string disk = folder.File("disk");
    std::filesystem::create_directory(disk);
    if (mount("demo3d-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    }
    const std::string path = disk + "/frame.png";
    const std::vector<uint16_t> pixels = Noise();
    std::string error;
    EXPECT_FALSE(PngSnapshots::WriteRgb565(pixels.data(), kWidth, kHeight, path, &error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_FALSE(std::filesystem::exists(path));
    // The same image fits where there is room.
    EXPECT_TRUE(PngSnapshots::WriteRgb565(pixels.data(), kWidth, kHeight, folder.File("frame.png"), &error)) << error;
    umount(disk.c_str());
}

}  // namespace
