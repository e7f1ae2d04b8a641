/*
 * Draws a ball as triangle strips from tables copied into a SphereMesh, which the spheres only
 * borrow. Draw points GL at one strip at a time and then lets Shape::Draw move the sphere. With a
 * null mesh nothing is drawn, but the sphere still moves.
 */
#include "Sphere.h"

#include "GraphicsApi.h"

namespace {
#include "SphereMeshTables.inc"
}

SphereMesh::SphereMesh()
{
    static_assert(sizeof(kSphereNormals) / sizeof(kSphereNormals[0]) == kEntries, "one normal per entry");
    static_assert(sizeof(kSphereVertices) / sizeof(kSphereVertices[0]) == kEntries, "one vertex per entry");
    for (int i = 0; i < kEntries; ++i) {
        normals[i] = Vector3(kSphereNormals[i][0], kSphereNormals[i][1], kSphereNormals[i][2]);
    }
    for (int i = 0; i < kEntries; ++i) {
        vertices[i] = Vector3(kSphereVertices[i][0], kSphereVertices[i][1], kSphereVertices[i][2]);
    }
    for (int i = 0; i < kEntries; ++i) {
        // Indices start again at 0 in each strip, because Draw moves the array pointers to the
        // strip's first entry: entry 21 gets 21, entry 22 gets 0.
        indices[i] = static_cast<uint8_t>(i % kStripLength);
    }
}

namespace {
// Sets only the extent reported by Left, Right and the other edges; Draw does not scale the mesh
// by it.
constexpr Fixed kDiameter = 20 * kFixedOne;
}

Sphere::Sphere(Fixed x, Fixed y, Fixed z, SphereMesh* mesh_) : Shape(x, y, z, kDiameter, kDiameter, kDiameter), mesh(mesh_) {}

// The mesh belongs to whoever made it; the other spheres still draw from it.
Sphere::~Sphere() { mesh = nullptr; }

void Sphere::Draw()
{
    glPushMatrix();
    glTranslatex(position.x, position.y, position.z);
    BeginSolid();
    glColor4x(color[0], color[1], color[2], color[3]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (mesh != nullptr) {
        for (int strip = 0; strip < SphereMesh::kStrips; ++strip) {
            int first = strip * SphereMesh::kStripLength;
            glNormalPointer(GL_FIXED, 0, &mesh->normals[first]);
            glVertexPointer(3, GL_FIXED, 0, &mesh->vertices[first]);
            glDrawElements(GL_TRIANGLE_STRIP, SphereMesh::kStripLength, GL_UNSIGNED_BYTE, &mesh->indices[first]);
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    EndSolid();
    glPopMatrix();

    Shape::Draw();
}
