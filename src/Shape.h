// The base of every drawable solid: an axis-aligned extent, a velocity applied once per
// drawn frame, a colour and a translucency flag.
#ifndef DEMO3D_SHAPE_H
#define DEMO3D_SHAPE_H

#include "Fixed.h"
#include "Node.h"
#include "Vector3.h"

class Shape : public Node {
public:
    Shape(Fixed x, Fixed y, Fixed z, Fixed width, Fixed height, Fixed depth);
    ~Shape() override;

    // Moves by velocity; derived shapes draw first and end with this.
    void Draw() override;
    virtual void MoveBy(Fixed dx, Fixed dy, Fixed dz);
    virtual void SetPosition(Fixed x, Fixed y, Fixed z);
    virtual void AddVelocity(Fixed dx, Fixed dy, Fixed dz);
    virtual void SetVelocity(Fixed x, Fixed y, Fixed z);
    virtual Fixed Left();
    virtual Fixed Right();
    virtual Fixed Top();
    virtual Fixed Bottom();
    virtual Fixed Back();
    virtual Fixed Front();

    Vector3 size;
    Vector3 position;
    Vector3 velocity;
    Fixed color[4];  // red, green, blue, alpha
    bool translucent;

protected:
    // Depth testing on, and additive blending without depth writes when translucent.
    void BeginSolid();
    // Undoes BeginSolid: depth writes back on and blending off, then depth testing off.
    void EndSolid();
};

#endif
