/*
 * Builds a cuboid's corners, normals and indices once, centred on the origin, and draws them face
 * by face under a pushed matrix. Each face owns four corners instead of sharing the cuboid's
 * eight, because neighbouring faces need different normals at the same point. The constructor
 * fills the arrays in template order and Draw picks faces by that same order, so the table and the
 * face constants must change together.
 */
#include "Box.h"

#include "GraphicsApi.h"
#include "SpinAxes.h"

namespace {

constexpr int kFaces = 6;
constexpr int kFront = 3;
constexpr int kFirstWithoutBottomBack = 2;

// Corner signs per face (x, y, z), counter-clockwise seen from outside, and the face's
// normal: bottom, back, left, front, right, top.
struct FaceTemplate {
    int8_t corner[4][3];
    int8_t normal[3];
};

constexpr FaceTemplate kFaceTemplates[kFaces] = {
    {{{-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}}, {0, -1, 0}},
    {{{+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}}, {0, 0, -1}},
    {{{-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}, {-1, +1, -1}}, {-1, 0, 0}},
    {{{-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1}}, {0, 0, +1}},
    {{{+1, -1, +1}, {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}}, {+1, 0, 0}},
    {{{-1, +1, +1}, {+1, +1, +1}, {+1, +1, -1}, {-1, +1, -1}}, {0, +1, 0}},
};

Fixed Signed(int8_t sign, Fixed half) { return sign < 0 ? WrapNeg(half) : half; }

}  // namespace

Box::Box(Fixed x, Fixed y, Fixed z, Fixed width, Fixed height, Fixed depth, int16_t drawMode_, bool omitBottomBack_)
    : Shape(x, y, z, width, height, depth),
      omitBottomBack(omitBottomBack_),
      frontOnly(false),
      drawMode(drawMode_),
      spinStep{0, 0, 0},
      spinAngle{0, 0, 0}
{
    // Half an edge is the distance from the centre to a face: a width of 0xA0000 (10.0) gives
    // 0x50000, so a corner sign of -1 lands at -5.0.
    const Fixed half[3] = {width / 2, height / 2, depth / 2};
    for (int face = 0; face < kFaces; ++face) {
        const FaceTemplate& t = kFaceTemplates[face];
        for (int k = 0; k < 4; ++k) {
            int i = 4 * face + k;
            vertices[i] = Vector3(Signed(t.corner[k][0], half[0]), Signed(t.corner[k][1], half[1]),
                                  Signed(t.corner[k][2], half[2]));
            normals[i] = Vector3(t.normal[0] * kFixedOne, t.normal[1] * kFixedOne, t.normal[2] * kFixedOne);
            indices[i] = static_cast<uint8_t>(i);
        }
    }
}

Box::~Box() {}

void Box::SetSpin(int32_t x, int32_t y, int32_t z)
{
    spinStep[0] = x;
    spinStep[1] = y;
    spinStep[2] = z;
}

void Box::Draw()
{
    glPushMatrix();
    glTranslatex(position.x, position.y, position.z);
    SpinAxes(spinStep, spinAngle);
    BeginSolid();

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glColor4x(color[0], color[1], color[2], color[3]);
    glVertexPointer(3, GL_FIXED, 0, vertices);
    glNormalPointer(GL_FIXED, 0, normals);

    // Bottom and back lead the table, so starting at face 2 leaves out both. Face 3 uses indices
    // 12 to 15.
    int first = omitBottomBack ? kFirstWithoutBottomBack : 0;
    int last = kFaces - 1;
    // This comes second, so frontOnly overrides omitBottomBack.
    if (frontOnly) {
        first = kFront;
        last = kFront;
    }
    for (int face = first; face <= last; ++face) {
        const uint8_t* faceIndices = &indices[4 * face];
        if (drawMode == 0) {
            glDrawElements(GL_LINE_LOOP, 4, GL_UNSIGNED_BYTE, faceIndices);
            continue;
        }
        glDrawElements(GL_TRIANGLE_FAN, 4, GL_UNSIGNED_BYTE, faceIndices);
        if (drawMode == 2) {
            glColor4x(0, 0, 0, kFixedOne);
            glDrawElements(GL_LINE_LOOP, 4, GL_UNSIGNED_BYTE, faceIndices);
            // The current colour is GL state that outlasts the outline; without this the next face
            // would be filled black.
            glColor4x(color[0], color[1], color[2], color[3]);
        }
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    EndSolid();
    glPopMatrix();

    Shape::Draw();
}
