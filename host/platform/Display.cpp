/*
 * Lends out a display, its device bitmap and the bitmap's native window as reference-counted
 * objects behind C function tables, and converts pixels between GL's layout and the bitmap's.
 * GetDeviceBitmap leads to the bitmap, whose QueryInterface leads to the window. These calls find
 * the owner behind the interface pointer, note and refuse the use of a dead object, and ask
 * FailureInjection before handing anything out. The display and the window each hold a reference
 * to the bitmap until their last release; the bitmap holds none to its window, so no cycle keeps
 * them alive.
 */
#include "Display.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "FailureInjection.h"

// --- bitmap ---

const PlatformBitmapTable Bitmap::table = {FacetAddRef<PlatformBitmap>, FacetRelease<PlatformBitmap>,
                                           &Bitmap::QueryInterface, &Bitmap::GetInfo};

// Only the vector that matches the format gets a size; the other stays empty. Widening before the
// multiplication keeps the product from wrapping at 32 bits.
Bitmap::Bitmap(ObjectCensus& census_, FailureInjection& failures_, uint32_t width_, uint32_t height_, Format format_)
    : InterfaceObject(census_, "bitmap"),
      facet{{&table}, this},
      failures(failures_),
      width(width_),
      height(height_),
      format(format_),
      pixels(format_ == Format::Rgb565 ? static_cast<size_t>(width_) * height_ : 0, 0),
      rgb8(format_ == Format::Rgb8 ? static_cast<size_t>(width_) * height_ * 3 : 0, 0)
{
    RegisterFacet(&facet.face);
}

uint16_t Bitmap::ToRgb565(uint8_t red, uint8_t green, uint8_t blue)
{
    // The low bits are dropped, not rounded: (255, 128, 0) becomes 31, 32 and 0, packed as 0xFC00.
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

void Bitmap::RgbaToRgb565(const uint8_t* rgba, uint16_t* out, size_t count)
{
    size_t done = 0;
#if defined(__SSE2__)
    // Eight pixels a step: each 32-bit lane is one pixel, red in its low byte. The value
    // is sign-extended from 16 bits so that the signed pack keeps its bits as they are.
    const __m128i redMask = _mm_set1_epi32(0xF8);
    const __m128i greenMask = _mm_set1_epi32(0x7E0);
    const __m128i blueMask = _mm_set1_epi32(0x1F);
    auto convert = [&](__m128i pixel) {
        // Red's top five bits move from bits 3-7 to 11-15, green's top six from 10-15 to 5-10 and
        // blue's top five from 19-23 to 0-4. Alpha falls away.
        __m128i red = _mm_slli_epi32(_mm_and_si128(pixel, redMask), 8);
        __m128i green = _mm_and_si128(_mm_srli_epi32(pixel, 5), greenMask);
        __m128i blue = _mm_and_si128(_mm_srli_epi32(pixel, 19), blueMask);
        __m128i packed = _mm_or_si128(_mm_or_si128(red, green), blue);
        // The pack clamps to the signed 16-bit range: 0xFC00 as 64512 would become 0x7FFF, but as
        // -1024 it passes with its bits unchanged.
        return _mm_srai_epi32(_mm_slli_epi32(packed, 16), 16);
    };
    for (; done + 8 <= count; done += 8) {
        __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * done));
        __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * done + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_packs_epi32(convert(first), convert(second)));
    }
#endif
    // Takes the last pixels, at most seven after the vector loop, or all of them without SSE2.
    for (; done < count; ++done) {
        out[done] = ToRgb565(rgba[4 * done], rgba[4 * done + 1], rgba[4 * done + 2]);
    }
}

void Bitmap::Rgb565ToRgb8(const uint16_t* pixels, uint8_t* out, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        // A five-bit 16 widens to 128 | 4 = 132, a six-bit 32 to 128 | 2 = 130.
        uint32_t pixel = pixels[index];
        uint32_t red = (pixel >> 11) & 0x1F;
        uint32_t green = (pixel >> 5) & 0x3F;
        uint32_t blue = pixel & 0x1F;
        // Replicating the top bits maps full scale to 255 and zero to 0.
        *out++ = static_cast<uint8_t>((red << 3) | (red >> 2));
        *out++ = static_cast<uint8_t>((green << 2) | (green >> 4));
        *out++ = static_cast<uint8_t>((blue << 3) | (blue >> 2));
    }
}

void Bitmap::StoreGlPixels(const uint8_t* rgba, uint32_t sourceWidth, uint32_t sourceHeight, size_t rowBytes)
{
    if (rowBytes == 0) {
        rowBytes = static_cast<size_t>(sourceWidth) * 4;
    }
    // GL renders into the device's bitmaps only.
    uint32_t columns = format == Format::Rgb565 ? std::min(width, sourceWidth) : 0;
    // When the heights differ, the picture's top is kept: with 240 source rows and 200 here, row 0
    // takes source row 239 and row 199 takes row 40, so GL's lowest 40 rows are left out.
    uint32_t rows = std::min(height, sourceHeight);
    for (uint32_t row = 0; row < rows; ++row) {
        // GL's first row is the bottom one.
        const uint8_t* source = rgba + static_cast<size_t>(sourceHeight - 1 - row) * rowBytes;
        RgbaToRgb565(source, pixels.data() + static_cast<size_t>(row) * width, columns);
    }
}

