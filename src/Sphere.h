// A ball of radius 10.0 drawn from a latitude/longitude mesh that all spheres of a
// scene share.
#ifndef DEMO3D_SPHERE_H
#define DEMO3D_SPHERE_H

#include <cstdint>

#include "Shape.h"

class SphereMesh {
public:
    static constexpr int kStrips = 5;
    static constexpr int kStripLength = 22;
    static constexpr int kEntries = kStrips * kStripLength;

    SphereMesh();

    Vector3 normals[kEntries];
    Vector3 vertices[kEntries];
    uint8_t indices[kEntries];
};

class Sphere : public Shape {
public:
    // The mesh is not owned and must outlive the sphere.
    Sphere(Fixed x, Fixed y, Fixed z, SphereMesh* mesh);
    ~Sphere() override;

    void Draw() override;

    SphereMesh* mesh;
};

#endif
