/*
 * Draws the skin, the device's frame and the held keys into one RGB bitmap that is kept between
 * calls. Prepare builds what depends on the scale: the bare picture in base, the output bitmap and
 * the tables from screen pixels to device pixels. Compose then rewrites just the screen area and
 * the keys, relying on the rest being there already. For that, litNow has to name the keys
 * currently drawn lit, and a change of scale has to go through Prepare, which resets all of this
 * together.
 */
#include "SkinComposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each pixel's cover by a key is counted at this many points across and down.
constexpr int kSamples = 4;

// Screen pixel index -> device bitmap index (or -1), for one axis.
std::vector<int32_t> SourceIndices(int64_t screenSide, uint32_t deviceSide, uint32_t bitmapSide)
{
    std::vector<int32_t> indices(static_cast<size_t>(screenSide));
    // Half the spare room goes before the bitmap. For a bitmap 176 wide on a 240 device, offset is
    // 32; with 480 screen pixels, index 100 is device pixel 50 and bitmap pixel 18, while index 20
    // is device pixel 10, left of the bitmap, and gives -1.
    int64_t offset = (int64_t{deviceSide} - bitmapSide) / 2;
    for (int64_t index = 0; index < screenSide; ++index) {
        int64_t device = index * deviceSide / screenSide;
        int64_t source = device - offset;
        indices[static_cast<size_t>(index)] = source >= 0 && source < bitmapSide ? static_cast<int32_t>(source) : -1;
    }
    return indices;
}

// From one channel value towards another by weight/of, rounded.
uint8_t Mix(uint8_t from, uint8_t to, uint32_t weight, uint32_t of)
{
    // Worked in double because the target may be below the start, where unsigned arithmetic would
    // wrap. From 28 towards 255 by 128/255 moves 113.9 and gives 142.
    double moved = (static_cast<double>(to) - from) * weight / of;
    return static_cast<uint8_t>(std::lround(from + moved));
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

SkinComposer::SkinComposer(Skin skin_, uint32_t screenWidth_, uint32_t screenHeight_, uint32_t scale_)
    : skin(std::move(skin_)), screenWidth(screenWidth_), screenHeight(screenHeight_), scale(std::max(1u, scale_))
{
    Prepare();
}

void SkinComposer::SetScale(uint32_t scale_)
{
    // Raised to 1 before the comparison, so that asking for 0 at scale 1 rebuilds nothing.
    scale_ = std::max(1u, scale_);
    if (scale_ != scale) {
        scale = scale_;
        Prepare();
    }
}

// The skin at this scale over the background: from the rendering made for it, or for a
// scale that divides it, each of whose pixels then stands for a block.
void SkinComposer::Prepare()
{
    const SkinPicture& picture = skin.PictureFor(scale);
    // With renderings 1 to 4 present, scale 6 draws from the one at 3, and each of its pixels
    // fills a 2 by 2 block.
    uint32_t block = scale / picture.scale;
    uint32_t width = skin.width * scale;
    uint32_t height = skin.height * scale;
    base.assign(static_cast<size_t>(width) * height * 3, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = picture.rgba.data() + static_cast<size_t>(y / block) * picture.width * 4;
        uint8_t* out = base.data() + static_cast<size_t>(y) * width * 3;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* rgba = row + static_cast<size_t>(x / block) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                out[x * 3 + channel] = Mix(kBackground[channel], rgba[channel], rgba[3], 255);
            }
        }
    }
    // The old bitmap is given up here, so a reference from Compose or Composed must not be kept
    // across a change of scale.
    if (composed != nullptr) {
        composed->Release();
    }
    composed = census.Make<Bitmap>(failures, width, height, Bitmap::Format::Rgb8);
    std::memcpy(composed->Rgb8ToDraw(), base.data(), base.size());
    sourceColumn = SourceIndices(int64_t{skin.screen.width} * scale, skin.deviceWidth, screenWidth);
    sourceRow = SourceIndices(int64_t{skin.screen.height} * scale, skin.deviceHeight, screenHeight);
    // The cached offsets and colours belong to the old width and base, and the fresh bitmap has no
    // key lit.
    lit.clear();
    litNow.clear();
}

