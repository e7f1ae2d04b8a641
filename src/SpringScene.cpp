/*
 * Simulates ropes of point masses and draws each as a line strip with a box at its first particle.
 * The constructor builds everything or nothing: after a failure chains and headBox are both null,
 * which makes Init return false and Draw do nothing. Each Draw first advances all ropes, then
 * draws the lines, then the boxes. Keys only hand the ropes new anchor velocities. A rope's place
 * in the list decides its settings, colour and steering, so the order of appending matters.
 */
#include "SpringScene.h"

#include <new>

#include "Box.h"
#include "GraphicsApi.h"
#include "PlatformContract.h"
#include "PtrList.h"
#include "SpringSystem.h"

namespace {

// The fractions are cut off, not rounded, in 16.16: 0.05 x 65536 is 3276.8 and becomes 0xCCC,
// which is 3276.
constexpr Fixed kMass = 0xCCC;             // 0.05
constexpr Fixed kStiffness = 0x640000;     // 100.0
constexpr Fixed kRestLength = 0x60000;     // 6.0
constexpr Fixed kDamping = 0x3333;         // 0.2
constexpr Fixed kDrag = 0x51E;             // 0.02
constexpr Fixed kGroundStiffness = 0x640000;
constexpr Fixed kGroundFriction = 0x3333;  // 0.2
constexpr Fixed kGroundDamping = 0x20000;  // 2.0
constexpr Fixed kFloorHeight = -0x648000;  // -100.5
constexpr Fixed kGravity = 0x27CF5C;       // 39.81
constexpr Fixed kBoxSize = 0xA0000;        // 10.0
constexpr Fixed kSceneDepth = -0x1F40000;  // -500.0

// What sets one rope apart from another; mass, stiffness, damping, drag and floor are the same for
// all.
struct RopeSetting {
    Vector3 gravity;
    Vector3 anchorVelocity;
};

// Only the red rope falls toward the floor; blue and green are pulled up and sideways.
const RopeSetting kRopes[SpringScene::kRopeCount] = {
    {{0, -kGravity, 0}, {FixedFromInt(50), 0, 0}},
    {{-kGravity, kGravity, 0}, {FixedFromInt(-30), 0, 0}},
    {{kGravity, kGravity, 0}, {FixedFromInt(-30), FixedFromInt(-30), 0}},
};

// Red, blue, then green for every later rope.
const Fixed* RopeColor(int32_t index)
{
    static const Fixed kColors[3][4] = {
        {kFixedOne, 0, 0, kFixedOne},
        {0, 0, kFixedOne, kFixedOne},
        {0, kFixedOne, 0, kFixedOne},
    };
    return kColors[index < 2 ? index : 2];
}

// Whole numbers to Fixed, with the wrap of 32-bit integers.
Fixed Whole(int32_t a) { return FixedFromInt(a); }
int32_t Twice(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) * 2u); }

}  // namespace

SpringScene::SpringScene() : Scene(), chains(nullptr), headBox(nullptr), lineVertices(), lineIndices()
{
    for (int32_t i = 0; i < kParticleCount; ++i) {
        // The points are drawn in order, but glDrawElements still wants an index list. Byte
        // indices reach 255, so kParticleCount must not exceed 256.
        lineIndices[i] = static_cast<uint8_t>(i);
    }
    chains = new (std::nothrow) PtrList();
    bool complete = chains != nullptr;
    for (int32_t i = 0; complete && i < kRopeCount; ++i) {
        SpringSystem* rope = new (std::nothrow)
            SpringSystem(kParticleCount, kMass, kStiffness, kRestLength, kDamping, kRopes[i].gravity, kDrag,
                         kGroundStiffness, kGroundFriction, kGroundDamping, kFloorHeight);
        if (rope == nullptr) {
            complete = false;
            break;
        }
        // A rope that could not get its storage comes back empty; the lines need all 40.
        if (rope->count != kParticleCount || chains->Append(rope) == nullptr) {
            // This rope is not in the list, so FreeAll would not reach it.
            delete rope;
            complete = false;
            break;
        }
        rope->SetAnchorVelocity(kRopes[i].anchorVelocity);
    }
    if (complete) {
        // One box serves all ropes; Draw moves and recolours it for each.
        headBox = new (std::nothrow) Box(0, 0, 0, kBoxSize, kBoxSize, kBoxSize, 2, false);
        complete = headBox != nullptr;
    }
    if (!complete) {
        FreeAll();
        return;
    }
    headBox->SetSpin(1, 1, 1);
}

SpringScene::~SpringScene() { FreeAll(); }

// Deletes the ropes before the list, which frees only its cells. Both pointers end up null, so the
// destructor can run this again after a failed constructor without freeing anything twice.
void SpringScene::FreeAll()
{
    if (chains != nullptr) {
        for (PtrListNode* cell = chains->First(); cell != nullptr; cell = cell->next) {
            delete static_cast<SpringSystem*>(cell->object);
        }
        delete chains;
        chains = nullptr;
    }
    delete headBox;
    headBox = nullptr;
}

