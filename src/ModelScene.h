// The green spacecraft, solid and lit by a light fixed to the viewer, tumbling one
// degree per frame about each axis.
#ifndef DEMO3D_MODEL_SCENE_H
#define DEMO3D_MODEL_SCENE_H

#include "Fixed.h"
#include "Scene.h"

class ModelScene : public Scene {
public:
    ModelScene();
    // Frees the graph whether or not Release ran.
    ~ModelScene() override;

    // Builds a fresh graph (root node, spin node, model), so the tumble starts from no
    // rotation. False, with root null and nothing kept, when an object or the model's
    // mesh cannot be made; false with the graph kept when GL reports a pending error.
    bool Init() override;
    void Release() override;
    // With a null root only the light is set up (and put out again).
    void Draw() override;

    Fixed lightColor[4];
    Fixed lightPosition[4];

};

#endif
