// A key of a skin: the part of the handset's picture that sends one platform key, as a
// rectangle (its corners rounded by a radius, as the key is drawn) or a polygon in the
// picture's pixels.
#ifndef DEMO3D_HOST_KEY_REGION_H
#define DEMO3D_HOST_KEY_REGION_H

#include <cstdint>
#include <string>
#include <vector>

struct SkinPoint {
    int32_t x;
    int32_t y;
};

struct SkinRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

class KeyRegion {
public:
    // A radius larger than half the shorter side is taken as that half.
    static KeyRegion Rectangle(std::string name, uint16_t code, SkinRect rect, int32_t radius = 0);
    // At least three corners, in order around the shape.
    static KeyRegion Polygon(std::string name, uint16_t code, std::vector<SkinPoint> corners);

    // The platform code of a key's name (0-9, star, pound, select, up, down, left, right);
    // false for any other name.
    static bool CodeOf(const std::string& name, uint16_t* code);
    // The names CodeOf knows, for messages.
    static std::string KnownNames();

    const std::string& Name() const { return name; }
    uint16_t Code() const { return code; }
    // Whether the pixel at (x, y) belongs to the key: its centre lies inside the shape.
    bool Contains(int32_t x, int32_t y) const;
    // Whether the point (x, y) of the picture, in pixels (a pixel's centre is at +0.5),
    // lies inside the shape: for how much of a pixel a key covers, at any scale.
    bool ContainsPoint(double x, double y) const;
    int32_t Radius() const { return radius; }
    // The smallest rectangle of pixels that holds every pixel of the key.
    SkinRect Bounds() const;

private:
    KeyRegion(std::string name, uint16_t code, std::vector<SkinPoint> corners, bool rectangle, int32_t radius);

    std::string name;
    uint16_t code;
    std::vector<SkinPoint> corners;  // a rectangle: top-left and bottom-right (exclusive)
    bool rectangle;
    int32_t radius;  // a rectangle's corners
};

#endif
