#include "tga_image.h"

#include <cstddef>
#include <cstring>

#include "Platform.h"

namespace {

// The allocation tag the heap reports for pixel buffers.
const char kUnitName[] = ".\\src\\tga_image";
constexpr int kPixelsLine = 471;

constexpr uint32_t kHeaderSize = 18;
constexpr uint32_t kTypeTrueColour = 2;
constexpr uint32_t kTypeTrueColourRle = 10;

bool ReadExactly(PlatformFile* file, void* buffer, uint32_t count)
{
    int32_t got = file->table->Read(file, buffer, count);
    return got >= 0 && static_cast<uint32_t>(got) == count;
}

// Holds the file manager and the file for the length of one load, so that every way out
// releases both, the file first.
class OpenedFile {
public:
    explicit OpenedFile(PlatformShell* shell) : manager(nullptr), file(nullptr)
    {
        void* object = nullptr;
        if (shell->table->CreateInstance(shell, PLATFORM_CLASS_FILE_MANAGER, &object) == PLATFORM_SUCCESS) {
            manager = static_cast<PlatformFileManager*>(object);
        }
    }
    ~OpenedFile() { Close(); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool Open(const char* name)
    {
        if (manager != nullptr) {
            file = manager->table->OpenFile(manager, name, PLATFORM_FILE_READ);
        }
        return file != nullptr;
    }

    void Close()
    {
        if (file != nullptr) {
            PlatformFile* held = file;
            file = nullptr;
            held->table->Release(held);
        }
        if (manager != nullptr) {
            PlatformFileManager* held = manager;
            manager = nullptr;
            held->table->Release(held);
        }
    }

    PlatformFileManager* manager;
    PlatformFile* file;
};

}  // namespace

// Only pixels matters before a load; the rest start at zero rather than undefined.
TgaImage::TgaImage()
    : shell(nullptr), pixels(nullptr), width(0), height(0), bitsPerPixel(0), format(0), type(0), imageSize(0)
{
}

TgaImage::~TgaImage() { FreePixels(); }

void TgaImage::FreePixels()
{
    if (pixels != nullptr) {
        uint8_t* held = pixels;
        pixels = nullptr;
        Platform::Free(held);
    }
}

bool TgaImage::Load(const char* fileName)
{
    // A second load without FreePixels would otherwise lose the first buffer.
    FreePixels();
    if (shell == nullptr || fileName == nullptr) {
        return false;
    }
    OpenedFile opened(shell);
    if (opened.manager == nullptr || !opened.Open(fileName)) {
        return false;
    }
    PlatformFile* file = opened.file;

    uint8_t header[kHeaderSize];
    if (!ReadExactly(file, header, kHeaderSize)) {
        return false;
    }
    const uint32_t idLength = header[0];
    const uint32_t colourMapType = header[1];
    const uint32_t imageType = header[2];
    // Grey-scale (types 3 and 11) is refused along with everything else that is not true
    // colour: its bytes would be neither RGB nor one luminance byte per pixel.
    if (colourMapType != 0 || (imageType != kTypeTrueColour && imageType != kTypeTrueColourRle)) {
        return false;
    }
    width = static_cast<int32_t>(header[12] | (header[13] << 8));
    height = static_cast<int32_t>(header[14] | (header[15] << 8));
    // Depths of 24 to 39 bits give 3 or 4 whole bytes; below that, and from 5 bytes on
    // (a depth the format does not define), the file is refused.
    const uint32_t bytesPerPixel = header[16] >> 3;
    if (bytesPerPixel < 3 || bytesPerPixel > 4) {
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    if (size > kMaxImageBytes) {
        return false;
    }
    imageSize = static_cast<uint32_t>(size);

    pixels = static_cast<uint8_t*>(Platform::Allocate(imageSize + 1, kUnitName, kPixelsLine));
    if (pixels == nullptr) {
        return false;
    }

    uint8_t idField[255];
    if (idLength > 0 && !ReadExactly(file, idField, idLength)) {
        FreePixels();
        return false;
    }
    if (!ReadPixels(file, imageType, bytesPerPixel)) {
        FreePixels();
        return false;
    }
    opened.Close();

    format = bytesPerPixel == 3 ? GL_RGB : GL_RGBA;
    type = GL_UNSIGNED_BYTE;
    bitsPerPixel = bytesPerPixel == 3 ? 24 : 32;
    // The run-length decoder has written every pixel exchanged already.
    if (imageType == kTypeTrueColour) {
        SwapRedBlue();
    }
    return true;
}

bool TgaImage::ReadPixels(PlatformFile* file, uint32_t imageType, uint32_t bytesPerPixel)
{
    if (imageSize == 0) {
        return true;
    }
    if (imageType == kTypeTrueColour) {
        return ReadExactly(file, pixels, imageSize);
    }
    return DecodeRunLength(file, bytesPerPixel);
}

namespace {

void SwapFirstAndThird(uint8_t* pixel)
{
    const uint8_t first = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = first;
}

// count copies of the pixel at out[0..bytesPerPixel) after it, bytesPerPixel 3 or 4. Twelve
// bytes hold a whole number of pixels of either width, so once twelve bytes of copies
// lie behind a word boundary, every further word is the word twelve bytes before it:
// whole words from there on, where a byte loop takes a dozen instructions a byte.
void RepeatPixel(uint8_t* out, uint32_t bytesPerPixel, uint32_t copies)
{
    uint8_t* next = out + bytesPerPixel;
    uint8_t* const end = next + copies * bytesPerPixel;
    while (next != end && (next - out < 12 || (reinterpret_cast<uintptr_t>(next) & 3u) != 0)) {
        *next = next[-static_cast<ptrdiff_t>(bytesPerPixel)];
        ++next;
    }
    if (next == end) {
        return;  // a short run, done before a word boundary
    }
    auto* words = static_cast<uint8_t*>(__builtin_assume_aligned(next, 4));
    while (end - words >= 12) {
        std::memcpy(words, words - 12, 12);
        words += 12;
    }
    for (; words != end; ++words) {
        *words = words[-12];
    }
}

}  // namespace

// Packets may cross rows; one that would run past the last pixel refuses the file
// before it writes anything. Each pixel is written with red and blue already exchanged
// (a run's once, before it is repeated), which is the exchange Load would otherwise make
// over the whole image afterwards.
bool TgaImage::DecodeRunLength(PlatformFile* file, uint32_t bytesPerPixel)
{
    uint8_t* out = pixels;
    uint32_t left = imageSize;
    while (left != 0) {
        uint8_t packet;
        if (!ReadExactly(file, &packet, 1)) {
            return false;
        }
        const bool run = packet >= 0x80;
        const uint32_t count = run ? packet - 0x7Fu : packet + 1u;
        const uint32_t bytes = count * bytesPerPixel;
        if (bytes > left) {
            return false;
        }
        const uint32_t read = run ? bytesPerPixel : bytes;
        for (uint32_t b = 0; b < read; ++b) {
            if (!ReadExactly(file, out + b, 1)) {
                return false;
            }
        }
        for (uint32_t at = 0; at < read; at += bytesPerPixel) {
            SwapFirstAndThird(out + at);
        }
        if (run && count > 1) {
            RepeatPixel(out, bytesPerPixel, count - 1);
        }
        out += bytes;
        left -= bytes;
    }
    return true;
}

void TgaImage::SwapRedBlue()
{
    uint32_t step;
    if (bitsPerPixel == 24) {
        step = 3;
    } else if (bitsPerPixel == 32) {
        step = 4;
    } else {
        return;
    }
    if (pixels == nullptr) {
        return;
    }
    // Never past the buffer, even if the fields were changed after the load.
    const uint64_t area = static_cast<uint64_t>(width < 0 ? 0 : width) * static_cast<uint64_t>(height < 0 ? 0 : height);
    const uint32_t count = area > imageSize / step ? imageSize / step : static_cast<uint32_t>(area);
    uint8_t* const end = pixels + count * step;
    for (uint8_t* pixel = pixels; pixel != end; pixel += step) {
        SwapFirstAndThird(pixel);
    }
}
