#include "SkinComposer.h"

#include <algorithm>

namespace {

constexpr uint8_t kHighlight[3] = {0x4F, 0xC3, 0xF7};

// Screen pixel index -> device bitmap index (or -1), for one axis.
std::vector<int32_t> SourceIndices(int32_t screenSide, uint32_t deviceSide, uint32_t bitmapSide)
{
    std::vector<int32_t> indices(static_cast<size_t>(screenSide));
    int64_t offset = (int64_t{deviceSide} - bitmapSide) / 2;
    for (int32_t index = 0; index < screenSide; ++index) {
        int64_t device = int64_t{index} * deviceSide / screenSide;
        int64_t source = device - offset;
        indices[static_cast<size_t>(index)] = source >= 0 && source < bitmapSide ? static_cast<int32_t>(source) : -1;
    }
    return indices;
}

}  // namespace

bool SkinComposer::Fits(const Skin& skin, uint32_t width, uint32_t height, std::string* why)
{
    if (width <= skin.deviceWidth && height <= skin.deviceHeight) {
        return true;
    }
    *why = std::to_string(width) + "x" + std::to_string(height) + " does not fit the screen of the skin " + skin.name +
           ", " + std::to_string(skin.deviceWidth) + "x" + std::to_string(skin.deviceHeight) + " device pixels";
    return false;
}

uint16_t SkinComposer::Highlight(uint16_t pixel)
{
    uint8_t rgb[3];
    Bitmap::Rgb565ToRgb8(&pixel, rgb, 1);
    for (int channel = 0; channel < 3; ++channel) {
        rgb[channel] = static_cast<uint8_t>((rgb[channel] + kHighlight[channel] + 1) / 2);
    }
    return Bitmap::ToRgb565(rgb[0], rgb[1], rgb[2]);
}

SkinComposer::SkinComposer(Skin skin_, uint32_t screenWidth, uint32_t screenHeight)
    : skin(std::move(skin_)),
      composed(census.Make<Bitmap>(failures, skin.width, skin.height)),
      sourceColumn(SourceIndices(skin.screen.width, skin.deviceWidth, screenWidth)),
      sourceRow(SourceIndices(skin.screen.height, skin.deviceHeight, screenHeight))
{
}

const Bitmap& SkinComposer::Compose(const Bitmap& screen, const std::vector<uint16_t>& held)
{
    uint16_t* out = composed->PixelsToDraw();
    std::copy(skin.pixels.begin(), skin.pixels.end(), out);
    const std::vector<uint16_t>& source = screen.Pixels();
    for (int32_t row = 0; row < skin.screen.height; ++row) {
        int32_t sourceY = sourceRow[static_cast<size_t>(row)];
        uint16_t* target = out + static_cast<size_t>(skin.screen.y + row) * skin.width + skin.screen.x;
        for (int32_t column = 0; column < skin.screen.width; ++column) {
            int32_t sourceX = sourceColumn[static_cast<size_t>(column)];
            bool inside = sourceY >= 0 && sourceX >= 0 && static_cast<uint32_t>(sourceY) < screen.Height() &&
                          static_cast<uint32_t>(sourceX) < screen.Width();
            target[column] =
                inside ? source[static_cast<size_t>(sourceY) * screen.Width() + static_cast<size_t>(sourceX)] : 0;
        }
    }
    std::vector<uint16_t> keys = held;
    std::sort(keys.begin(), keys.end());
    // A key held twice (from the keyboard and the mouse) is lit once.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (uint16_t code : keys) {
        const KeyRegion* key = skin.KeyWithCode(code);
        if (key == nullptr) {
            continue;
        }
        SkinRect bounds = key->Bounds();
        int32_t right = std::min<int32_t>(bounds.x + bounds.width, static_cast<int32_t>(skin.width));
        int32_t bottom = std::min<int32_t>(bounds.y + bounds.height, static_cast<int32_t>(skin.height));
        for (int32_t y = std::max(0, bounds.y); y < bottom; ++y) {
            for (int32_t x = std::max(0, bounds.x); x < right; ++x) {
                if (key->Contains(x, y)) {
                    uint16_t& pixel = out[static_cast<size_t>(y) * skin.width + static_cast<size_t>(x)];
                    pixel = Highlight(pixel);
                }
            }
        }
    }
    return *composed;
}
