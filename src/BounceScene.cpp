#include "BounceScene.h"

#include <new>

#include "Box.h"
#include "GraphicsApi.h"
#include "LitSolidState.h"
#include "Node.h"
#include "PtrList.h"
#include "Shape.h"
#include "Sphere.h"

namespace {

constexpr Fixed P = 0x320000;    // +50.0
constexpr Fixed N = -0x320000;   // -50.0 (raw 0xFFCE0000)

// Four corners per face, face after face: floor, ceiling, left, right, front, back.
const Vector3 kRoomVertices[24] = {
    {N, N, P}, {N, N, N}, {P, N, N}, {P, N, P},  // floor, y = -50
    {N, P, P}, {P, P, P}, {P, P, N}, {N, P, N},  // ceiling, y = +50
    {N, N, N}, {N, N, P}, {N, P, P}, {N, P, N},  // left, x = -50
    {P, N, P}, {P, N, N}, {P, P, N}, {P, P, P},  // right, x = +50
    {N, N, P}, {P, N, P}, {P, P, P}, {N, P, P},  // front, z = +50
    {P, N, N}, {N, N, N}, {N, P, N}, {P, P, N},  // back, z = -50
};

// The floor face as the strip (1, 0, 2), (0, 2, 2), (2, 2, 0), (2, 0, 3): the two
// triangles of the face with two empty ones between them.
const uint8_t kFloorIndices[6] = {1, 0, 2, 2, 0, 3};

constexpr Fixed kShapeSize = 0xA0000;        // 10.0: every cube's edge
constexpr int16_t kSolid = 1;
constexpr Fixed kRoomDistance = -0x12C0000;  // -300.0
constexpr Fixed kRoomLift = 0x280000;        // 40.0
constexpr Fixed kRoomTilt = FixedFromInt(30);
constexpr Fixed kRoomShiftY = 0x1E0000;      // 30.0
constexpr Fixed kRoomShiftZ = -0x50000;      // -5.0
constexpr int kEdgeLineRuns = 5;

// Cube room colours; the sphere room exchanges red and green.
constexpr Fixed kFloorWarm = 0x428F;   // about 0.26
constexpr Fixed kFloorCool = 0x170A;   // about 0.09
constexpr Fixed kFloorBlue = 0x1C28;   // about 0.11
constexpr Fixed kEdgeWarm = 0x547A;    // about 0.33
constexpr Fixed kEdgeCool = 0x1C28;    // about 0.11
constexpr Fixed kEdgeBlue = 0x251E;    // about 0.145

// Doubles through unsigned arithmetic: the fraction may be negative.
constexpr Fixed Doubled(Fixed value) { return static_cast<Fixed>(static_cast<uint32_t>(value) << 1); }

Shape* ShapeOf(const PtrListNode* cell) { return static_cast<Shape*>(static_cast<Node*>(cell->object)); }

}  // namespace

BounceScene::BounceScene(bool useSpheres_)
    : Scene(),
      useSpheres(useSpheres_),
      sphereMesh(nullptr),
      lightColor{kFixedOne, kFixedOne, kFixedOne, kFixedOne},
      lightPosition{0, 0, 0, 0},
      xMax(kWall),
      xMin(-kWall),
      yMax(kWall),
      yMin(-kWall),
      zMax(kWall),
      zMin(-kWall)
{
    for (int i = 0; i < 24; ++i) {
        roomVertices[i] = kRoomVertices[i];
        roomIndices[i] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 6; ++i) {
        floorIndices[i] = kFloorIndices[i];
    }
    // Without the mesh the sphere room cannot be initialised; the cube room never uses it.
    sphereMesh = new (std::nothrow) SphereMesh();
}

BounceScene::~BounceScene()
{
    BounceScene::Release();
    delete sphereMesh;
    sphereMesh = nullptr;
}

Shape* BounceScene::MakeShape()
{
    if (useSpheres) {
        return new (std::nothrow) Sphere(0, 0, 0, sphereMesh);
    }
    Box* box = new (std::nothrow) Box(0, 0, 0, kShapeSize, kShapeSize, kShapeSize, kSolid, false);
    if (box != nullptr) {
        box->SetSpin(1, 1, 1);
    }
    return box;
}