void Bitmap::StoreGlRgb565(const uint8_t* rows, uint32_t sourceWidth, uint32_t sourceHeight, size_t rowBytes)
{
    // The pixels need only the flip, so whole rows are copied. rowBytes must be the real distance
    // between rows, since 0 does not mean packed here; with GL's default alignment of four, 3
    // pixels fill 6 bytes of an 8-byte row, and the padding is not copied.
    uint32_t columns = format == Format::Rgb565 ? std::min(width, sourceWidth) : 0;
    uint32_t count = std::min(height, sourceHeight);
    for (uint32_t row = 0; row < count; ++row) {
        const uint8_t* source = rows + static_cast<size_t>(sourceHeight - 1 - row) * rowBytes;
        std::memcpy(pixels.data() + static_cast<size_t>(row) * width, source, static_cast<size_t>(columns) * 2);
    }
}

void Bitmap::RowAsRgb8(uint32_t row, uint8_t* out) const
{
    if (format == Format::Rgb8) {
        const uint8_t* first = rgb8.data() + static_cast<size_t>(row) * width * 3;
        std::copy(first, first + static_cast<size_t>(width) * 3, out);
        return;
    }
    Rgb565ToRgb8(pixels.data() + static_cast<size_t>(row) * width, out, width);
}

int Bitmap::GetInfo(PlatformBitmap* self, PlatformBitmapInfo* out, int size)
{
    Bitmap* bitmap = OwnerOf<Bitmap>(self);
    if (!bitmap->Alive()) {
        bitmap->census.NoteStaleUse(*bitmap, "get-information");
        return PLATFORM_FAILURE;
    }
    // A larger size is accepted, but only the three fields below are written.
    if (out == nullptr || size < static_cast<int>(sizeof(PlatformBitmapInfo))) {
        return PLATFORM_FAILURE;
    }
    // Asked after the argument checks, so that a malformed call is not recorded as an injected
    // failure.
    if (bitmap->failures.Refuses(Refusal::BitmapInfo)) {
        return PLATFORM_FAILURE;
    }
    out->width = bitmap->width;
    out->height = bitmap->height;
    out->depth = kDepth;
    return PLATFORM_SUCCESS;
}

int Bitmap::QueryInterface(PlatformBitmap* self, PlatformInterfaceId id, void** out)
{
    if (out == nullptr) {
        return PLATFORM_FAILURE;
    }
    *out = nullptr;
    Bitmap* bitmap = OwnerOf<Bitmap>(self);
    if (!bitmap->Alive()) {
        bitmap->census.NoteStaleUse(*bitmap, "query-interface");
        return PLATFORM_FAILURE;
    }
    // An unknown interface is turned down before the injection is asked, so it does not count as a
    // refused native window.
    if (id != PLATFORM_INTERFACE_NATIVE_WINDOW) {
        return PLATFORM_NO_CLASS;
    }
    if (bitmap->failures.Refuses(Refusal::NativeWindow)) {
        return PLATFORM_NO_CLASS;
    }
    // Queries share one window while it lives, each adding a reference for its caller. The pointer
    // is not cleared when the window dies, so Alive decides whether a new one must be made.
    if (bitmap->window != nullptr && bitmap->window->Alive()) {
        bitmap->window->AddRef();
    } else {
        // An exception must not pass through the C-style table to the caller; it becomes a result
        // code, and the pointer to an earlier, dead window is dropped.
        try {
            bitmap->window = bitmap->census.Make<NativeWindow>(*bitmap);
        } catch (...) {
            bitmap->window = nullptr;
            return PLATFORM_NO_MEMORY;
        }
    }
    *out = bitmap->window->Face();
    return PLATFORM_SUCCESS;
}

// --- native window ---

const PlatformInterfaceTable NativeWindow::table = {FacetAddRef<PlatformInterface>, FacetRelease<PlatformInterface>,
                                                    FacetQueryNothing<PlatformInterface>};

NativeWindow::NativeWindow(ObjectCensus& census_, Bitmap& bitmap_)
    : InterfaceObject(census_, "native-window"), facet{{&table}, this}, bitmap(bitmap_)
{
    // The reference taken next lets the window outlive the caller's own hold on the bitmap;
    // LastReleased gives it back.
    RegisterFacet(&facet.face);
    bitmap.AddRef();
}

void NativeWindow::LastReleased() { bitmap.Release(); }

// --- display ---

const PlatformDisplayTable Display::table = {FacetAddRef<PlatformDisplay>, FacetRelease<PlatformDisplay>,
                                             FacetQueryNothing<PlatformDisplay>, &Display::GetDeviceBitmap};

Display::Display(ObjectCensus& census_, FailureInjection& failures_, Bitmap& deviceBitmap_)
    : InterfaceObject(census_, "display"), facet{{&table}, this}, failures(failures_), deviceBitmap(deviceBitmap_)
{
    RegisterFacet(&facet.face);
    deviceBitmap.AddRef();
}

// Balances the AddRef in the constructor; the device bitmap lives on if others still hold it.
void Display::LastReleased() { deviceBitmap.Release(); }

int Display::GetDeviceBitmap(PlatformDisplay* self, PlatformBitmap** out)
{
    if (out == nullptr) {
        return PLATFORM_FAILURE;
    }
    *out = nullptr;
    Display* display = OwnerOf<Display>(self);
    if (!display->Alive()) {
        display->census.NoteStaleUse(*display, "get-device-bitmap");
        return PLATFORM_FAILURE;
    }
    if (display->failures.Refuses(Refusal::Bitmap)) {
        return PLATFORM_FAILURE;
    }
    // The caller gets a reference of its own and has to release it, apart from the one the display
    // holds.
    display->deviceBitmap.AddRef();
    *out = display->deviceBitmap.Face();
    return PLATFORM_SUCCESS;
}
