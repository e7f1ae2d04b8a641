/*
 * Fits a picture into an area by whole-number division, and turns points of the area back into
 * picture pixels with the scale and corner the constructor fixed.
 */
#include "WindowLayout.h"

#include <algorithm>

uint32_t WindowLayout::LargestFit(AreaSize picture, AreaSize area, uint32_t largest)
{
    if (picture.width < 1 || picture.height < 1 || area.width < picture.width || area.height < picture.height) {
        return 1;
    }
    uint32_t across = static_cast<uint32_t>(area.width / picture.width);
    uint32_t down = static_cast<uint32_t>(area.height / picture.height);
    return std::max(1u, std::min({across, down, largest}));
}

WindowLayout::WindowLayout(AreaSize picture_, AreaSize area_, uint32_t largest)
    : picture(picture_), area(area_), scale(LargestFit(picture_, area_, largest))
{
    int64_t shownWidth = int64_t{picture.width} * scale;
    int64_t shownHeight = int64_t{picture.height} * scale;
    // A 240x320 picture in a 1000x700 area gets scale min(4, 2) = 2, so left is (1000 - 480) / 2 =
    // 260 and top is 30.
    left = static_cast<int32_t>((area.width - shownWidth) / 2);
    top = static_cast<int32_t>((area.height - shownHeight) / 2);
}

bool WindowLayout::PictureAt(int32_t x, int32_t y, int32_t* pictureX, int32_t* pictureY) const
{
    int64_t dx = int64_t{x} - left;
    int64_t dy = int64_t{y} - top;
    // Tested before dividing: division rounds toward zero, so a point just left of the picture
    // would otherwise land in column 0.
    if (dx < 0 || dy < 0) {
        return false;
    }
    int64_t px = dx / scale;
    int64_t py = dy / scale;
    if (px >= picture.width || py >= picture.height) {
        return false;
    }
    *pictureX = static_cast<int32_t>(px);
    *pictureY = static_cast<int32_t>(py);
    return true;
}
