/*
 * Copies constant mesh tables into a heap-allocated MeshData and draws from that copy, one
 * triangle per GL call. Each model makes its own copy in the constructor and frees it in the
 * destructor. Draw places the mesh at the shape's position, lets drawMode choose outlines, faces
 * or both, and ends by moving the shape for the next frame.
 */
#include "MeshModel.h"

#include <new>

#include "GraphicsApi.h"

namespace {
#include "SpacecraftMesh.inc"
}

MeshData::MeshData()
{
    static_assert(sizeof(kSpacecraftIndices) == sizeof(indices), "three index bytes per triangle");
    static_assert(sizeof(kSpacecraftVertices) / sizeof(kSpacecraftVertices[0]) == kVertices, "vertex count");
    static_assert(sizeof(kSpacecraftNormals) / sizeof(kSpacecraftNormals[0]) == kTriangles, "one normal per triangle");
    for (int i = 0; i < kTriangles * 3; ++i) {
        indices[i] = kSpacecraftIndices[i];
    }
    for (int i = 0; i < kVertices; ++i) {
        vertices[i] = Vector3(kSpacecraftVertices[i][0], kSpacecraftVertices[i][1], kSpacecraftVertices[i][2]);
    }
    for (int i = 0; i < kTriangles; ++i) {
        normals[i] = Vector3(kSpacecraftNormals[i][0], kSpacecraftNormals[i][1], kSpacecraftNormals[i][2]);
    }
}

MeshModel::MeshModel(Fixed x, Fixed y, Fixed z, Fixed width, Fixed height, Fixed depth, int16_t drawMode_)
    : Shape(x, y, z, width, height, depth), drawMode(drawMode_), mesh(new (std::nothrow) MeshData)
{
}

MeshModel::~MeshModel()
{
    delete mesh;
    mesh = nullptr;
}

namespace {

void DrawOutlines(const MeshData& mesh)
{
    for (int k = 0; k < MeshData::kTriangles; ++k) {
        glDrawElements(GL_LINE_LOOP, 3, GL_UNSIGNED_BYTE, &mesh.indices[3 * k]);
    }
}

}  // namespace

void MeshModel::Draw()
{
    glPushMatrix();
    glTranslatex(position.x, position.y, position.z);
    BeginSolid();
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4x(color[0], color[1], color[2], color[3]);
    // Without a mesh the GL state is still set and undone and the shape still moves; only the
    // triangles are left out.
    if (mesh != nullptr) {
        glVertexPointer(3, GL_FIXED, 0, mesh->vertices);
        if (drawMode == 0) {
            DrawOutlines(*mesh);
        } else {
            // A normal array would need one normal per vertex, so the triangle's single normal is
            // made current before its own draw call. Triangle 5, for example, reads index bytes 15
            // to 17.
            for (int k = 0; k < MeshData::kTriangles; ++k) {
                const Vector3& n = mesh->normals[k];
                glNormal3x(n.x, n.y, n.z);
                glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, &mesh->indices[3 * k]);
            }
            if (drawMode == 2) {
                glColor4x(0, 0, 0, kFixedOne);
                DrawOutlines(*mesh);
                glColor4x(color[0], color[1], color[2], color[3]);
            }
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    EndSolid();
    glPopMatrix();

    Shape::Draw();
}
