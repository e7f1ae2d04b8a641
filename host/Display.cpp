/*
 * Gives the module a reference-counted bitmap, its native window and the display that hands the
 * bitmap out. Every object carries a facet, a function table paired with a pointer to its owner,
 * from which the static entry points recover the C++ object. GetDeviceBitmap leads to the bitmap
 * and QueryInterface from there to the window, both adding a reference for the caller. Window and
 * display each hold a reference on the bitmap until their own last release. Pixels arrive through
 * StoreGlPixels as RGB565 and leave through RowAsRgb8.
 */
#include "Display.h"

#include <algorithm>

#include "FailureInjection.h"

// --- bitmap ---

const PlatformBitmapTable Bitmap::table = {FacetAddRef<PlatformBitmap>, FacetRelease<PlatformBitmap>,
                                           &Bitmap::QueryInterface, &Bitmap::GetInfo};

Bitmap::Bitmap(ObjectCensus& census_, FailureInjection& failures_, uint32_t width_, uint32_t height_)
    : InterfaceObject(census_, "bitmap"),
      facet{{&table}, this},
      failures(failures_),
      width(width_),
      height(height_),
      pixels(static_cast<size_t>(width_) * height_, 0)
{
    RegisterFacet(&facet.face);
}

// Drops the low 3, 2 and 3 bits and packs red into the top five. For (255, 128, 8) the parts are
// 31, 32 and 1, giving 0xFC01.
uint16_t Bitmap::ToRgb565(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

void Bitmap::StoreGlPixels(const uint8_t* rgba, uint32_t sourceWidth, uint32_t sourceHeight)
{
    // Only the overlap of the two sizes is copied, anchored at the top left, and pixels outside it
    // keep their old value. With a source 320 rows high, row 0 here reads source row 319.
    uint32_t columns = std::min(width, sourceWidth);
    uint32_t rows = std::min(height, sourceHeight);
    for (uint32_t row = 0; row < rows; ++row) {
        // GL's first row is the bottom one.
        const uint8_t* source = rgba + static_cast<size_t>(sourceHeight - 1 - row) * sourceWidth * 4;
        uint16_t* destination = pixels.data() + static_cast<size_t>(row) * width;
        for (uint32_t column = 0; column < columns; ++column, source += 4) {
            destination[column] = ToRgb565(source[0], source[1], source[2]);
        }
    }
}

// Writes width * 3 bytes to out, with row below height as a precondition. 0xFC01 comes back as
// 255, 130, 8: green 32 becomes 128 | 2, so the bits lost in ToRgb565 are not restored.
void Bitmap::RowAsRgb8(uint32_t row, uint8_t* out) const
{
    const uint16_t* source = pixels.data() + static_cast<size_t>(row) * width;
    for (uint32_t column = 0; column < width; ++column) {
        uint32_t pixel = source[column];
        uint32_t red = (pixel >> 11) & 0x1F;
        uint32_t green = (pixel >> 5) & 0x3F;
        uint32_t blue = pixel & 0x1F;
        // Replicating the top bits maps full scale to 255 and zero to 0.
        *out++ = static_cast<uint8_t>((red << 3) | (red >> 2));
        *out++ = static_cast<uint8_t>((green << 2) | (green >> 4));
        *out++ = static_cast<uint8_t>((blue << 3) | (blue >> 2));
    }
}

int Bitmap::GetInfo(PlatformBitmap* self, PlatformBitmapInfo* out, int size)
{
    Bitmap* bitmap = OwnerOf<Bitmap>(self);
    if (!bitmap->Alive()) {
        bitmap->census.NoteStaleUse(*bitmap, "get-information");
        return PLATFORM_FAILURE;
    }
    // The cast to int matters: compared as size_t, a negative size would turn into a huge one and
    // pass.
    if (out == nullptr || size < static_cast<int>(sizeof(PlatformBitmapInfo))) {
        return PLATFORM_FAILURE;
    }
    // Asked last, so a refusal is only consulted for a call that would otherwise succeed.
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
    if (id != PLATFORM_INTERFACE_NATIVE_WINDOW) {
        return PLATFORM_NO_CLASS;
    }
    if (bitmap->failures.Refuses(Refusal::NativeWindow)) {
        return PLATFORM_NO_CLASS;
    }
    // The bitmap's pointer to its window holds no reference. The window already holds one on the
    // bitmap, and a second one back would keep both alive for good. A window past its last release
    // is therefore replaced by a new one.
    if (bitmap->window != nullptr && bitmap->window->Alive()) {
        bitmap->window->AddRef();
    } else {
        try {
            bitmap->window = bitmap->census.Make<NativeWindow>(*bitmap);
        } catch (...) {
            // The caller comes in through a C function table, so the exception ends here as a
            // status code, and the next query tries again.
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
    RegisterFacet(&facet.face);
    bitmap.AddRef();
}

// Pairs with the AddRef in the constructor; without it the bitmap would stay in the census's live
// report.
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
    // This reference belongs to the caller, apart from the one the display keeps for itself.
    display->deviceBitmap.AddRef();
    *out = display->deviceBitmap.Face();
    return PLATFORM_SUCCESS;
}
