// The handset's picture around the screen, at 8 bits a channel: the skin's rendering for
// the scale asked for (drawn at that size by the skins' generator) over a plain
// background where the skin is transparent, the device bitmap in its screen (each device
// pixel a block of the screen's pixels, nearest, never blended, so that the screen holds
// exactly the snapshot's pixels), and the keys held down lit in their own shapes, their
// edges antialiased. A bitmap smaller than the skin's device size is shown in the middle
// of the screen, black around it.
#ifndef DEMO3D_HOST_SKIN_COMPOSER_H
#define DEMO3D_HOST_SKIN_COMPOSER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Display.h"
#include "FailureInjection.h"
#include "InterfaceObject.h"
#include "Skin.h"

class SkinComposer {
public:
    // Behind the skin where it is transparent, and around the picture in a larger window:
    // a dark grey that neither the skin's light keys nor a black screen blend into.
    static constexpr uint8_t kBackground[3] = {0x1C, 0x1E, 0x22};
    // A held key's colour is blended halfway towards this one where the key covers a pixel.
    static constexpr uint8_t kHighlight[3] = {0x4F, 0xC3, 0xF7};

    // Whether a device bitmap of this size fits the skin's screen; otherwise why not.
    static bool Fits(const Skin& skin, uint32_t width, uint32_t height, std::string* why);

    // For device bitmaps of this size, which must fit; the skin has skin.png at least.
    SkinComposer(Skin skin, uint32_t screenWidth, uint32_t screenHeight, uint32_t scale = 1);
    SkinComposer(const SkinComposer&) = delete;
    SkinComposer& operator=(const SkinComposer&) = delete;

    // From now on the picture at this scale (whole, at least 1).
    void SetScale(uint32_t scale);
    uint32_t Scale() const { return scale; }

    // The picture with this frame in the screen and these keys (platform codes) held.
    const Bitmap& Compose(const Bitmap& screen, const std::vector<uint16_t>& held);
    const Bitmap& Composed() const { return *composed; }
    const Skin& Shown() const { return skin; }
    // The picture's size at scale 1; the composed bitmap is Scale() times that.
    uint32_t Width() const { return skin.width; }
    uint32_t Height() const { return skin.height; }

private:
    struct LitPixel {
        size_t offset;  // into the picture's bytes
        uint8_t rgb[3];
    };

    void Prepare();
    const std::vector<LitPixel>& LitPixels(const KeyRegion& key);
    void Restore(const KeyRegion& key);

    Skin skin;
    uint32_t screenWidth;
    uint32_t screenHeight;
    uint32_t scale;
    // The composed picture is a bitmap like the device's, so that whatever takes frames
    // takes it as it is; it belongs to no applet, hence its own census.
    ObjectCensus census;
    FailureInjection failures;
    Bitmap* composed = nullptr;
    std::vector<uint8_t> base;  // the skin at this scale over the background, 8-bit RGB
    // For each pixel column and row of the screen, the device bitmap's, or -1 for the
    // black around a smaller bitmap.
    std::vector<int32_t> sourceColumn;
    std::vector<int32_t> sourceRow;
    std::map<uint16_t, std::vector<LitPixel>> lit;  // by key code, at this scale
    std::vector<uint16_t> litNow;                   // the keys drawn lit in the picture
    std::vector<uint8_t> rowRgb;                    // one row of the device bitmap
};

#endif