// Walks index cells on from the first. The result is null past the end or without a list; a
// negative index gives the first rope, since the loop does not run.
SpringSystem* SpringScene::Rope(int32_t index) const
{
    if (chains == nullptr) {
        return nullptr;
    }
    PtrListNode* cell = chains->First();
    for (int32_t i = 0; cell != nullptr && i < index; ++i) {
        cell = cell->next;
    }
    return cell != nullptr ? static_cast<SpringSystem*>(cell->object) : nullptr;
}

bool SpringScene::Init()
{
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    // Read the error in any case, so that one left over does not reach the next scene.
    bool glClean = glGetError() == GL_NO_ERROR;
    return glClean && chains != nullptr && headBox != nullptr;
}

void SpringScene::Draw()
{
    if (chains == nullptr || headBox == nullptr) {
        return;
    }
    // With lighting off the lines take their colour straight from glColor4x and need no normals.
    glDisable(GL_LIGHTING);
    // Several short steps are taken instead of one long one, because stiff springs advanced by
    // explicit steps can blow up when the step is too long. The number of steps per frame is
    // fixed, so the ropes' speed follows the frame rate, not a clock.
    for (int pass = 0; pass < kStepsPerFrame; ++pass) {
        for (PtrListNode* cell = chains->First(); cell != nullptr; cell = cell->next) {
            static_cast<SpringSystem*>(cell->object)->Step(kStepTime);
        }
    }

    glPushMatrix();
    glLoadIdentity();
    glTranslatex(0, 0, kSceneDepth);
    // Must follow glLoadIdentity, which would wipe out the offset.
    Scene::Draw();

    glEnableClientState(GL_VERTEX_ARRAY);
    int32_t index = 0;
    for (PtrListNode* cell = chains->First(); cell != nullptr; cell = cell->next, ++index) {
        const SpringSystem* rope = static_cast<const SpringSystem*>(cell->object);
        const Fixed* color = RopeColor(index);
        glColor4x(color[0], color[1], color[2], color[3]);
        // The first bound protects the rope's array, the second lineVertices. The draw call below
        // uses kParticleCount points in any case, which is right because the constructor keeps
        // only ropes of exactly that count.
        for (int32_t j = 0; j < rope->count && j < kParticleCount; ++j) {
            lineVertices[j] = rope->GetParticle(j)->position;
        }
        glVertexPointer(3, GL_FIXED, 0, lineVertices);
        // GL reads client arrays during this call, so the next rope can overwrite lineVertices.
        glDrawElements(GL_LINE_STRIP, kParticleCount, GL_UNSIGNED_BYTE, lineIndices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);

    // Counts from 0 again so that each box gets the colour of its own rope.
    index = 0;
    for (PtrListNode* cell = chains->First(); cell != nullptr; cell = cell->next, ++index) {
        const SpringSystem* rope = static_cast<const SpringSystem*>(cell->object);
        const Vector3 head = rope->GetParticle(0)->position;
        headBox->SetPosition(head.x, head.y, head.z);
        const Fixed* color = RopeColor(index);
        for (int c = 0; c < 4; ++c) {
            headBox->color[c] = color[c];
        }
        headBox->Draw();
    }
    glPopMatrix();
}

bool SpringScene::HandleKey(uint32_t key)
{
    // Every key counts as handled, whether it steers or not.
    switch (key & 0xFFFF) {
    case PLATFORM_KEY_1:
    case PLATFORM_KEY_LEFT:
        SteerX(50);
        break;
    case PLATFORM_KEY_2:
    case PLATFORM_KEY_RIGHT:
        SteerX(-50);
        break;
    case PLATFORM_KEY_UP:
        SteerY(-50);
        break;
    case PLATFORM_KEY_DOWN:
        SteerY(50);
        break;
    default:
        break;
    }
    return true;
}

// Works out every velocity from a alone, not from the current ones. For a = 50, h is 25 and the
// ropes get (50, 25), (-50, -25) and (100, -50); a = -50 flips all the signs.
void SpringScene::SteerX(int32_t a)
{
    const int32_t h = a / 2;
    const Vector3 velocities[kRopeCount] = {
        {Whole(a), Whole(h), 0},
        {WrapNeg(Whole(a)), WrapNeg(Whole(h)), 0},
        {Whole(Twice(a)), WrapNeg(Whole(a)), 0},
    };
    for (int32_t i = 0; i < kRopeCount; ++i) {
        // Rope returns null when the scene is empty, so a key press then changes nothing.
        if (SpringSystem* rope = Rope(i)) {
            rope->SetAnchorVelocity(velocities[i]);
        }
    }
}

// As SteerX, but with the larger share on y for the first two ropes: a = 50 gives (25, 50), (-25,
// -50) and (100, -50).
void SpringScene::SteerY(int32_t a)
{
    const int32_t h = a / 2;
    const Vector3 velocities[kRopeCount] = {
        {Whole(h), Whole(a), 0},
        {WrapNeg(Whole(h)), WrapNeg(Whole(a)), 0},
        {Whole(Twice(a)), WrapNeg(Whole(a)), 0},
    };
    for (int32_t i = 0; i < kRopeCount; ++i) {
        if (SpringSystem* rope = Rope(i)) {
            rope->SetAnchorVelocity(velocities[i]);
        }
    }
}
