// A skin: the picture of a handset around the screen, read from a folder that holds
// skin.png (the picture, 8-bit RGBA: transparent outside the handset's body), skin.json
// (its description), and optionally skin@2x.png to skin@4x.png (the same drawing rendered
// at that many times the size, for a window's larger scales):
//
//   {"name": "candybar240",
//    "screen": {"x": 36, "y": 60, "width": 240, "height": 320},   the screen in the picture
//    "device": {"width": 240, "height": 320},                     its size in device pixels
//    "keys": [{"key": "5", "rect": [x, y, width, height], "radius": r},  (r: its corners, optional)
//             {"key": "up", "polygon": [[x, y], [x, y], [x, y], ...]}, ...]}
//
// Each key is one of KeyRegion's names and appears once. Anything that does not hold to
// this is refused with one line naming the file and what is wrong with it.
#ifndef DEMO3D_HOST_SKIN_H
#define DEMO3D_HOST_SKIN_H

#include <cstdint>
#include <string>
#include <vector>

#include "KeyRegion.h"

// One rendering of the skin's picture.
struct SkinPicture {
    uint32_t scale = 1;  // times the size of skin.png
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // 8-bit RGBA, not premultiplied, rows top-down
};

struct Skin {
    static constexpr const char* kImageFile = "skin.png";
    // The largest scale of a rendering beside skin.png (skin@4x.png).
    static constexpr uint32_t kLargestRendering = 4;
    static constexpr const char* kDescriptionFile = "skin.json";
    static constexpr uint32_t kLargestSide = 4096;
    static constexpr size_t kLargestDescription = 1u << 20;
    static constexpr size_t kLargestKeys = 64;
    static constexpr size_t kLargestCorners = 64;

    // Reads the skin in folder; false with "FILE: fault" in error otherwise.
    static bool Load(const std::string& folder, Skin* skin, std::string* error);
    // Reads a description (the text of skin.json, named path in messages) for a picture
    // of the skin's width and height, which are set already; false with "path: fault".
    static bool Describe(const std::string& text, const std::string& path, Skin* skin, std::string* error);

    // The key whose region holds the picture's pixel (x, y), or null.
    const KeyRegion* KeyAt(int32_t x, int32_t y) const;
    const KeyRegion* KeyWithCode(uint16_t code) const;
    // The rendering to draw the picture at this scale from: the largest whose scale
    // divides it (skin.png at least).
    const SkinPicture& PictureFor(uint32_t scale) const;
    // The file name of the rendering at this scale.
    static std::string ImageFile(uint32_t scale);

    std::string name;
    uint32_t width = 0;  // the picture's
    uint32_t height = 0;
    std::vector<SkinPicture> pictures;  // skin.png first, then the larger renderings by scale
    SkinRect screen{0, 0, 0, 0};
    uint32_t deviceWidth = 0;
    uint32_t deviceHeight = 0;
    std::vector<KeyRegion> keys;
};

#endif
