// The built-in spacecraft mesh, one flat normal per triangle.
#ifndef DEMO3D_MESH_MODEL_H
#define DEMO3D_MESH_MODEL_H

#include <cstdint>

#include "Shape.h"

struct MeshData {
    static constexpr int kTriangles = 142;
    static constexpr int kVertices = 82;

    MeshData();

    uint8_t indices[kTriangles * 3];
    Vector3 vertices[kVertices];
    Vector3 normals[kTriangles];
};

class MeshModel : public Shape {
public:
    MeshModel(Fixed x, Fixed y, Fixed z, Fixed width, Fixed height, Fixed depth, int16_t drawMode);
    ~MeshModel() override;

    void Draw() override;

    int16_t drawMode;  // 0 outline, 1 solid, 2 solid with black outline
    MeshData* mesh;    // owned; null when it could not be allocated
};

#endif
