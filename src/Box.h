// A cuboid of six faces with flat normals, drawn as outlines, solid, or solid with a
// black outline, optionally without its bottom and back faces, and spinning.
#ifndef DEMO3D_BOX_H
#define DEMO3D_BOX_H

#include <cstdint>

#include "Shape.h"

class Box : public Shape {
public:
    Box(Fixed x, Fixed y, Fixed z, Fixed width, Fixed height, Fixed depth, int16_t drawMode, bool omitBottomBack);
    ~Box() override;

    void Draw() override;
    void SetSpin(int32_t x, int32_t y, int32_t z);

    bool omitBottomBack;
    bool frontOnly;  // draw the front face alone; set and cleared by the user around a Draw
    Vector3 vertices[24];
    Vector3 normals[24];
    uint8_t indices[24];
    int16_t drawMode;  // 0 outline, 1 solid, 2 solid with black outline
    int32_t spinStep[3];
    int32_t spinAngle[3];
};

#endif
