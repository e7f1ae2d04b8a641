// Three ropes of point masses, red, blue and green, each dragged through space by its
// head, which bounces inside a fixed box and carries a spinning cube. The keypad steers
// the heads. The ropes are built once and only advance while the scene is drawn, so a
// return to the scene continues where it left off.
#ifndef DEMO3D_SPRING_SCENE_H
#define DEMO3D_SPRING_SCENE_H

#include <cstdint>

#include "Scene.h"
#include "Vector3.h"

class Box;
class PtrList;
class SpringSystem;

class SpringScene : public Scene {
public:
    static constexpr int32_t kRopeCount = 3;
    static constexpr int32_t kParticleCount = 40;
    static constexpr Fixed kStepTime = 327;  // about 0.005
    static constexpr int kStepsPerFrame = 10;

    SpringScene();
    ~SpringScene() override;

    bool Init() override;
    void Draw() override;
    bool HandleKey(uint32_t key) override;

    void SteerX(int32_t a);
    void SteerY(int32_t a);

    // Null both when any rope, the list or the box could not be built: the scene then
    // draws nothing and ignores steering.
    PtrList* chains;  // SpringSystem objects, red, blue, green; owned with the systems
    Box* headBox;     // drawn at every head in turn; owned
    Vector3 lineVertices[kParticleCount];
    uint8_t lineIndices[kParticleCount];

private:
    SpringSystem* Rope(int32_t index) const;
    void FreeAll();
};

#endif