const std::vector<SkinComposer::LitPixel>& SkinComposer::LitPixels(const KeyRegion& key)
{
    auto found = lit.find(key.Code());
    if (found != lit.end()) {
        return found->second;
    }
    // A map's entries stay put when others are added, so the returned reference holds until
    // Prepare clears the map.
    std::vector<LitPixel>& pixels = lit[key.Code()];
    SkinRect bounds = key.Bounds();
    int64_t width = int64_t{skin.width} * scale;
    int64_t height = int64_t{skin.height} * scale;
    // Clipping to the picture keeps each offset inside base even where a key's bounds reach past
    // the edge.
    int64_t left = std::max<int64_t>(0, int64_t{bounds.x} * scale);
    int64_t top = std::max<int64_t>(0, int64_t{bounds.y} * scale);
    int64_t right = std::min<int64_t>(width, (int64_t{bounds.x} + bounds.width) * scale);
    int64_t bottom = std::min<int64_t>(height, (int64_t{bounds.y} + bounds.height) * scale);
    // The distance between sample points in skin pixels, the unit of the key shapes. At scale 2 it
    // is 1/8, so pixel 10 is sampled at 5.0625, 5.1875, 5.3125 and 5.4375.
    double step = 1.0 / (kSamples * static_cast<double>(scale));
    for (int64_t y = top; y < bottom; ++y) {
        for (int64_t x = left; x < right; ++x) {
            uint32_t cover = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    cover += key.ContainsPoint(static_cast<double>(x) / scale + (sx + 0.5) * step,
                                               static_cast<double>(y) / scale + (sy + 0.5) * step)
                                 ? 1
                                 : 0;
                }
            }
            if (cover == 0) {
                continue;
            }
            LitPixel pixel{static_cast<size_t>((y * width + x) * 3), {0, 0, 0}};
            // Blending starts from base, not from the composed picture, so a key held over many
            // frames does not grow brighter. A pixel covered at 8 of its 16 points moves 8/32, a
            // quarter of the way.
            for (int channel = 0; channel < 3; ++channel) {
                // Halfway to the highlight where the key covers the whole pixel.
                pixel.rgb[channel] = Mix(base[pixel.offset + static_cast<size_t>(channel)], kHighlight[channel], cover,
                                         2 * kSamples * kSamples);
            }
            pixels.push_back(pixel);
        }
    }
    return pixels;
}

void SkinComposer::Restore(const KeyRegion& key)
{
    uint8_t* out = composed->Rgb8ToDraw();
    // These are exactly the pixels that lighting the key changed, so copying them from base undoes
    // it.
    for (const LitPixel& pixel : LitPixels(key)) {
        std::memcpy(out + pixel.offset, base.data() + pixel.offset, 3);
    }
}

const Bitmap& SkinComposer::Compose(const Bitmap& screen, const std::vector<uint16_t>& held)
{
    uint8_t* out = composed->Rgb8ToDraw();
    size_t width = static_cast<size_t>(skin.width) * scale;
    size_t screenLeft = static_cast<size_t>(skin.screen.x) * scale;
    size_t screenTop = static_cast<size_t>(skin.screen.y) * scale;
    const std::vector<uint16_t>& source = screen.Pixels();
    rowRgb.resize(static_cast<size_t>(screen.Width()) * 3);
    // No table entry is below -1, so the first row inside the bitmap is converted; further screen
    // rows showing the same device row reuse rowRgb.
    int32_t lastRow = -2;
    for (size_t row = 0; row < sourceRow.size(); ++row) {
        int32_t sourceY = sourceRow[row];
        uint8_t* target = out + ((screenTop + row) * width + screenLeft) * 3;
        bool inside = sourceY >= 0 && static_cast<uint32_t>(sourceY) < screen.Height();
        if (inside && sourceY != lastRow) {
            screen.RowAsRgb8(static_cast<uint32_t>(sourceY), rowRgb.data());
            lastRow = sourceY;
        }
        for (size_t column = 0; column < sourceColumn.size(); ++column) {
            int32_t sourceX = sourceColumn[column];
            if (inside && sourceX >= 0 && static_cast<uint32_t>(sourceX) < screen.Width() && !source.empty()) {
                std::memcpy(target + column * 3, rowRgb.data() + static_cast<size_t>(sourceX) * 3, 3);
            } else {
                // Black is written out, since the bitmap still holds the previous frame.
                std::memset(target + column * 3, 0, 3);
            }
        }
    }
    std::vector<uint16_t> keys = held;
    // Both unique and the binary search below need the codes in order.
    std::sort(keys.begin(), keys.end());
    // A key held twice (from the keyboard and the mouse) is lit once.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Released keys are restored before held ones are drawn; the other way round, a released key
    // would wipe the pixels it shares with a held neighbour.
    for (uint16_t code : litNow) {
        const KeyRegion* key = skin.KeyWithCode(code);
        if (key != nullptr && !std::binary_search(keys.begin(), keys.end(), code)) {
            Restore(*key);
        }
    }
    litNow.clear();
    for (uint16_t code : keys) {
        const KeyRegion* key = skin.KeyWithCode(code);
        // A code without a region on this skin is passed over and stays out of litNow.
        if (key == nullptr) {
            continue;
        }
        for (const LitPixel& pixel : LitPixels(*key)) {
            std::memcpy(out + pixel.offset, pixel.rgb, 3);
        }
        litNow.push_back(code);
    }
    return *composed;
}
