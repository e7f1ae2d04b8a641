// The handset's picture around the screen: the skin's image with the device bitmap in
// its screen (each device pixel as a block of the screen's pixels, nearest, never
// blended), and a highlight over the regions of the keys held down. A bitmap smaller than
// the skin's device size is shown in the middle of the screen, black around it.
#ifndef DEMO3D_HOST_SKIN_COMPOSER_H
#define DEMO3D_HOST_SKIN_COMPOSER_H

#include <cstdint>
#include <string>
#include <vector>

#include "Display.h"
#include "FailureInjection.h"
#include "InterfaceObject.h"
#include "Skin.h"

class SkinComposer {
public:
    // Whether a device bitmap of this size fits the skin's screen; otherwise why not.
    static bool Fits(const Skin& skin, uint32_t width, uint32_t height, std::string* why);
    // A key's pixel while the key is held.
    static uint16_t Highlight(uint16_t pixel);

    // For device bitmaps of this size, which must fit.
    SkinComposer(Skin skin, uint32_t screenWidth, uint32_t screenHeight);
    SkinComposer(const SkinComposer&) = delete;
    SkinComposer& operator=(const SkinComposer&) = delete;

    // The picture with this frame in the screen and these keys (platform codes) held.
    const Bitmap& Compose(const Bitmap& screen, const std::vector<uint16_t>& held);
    const Bitmap& Composed() const { return *composed; }
    const Skin& Shown() const { return skin; }
    uint32_t Width() const { return skin.width; }
    uint32_t Height() const { return skin.height; }

private:
    Skin skin;
    // The composed picture is a bitmap like the device's, so that whatever takes frames
    // takes it as it is; it belongs to no applet, hence its own census.
    ObjectCensus census;
    FailureInjection failures;
    Bitmap* composed;
    // For each pixel column and row of the screen, the device bitmap's, or -1 for the
    // black around a smaller bitmap.
    std::vector<int32_t> sourceColumn;
    std::vector<int32_t> sourceRow;
};

#endif