bool BounceScene::Init()
{
    // A second Init without a Release in between starts afresh rather than leaking.
    DeleteTree(root);
    if (useSpheres && sphereMesh == nullptr) {
        return false;
    }
    Node* node = new (std::nothrow) Node();
    if (node == nullptr) {
        return false;
    }
    if (node->children == nullptr) {
        delete node;
        return false;
    }
    const int count = useSpheres ? kSphereCount : kCubeCount;
    for (int i = 0; i < count; ++i) {
        Shape* shape = MakeShape();
        if (shape == nullptr) {
            delete node;
            return false;
        }
        if (i == 0) {
            shape->color[0] = kFixedOne;
            shape->color[1] = kFixedOne;
            shape->color[2] = kFixedOne;
        } else {
            // One statement per draw: the order of the draws is the order of the channels.
            shape->color[0] = RandomSigned(false);
            shape->color[1] = RandomSigned(false);
            shape->color[2] = RandomSigned(false) >> 1;
        }
        Fixed vz = Doubled(RandomSigned(true));
        Fixed vy = Doubled(RandomSigned(true));
        Fixed vx = Doubled(RandomSigned(true));
        shape->SetVelocity(vx, vy, vz);
        if (node->AddChild(shape) == nullptr) {
            delete shape;
            delete node;
            return false;
        }
    }
    root = node;

    return EnterLitSolidState();
}

void BounceScene::Release()
{
    DeleteTree(root);
    LeaveLitSolidState();
}

void BounceScene::Draw()
{
    if (root == nullptr) {
        return;
    }
    PtrListNode* first = root->children != nullptr ? root->FirstChild() : nullptr;
    PtrListNode* second = first != nullptr ? first->next : nullptr;
    if (second != nullptr) {
        // w = 0: a directional light shining from the direction of the second shape.
        const Shape* followed = ShapeOf(second);
        lightPosition[0] = followed->position.x;
        lightPosition[1] = followed->position.y;
        lightPosition[2] = followed->position.z;
        lightPosition[3] = 0;
        glLightxv(GL_LIGHT1, GL_DIFFUSE, lightColor);
        glLightxv(GL_LIGHT1, GL_POSITION, lightPosition);
        glEnable(GL_LIGHT1);
    }

    glPushMatrix();
    glLoadIdentity();
    glTranslatex(0, kRoomLift, kRoomDistance);
    Scene::Draw();
    DrawRoom();
    root->Draw();
    CheckWalls();
    glPopMatrix();
    glDisable(GL_LIGHT1);
}

void BounceScene::DrawRoom()
{
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The room's turn stays on the matrix: the shapes fly inside it.
    glRotatex(kRoomTilt, kFixedOne, 0, 0);
    glRotatex(kRoomTilt, 0, kFixedOne, 0);
    glTranslatex(0, kRoomShiftY, kRoomShiftZ);
    glVertexPointer(3, GL_FIXED, 0, roomVertices);

    if (useSpheres) {
        glColor4x(kFloorCool, kFloorWarm, kFloorBlue, kFixedOne);
    } else {
        glColor4x(kFloorWarm, kFloorCool, kFloorBlue, kFixedOne);
    }
    glDrawElements(GL_TRIANGLE_STRIP, 6, GL_UNSIGNED_BYTE, floorIndices);

    if (useSpheres) {
        glColor4x(kEdgeCool, kEdgeWarm, kEdgeBlue, kFixedOne);
    } else {
        glColor4x(kEdgeWarm, kEdgeCool, kEdgeBlue, kFixedOne);
    }
    // Pairs of consecutive corners from the ceiling onwards: the ceiling's edges and the
    // floor's horizontal edges, some twice; the vertical edges stay undrawn.
    for (int k = 0; k < kEdgeLineRuns; ++k) {
        glDrawElements(GL_LINES, 4, GL_UNSIGNED_BYTE, roomIndices + 4 + 4 * k);
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void BounceScene::CheckWalls()
{
    if (root == nullptr || root->children == nullptr) {
        return;
    }
    // Strict comparisons: touching a wall is not a bounce. The position is left as it is,
    // so a shape may stand out by one frame's motion before it comes back.
    for (PtrListNode* cell = root->FirstChild(); cell != nullptr; cell = cell->next) {
        Shape* shape = ShapeOf(cell);
        if (shape->Right() > xMax || shape->Left() < xMin) {
            shape->velocity.x = WrapNeg(shape->velocity.x);
        }
        if (shape->Top() > yMax || shape->Bottom() < yMin) {
            shape->velocity.y = WrapNeg(shape->velocity.y);
        }
        if (shape->Front() > zMax || shape->Back() < zMin) {
            shape->velocity.z = WrapNeg(shape->velocity.z);
        }
    }
}
