// Arbitrary bytes as the image file: the loader must refuse or load them without reading
// or writing outside its buffers, and must always give back the file, the file manager
// and, when it refuses, the pixel buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FakePlatform.h"
#include "tga_image.h"

namespace {

const char kName[] = "fuzz.tga";

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakePlatform platform;
    platform.files.clear();
    platform.openedNames.clear();
    platform.files[kName] = std::vector<uint8_t>(data, data + size);

    {
        TgaImage image;
        image.shell = platform.Shell();
        const bool loaded = image.Load(kName);
        Require(platform.liveObjects == 0);
        if (!loaded) {
            Require(image.pixels == nullptr);
            Require(platform.liveBlocks.empty());
        } else {
            Require(image.pixels != nullptr);
            Require(size >= 18);
            const uint32_t bytesPerPixel = image.bitsPerPixel / 8u;
            Require(image.bitsPerPixel == 24 || image.bitsPerPixel == 32);
            Require(image.format == (bytesPerPixel == 3 ? static_cast<GLenum>(GL_RGB) : static_cast<GLenum>(GL_RGBA)));
            Require(image.type == GL_UNSIGNED_BYTE);
            Require(static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) * bytesPerPixel ==
                    image.imageSize);
            Require(image.imageSize <= TgaImage::kMaxImageBytes);
            // Uncompressed pixels are the file's, red and blue exchanged.
            if (data[2] == 2) {
                const size_t start = 18u + data[0];
                Require(size >= start + image.imageSize);
                for (uint32_t i = 0; i < image.imageSize; ++i) {
                    const uint32_t within = i % bytesPerPixel;
                    const uint32_t source = within == 0 ? i + 2 : within == 2 ? i - 2 : i;
                    Require(image.pixels[i] == data[start + source]);
                }
            } else {
                // Every byte is written; reading them lets the sanitizer check the extent.
                volatile uint32_t sum = 0;
                for (uint32_t i = 0; i < image.imageSize; ++i) {
                    sum = sum + image.pixels[i];
                }
            }
        }
    }
    Require(platform.liveBlocks.empty());
    return 0;
}
