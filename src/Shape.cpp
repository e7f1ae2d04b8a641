/*
 * Holds the placement, motion and GL set-up common to solids. Draw adds the velocity to the
 * position through the virtual MoveBy and SetPosition, so an override of either takes part in the
 * per-frame motion. BeginSolid and EndSolid bracket the drawing, and translucent must not change
 * between them, or the blend and depth-write state is left unbalanced.
 */
#include "Shape.h"

#include "GraphicsApi.h"

Shape::Shape(Fixed x, Fixed y, Fixed z, Fixed width, Fixed height, Fixed depth)
    : size(width, height, depth), position(x, y, z), velocity(), color{kFixedOne, 0, 0, kFixedOne}, translucent(false)
{
}

Shape::~Shape() {}

void Shape::Draw() { MoveBy(velocity.x, velocity.y, velocity.z); }

void Shape::MoveBy(Fixed dx, Fixed dy, Fixed dz)
{
    SetPosition(WrapAdd(position.x, dx), WrapAdd(position.y, dy), WrapAdd(position.z, dz));
}

void Shape::SetPosition(Fixed x, Fixed y, Fixed z) { position = Vector3(x, y, z); }

void Shape::AddVelocity(Fixed dx, Fixed dy, Fixed dz)
{
    SetVelocity(WrapAdd(velocity.x, dx), WrapAdd(velocity.y, dy), WrapAdd(velocity.z, dz));
}

void Shape::SetVelocity(Fixed x, Fixed y, Fixed z) { velocity = Vector3(x, y, z); }

// Halves round toward zero, as signed integer division does.
Fixed Shape::Left() { return WrapSub(position.x, size.x / 2); }
Fixed Shape::Right() { return WrapAdd(position.x, size.x / 2); }
Fixed Shape::Top() { return WrapAdd(position.y, size.y / 2); }
Fixed Shape::Bottom() { return WrapSub(position.y, size.y / 2); }
Fixed Shape::Back() { return WrapSub(position.z, size.z / 2); }
Fixed Shape::Front() { return WrapAdd(position.z, size.z / 2); }

void Shape::BeginSolid()
{
    glEnable(GL_DEPTH_TEST);
    if (translucent) {
        glEnable(GL_BLEND);
        // A translucent solid is still hidden by nearer opaque ones, but does not itself hide what
        // is drawn behind it later.
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
}

void Shape::EndSolid()
{
    if (translucent) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Depth testing ends up off even if it was on before BeginSolid, so each solid turns it on for
    // itself.
    glDisable(GL_DEPTH_TEST);
}
