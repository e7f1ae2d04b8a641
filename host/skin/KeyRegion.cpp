/*
 * Builds the shapes of a skin's keys, tests pixels and points against them, and translates key
 * names into platform codes. Both shapes share the corners vector: a rectangle keeps two opposite
 * corners there, a polygon its whole outline, and the rectangle flag decides how the vector is
 * read. Contains settles polygons itself in whole numbers and passes rectangles on to
 * ContainsPoint at the pixel's centre.
 */
#include "KeyRegion.h"

#include <algorithm>

#include "PlatformContract.h"

namespace {

struct KeyName {
    const char* name;
    uint16_t code;
};

// Both CodeOf and KnownNames read this table, so a name added here is accepted and listed in
// messages at once, in this order.
const KeyName kKeys[] = {
    {"0", PLATFORM_KEY_0},       {"1", PLATFORM_KEY_1},         {"2", PLATFORM_KEY_2},
    {"3", PLATFORM_KEY_3},       {"4", PLATFORM_KEY_4},         {"5", PLATFORM_KEY_5},
    {"6", PLATFORM_KEY_6},       {"7", PLATFORM_KEY_7},         {"8", PLATFORM_KEY_8},
    {"9", PLATFORM_KEY_9},       {"star", PLATFORM_KEY_STAR},   {"pound", PLATFORM_KEY_POUND},
    {"select", PLATFORM_KEY_SELECT}, {"up", PLATFORM_KEY_UP},   {"down", PLATFORM_KEY_DOWN},
    {"left", PLATFORM_KEY_LEFT}, {"right", PLATFORM_KEY_RIGHT},
};

}  // namespace

KeyRegion::KeyRegion(std::string name_, uint16_t code_, std::vector<SkinPoint> corners_, bool rectangle_,
                     int32_t radius_)
    : name(std::move(name_)), code(code_), corners(std::move(corners_)), rectangle(rectangle_), radius(radius_)
{
}

KeyRegion KeyRegion::Rectangle(std::string name, uint16_t code, SkinRect rect, int32_t radius)
{
    // A 30x21 key gets a radius of at most 10. ContainsPoint relies on this bound: with a larger
    // radius the corner squares would overlap. std::clamp needs its upper bound not below 0, so
    // the sides must not be negative.
    radius = std::clamp(radius, 0, std::min(rect.width, rect.height) / 2);
    return KeyRegion(std::move(name), code, {{rect.x, rect.y}, {rect.x + rect.width, rect.y + rect.height}}, true,
                     radius);
}

KeyRegion KeyRegion::Polygon(std::string name, uint16_t code, std::vector<SkinPoint> corners)
{
    // The corners are taken unchecked; the caller brings enough of them, and Bounds reads the
    // first without asking.
    return KeyRegion(std::move(name), code, std::move(corners), false, 0);
}

// The match is exact, case included, and *code is left as it was when no name matches.
bool KeyRegion::CodeOf(const std::string& name, uint16_t* code)
{
    for (const KeyName& key : kKeys) {
        if (name == key.name) {
            *code = key.code;
            return true;
        }
    }
    return false;
}

std::string KeyRegion::KnownNames()
{
    std::string names;
    for (const KeyName& key : kKeys) {
        names += (names.empty() ? "" : ", ") + std::string(key.name);
    }
    return names;
}

bool KeyRegion::Contains(int32_t x, int32_t y) const
{
    if (rectangle) {
        return ContainsPoint(x + 0.5, y + 0.5);
    }
    // Even-odd rule at the pixel's centre; doubled coordinates keep it in whole numbers.
    int64_t px = 2 * int64_t{x} + 1;
    int64_t py = 2 * int64_t{y} + 1;
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        int64_t xi = 2 * int64_t{corners[i].x};
        int64_t yi = 2 * int64_t{corners[i].y};
        int64_t xj = 2 * int64_t{corners[j].x};
        int64_t yj = 2 * int64_t{corners[j].y};
        // py is odd and the doubled corners are even, so no corner ever lies on the tested row. A
        // horizontal edge has both ends on one side and is skipped here, so yj - yi below is never
        // zero.
        if ((yi > py) == (yj > py)) {
            continue;
        }
        // The edge crosses the pixel's row: is the crossing right of the centre?
        // (px - xi) * (yj - yi) < (xj - xi) * (py - yi), signs folded for yj < yi.
        int64_t lhs = (px - xi) * (yj - yi);
        int64_t rhs = (xj - xi) * (py - yi);
        // For the triangle (0,0), (4,0), (0,4) and pixel (1,1), px and py are 3. The left edge
        // gives 24 < 0, no flip; the slanted one, with yj < yi, gives -24 > -40, a flip, so the
        // pixel is inside.
        if (yj > yi ? lhs < rhs : lhs > rhs) {
            inside = !inside;
        }
    }
    return inside;
}

bool KeyRegion::ContainsPoint(double x, double y) const
{
    if (rectangle) {
        double left = corners[0].x;
        double top = corners[0].y;
        double right = corners[1].x;
        double bottom = corners[1].y;
        if (x < left || x >= right || y < top || y >= bottom) {
            return false;
        }
        // In a corner's square, inside its quarter circle only.
        double cx = x < left + radius ? left + radius : x > right - radius ? right - radius : x;
        double cy = y < top + radius ? top + radius : y > bottom - radius ? bottom - radius : y;
        double dx = x - cx;
        double dy = y - cy;
        double r = radius;
        return dx * dx + dy * dy <= r * r;
    }
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        double xi = corners[i].x;
        double yi = corners[i].y;
        double xj = corners[j].x;
        double yj = corners[j].y;
        // Comparing both ends with the same strict test counts a corner shared by two edges
        // consistently, and lets no horizontal edge reach the division by yj - yi.
        if ((yi > y) != (yj > y) && x < xi + (xj - xi) * (y - yi) / (yj - yi)) {
            inside = !inside;
        }
    }
    return inside;
}

SkinRect KeyRegion::Bounds() const
{
    if (rectangle) {
        return {corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y};
    }
    int32_t left = corners[0].x;
    int32_t right = corners[0].x;
    int32_t top = corners[0].y;
    int32_t bottom = corners[0].y;
    for (const SkinPoint& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    // Corners lie on pixel boundaries, so right and bottom are exclusive and no 1 is added:
    // corners at x = 2 and x = 10 span pixels 2 to 9, a width of 8.
    return {left, top, right - left, bottom - top};
}
