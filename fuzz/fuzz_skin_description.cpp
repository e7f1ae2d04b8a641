// Arbitrary bytes as a skin's description, for a picture of 312x732. Reading may refuse
// it, with one line that names the file, but never crash or let an exception escape; a
// description it takes must hold only regions inside the picture and each key once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Skin.h"

namespace {

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Skin skin;
    skin.width = 312;
    skin.height = 732;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!Skin::Describe(text, "skin.json", &skin, &error)) {
        Require(error.rfind("skin.json: ", 0) == 0);
        Require(error.find('\n') == std::string::npos);
        return 0;
    }
    Require(skin.screen.x >= 0 && skin.screen.y >= 0 && skin.screen.width > 0 && skin.screen.height > 0);
    Require(int64_t{skin.screen.x} + skin.screen.width <= 312 && int64_t{skin.screen.y} + skin.screen.height <= 732);
    Require(skin.deviceWidth >= 1 && skin.deviceHeight >= 1);
    std::set<uint16_t> codes;
    for (const KeyRegion& key : skin.keys) {
        Require(codes.insert(key.Code()).second);
        SkinRect bounds = key.Bounds();
        Require(bounds.x >= 0 && bounds.y >= 0 && bounds.x + bounds.width <= 312 && bounds.y + bounds.height <= 732);
        // Every pixel of a key lies in its bounds.
        for (int32_t y = bounds.y - 1; y <= bounds.y + bounds.height && y < 740; ++y) {
            Require(!key.Contains(bounds.x - 1, y) && !key.Contains(bounds.x + bounds.width, y));
        }
        Require(skin.KeyWithCode(key.Code()) == &key);
    }
    return 0;
}
