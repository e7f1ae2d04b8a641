// A cubic room, 100.0 units on a side, drawn as a coloured floor and edge lines, in which
// solid shapes fly about and bounce off the walls: 15 spinning cubes, or 10 spheres that
// share one sphere mesh. One directional light follows the second shape.
#ifndef DEMO3D_BOUNCE_SCENE_H
#define DEMO3D_BOUNCE_SCENE_H

#include <cstdint>

#include "Fixed.h"
#include "Scene.h"
#include "Vector3.h"

class Shape;
class SphereMesh;

class BounceScene : public Scene {
public:
    static constexpr int kCubeCount = 15;
    static constexpr int kSphereCount = 10;
    static constexpr Fixed kWall = 0x320000;  // 50.0: the room's half width

    explicit BounceScene(bool useSpheres);
    // Frees the shapes whether or not Release ran, and the sphere mesh.
    ~BounceScene() override;

    // Builds fresh shapes at the centre with new colours and velocities. False, with
    // root null and nothing kept, when memory runs out (or a mesh is missing); false with
    // the shapes kept when GL reports a pending error.
    bool Init() override;
    void Release() override;
    // Nothing at all while root is null (Init failed or never ran). Without a second
    // shape the light is left off, since there is nothing for it to follow.
    void Draw() override;

    void DrawRoom();
    void CheckWalls();

    bool useSpheres;
    SphereMesh* sphereMesh;  // owned; shared by the spheres; null when it could not be made
    Vector3 roomVertices[24];
    uint8_t roomIndices[24];
    Fixed lightColor[4];
    Fixed lightPosition[4];
    uint8_t floorIndices[6];
    Fixed xMax, xMin, yMax, yMin, zMax, zMin;

private:
    Shape* MakeShape();
};

#endif
