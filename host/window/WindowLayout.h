// Where the handset's picture sits in a window or on a screen: at the largest whole-number
// scale at which it fits, centred, the rest of the area a plain background. Whole numbers
// keep each pixel of the picture a square block, as the snapshots have it.
#ifndef DEMO3D_HOST_WINDOW_LAYOUT_H
#define DEMO3D_HOST_WINDOW_LAYOUT_H

#include <cstdint>

struct AreaSize {
    int32_t width;
    int32_t height;
};

class WindowLayout {
public:
    // The largest whole scale, at most largest, at which a picture of this size fits an
    // area of this size; at least 1, even when the area is smaller than the picture.
    static uint32_t LargestFit(AreaSize picture, AreaSize area, uint32_t largest);

    // The picture at the largest scale that fits the area (at most largest), centred.
    WindowLayout(AreaSize picture, AreaSize area, uint32_t largest);

    uint32_t Scale() const { return scale; }
    // The picture's top-left corner in the area; negative when even scale 1 overflows it.
    int32_t Left() const { return left; }
    int32_t Top() const { return top; }
    AreaSize Picture() const { return picture; }
    AreaSize Area() const { return area; }
    // The picture's pixel under the area's point (x, y); false when the point is off the picture.
    bool PictureAt(int32_t x, int32_t y, int32_t* pictureX, int32_t* pictureY) const;

private:
    AreaSize picture;
    AreaSize area;
    uint32_t scale;
    int32_t left;
    int32_t top;
};

#endif
