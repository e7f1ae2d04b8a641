// The base of everything DemoApp draws: the playlist scenes and the block game.
#ifndef DEMO3D_SCENE_H
#define DEMO3D_SCENE_H

#include <cstdint>

#include "Fixed.h"
#include "Vector3.h"

class Node;

class Scene {
public:
    Scene();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual bool Init();
    virtual void Release();
    // Applies offset; overriding scenes call it where the camera offset belongs.
    virtual void Draw();
    virtual bool HandleKey(uint32_t key);
    // A whole number 0..n as a Fixed for 0 < n <= 32767; the raw word's absolute value otherwise.
    virtual Fixed Random(int32_t n);
    // A fraction below 1.0, negated at random (odd raw values only) when negate is set.
    virtual Fixed RandomSigned(bool negate);

    Vector3 offset;  // written by DemoApp before every Draw of the current scene
    Node* root;      // created and deleted by the scenes that use it
};

#endif
