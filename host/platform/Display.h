// The display lent to the applet, its device bitmap (RGB565, rows top-down) and the
// native-window object the bitmap gives for EGL.
#ifndef DEMO3D_HOST_DISPLAY_H
#define DEMO3D_HOST_DISPLAY_H

#include <cstdint>
#include <vector>

#include "InterfaceObject.h"

class FailureInjection;
class NativeWindow;

class Bitmap : public InterfaceObject {
public:
    // RGB565: five bits of red, six of green, five of blue.
    static constexpr uint32_t kDepth = 16;
    static constexpr int kRedBits = 5;
    static constexpr int kGreenBits = 6;
    static constexpr int kBlueBits = 5;

    // The device's bitmaps are RGB565; the handset's own pictures (the handset drawn around
    // the screen) are 8-bit RGB, so that their gradients do not band. An Rgb8 bitmap never
    // reaches the applet.
    enum class Format { Rgb565, Rgb8 };

    Bitmap(ObjectCensus& census, FailureInjection& failures, uint32_t width, uint32_t height,
           Format format = Format::Rgb565);

    PlatformBitmap* Face() { return &facet.face; }
    uint32_t Width() const { return width; }
    uint32_t Height() const { return height; }
    Format PixelFormat() const { return format; }
    // RGB565 pixels, rows top-down, width pixels per row (none in an Rgb8 bitmap).
    const std::vector<uint16_t>& Pixels() const { return pixels; }
    // An Rgb8 bitmap's pixels, 3 bytes each, rows top-down (none in an RGB565 one).
    const std::vector<uint8_t>& Rgb8() const { return rgb8; }
    uint8_t* Rgb8ToDraw() { return rgb8.data(); }
    // For a bitmap of the handset's own that it draws into (the handset around the
    // screen): Width() x Height() pixels, rows top-down.
    uint16_t* PixelsToDraw() { return pixels.data(); }

    // Stores 8-bit RGBA pixels as GL reads them (rows bottom-up, rowBytes apart; 0 means
    // packed), flipped to top-down and converted to the bitmap's format; what lies
    // outside either size is left alone.
    void StoreGlPixels(const uint8_t* rgba, uint32_t sourceWidth, uint32_t sourceHeight, size_t rowBytes = 0);
    // The same for pixels GL has read as RGB565 already (GL_RGB, GL_UNSIGNED_SHORT_5_6_5).
    void StoreGlRgb565(const uint8_t* rows, uint32_t sourceWidth, uint32_t sourceHeight, size_t rowBytes);
    // One row as 8-bit RGB, 3 × width bytes, whichever the format.
    void RowAsRgb8(uint32_t row, uint8_t* out) const;

    static uint16_t ToRgb565(uint8_t red, uint8_t green, uint8_t blue);
    // count RGBA pixels to RGB565, as ToRgb565 does each.
    static void RgbaToRgb565(const uint8_t* rgba, uint16_t* out, size_t count);
    // count RGB565 pixels to 8-bit RGB (3 × count bytes).
    static void Rgb565ToRgb8(const uint16_t* pixels, uint8_t* out, size_t count);

private:
    static int GetInfo(PlatformBitmap* self, PlatformBitmapInfo* out, int size);
    static int QueryInterface(PlatformBitmap* self, PlatformInterfaceId id, void** out);
    static const PlatformBitmapTable table;

    Facet<PlatformBitmap> facet;
    FailureInjection& failures;
    uint32_t width;
    uint32_t height;
    Format format;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> rgb8;
    NativeWindow* window = nullptr;  // the live one, when there is one; not a reference
};

// What EGL renders into: for a window surface, the bitmap behind it.
class NativeWindow : public InterfaceObject {
public:
    NativeWindow(ObjectCensus& census, Bitmap& bitmap);

    PlatformInterface* Face() { return &facet.face; }
    Bitmap& Target() { return bitmap; }

private:
    void LastReleased() override;
    static const PlatformInterfaceTable table;

    Facet<PlatformInterface> facet;
    Bitmap& bitmap;  // holds one reference while alive
};

class Display : public InterfaceObject {
public:
    Display(ObjectCensus& census, FailureInjection& failures, Bitmap& deviceBitmap);

    PlatformDisplay* Face() { return &facet.face; }

private:
    void LastReleased() override;
    static int GetDeviceBitmap(PlatformDisplay* self, PlatformBitmap** out);
    static const PlatformDisplayTable table;

    Facet<PlatformDisplay> facet;
    FailureInjection& failures;
    Bitmap& deviceBitmap;  // holds one reference while alive
};

#endif
