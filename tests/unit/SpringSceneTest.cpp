/*
 * Covers the scene of three hanging ropes, from construction to its place in the playlist. Ropes
 * are compared with reference ropes that the test builds from the same parameters and steps
 * itself, so scene and reference must agree to the last raw unit. The drawing tests read the GL
 * log: three line strips, then one cube drawn at each rope's head. Steering changes only the
 * anchors' velocities, which the heads take over at the next step. The memory test refuses each
 * allocation of the constructor in turn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AppletEntry.h"
#include "Box.h"
#include "CountingAllocator.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "PtrList.h"
#include "SpringScene.h"
#include "SpringSystem.h"
#include "VectorPrinting.h"

namespace {

constexpr Fixed kOne = 0x10000;
constexpr Fixed kG = 0x27CF5C;  // 39.81

// These tables share one index, the order of the ropes in the scene's list: red, blue, green. The
// first gravity points straight down, the other two up and to either side.
const Vector3 kGravity[3] = {{0, -kG, 0}, {-kG, kG, 0}, {kG, kG, 0}};
const Vector3 kStartVelocity[3] = {{50 * kOne, 0, 0}, {-30 * kOne, 0, 0}, {-30 * kOne, -30 * kOne, 0}};
const std::vector<intptr_t> kRed = {kOne, 0, 0, kOne};
const std::vector<intptr_t> kBlue = {0, 0, kOne, kOne};
const std::vector<intptr_t> kGreen = {0, kOne, 0, kOne};

// Walks the list without testing for its end, so index must be below the number of ropes. The
// scene keeps ownership of the result.
SpringSystem* RopeOf(const SpringScene& scene, int index)
{
    PtrListNode* cell = scene.chains->First();
    for (int i = 0; i < index; ++i) {
        cell = cell->next;
    }
    return static_cast<SpringSystem*>(cell->object);
}

// A rope built with the scene's parameters, stepped by the test itself.
SpringSystem* ReferenceRope(int index)
{
    // These values are repeated from the construction test and must change together with the
    // scene's own, or the step-by-step comparison fails. Lengths are 16.16: the rest length
    // 0x60000 is 6 and the floor -0x648000 is -100.5. The caller deletes the rope.
    SpringSystem* rope = new SpringSystem(40, 0xCCC, 0x640000, 0x60000, 0x3333, kGravity[index], 0x51E, 0x640000,
                                          0x3333, 0x20000, -0x648000);
    rope->SetAnchorVelocity(kStartVelocity[index]);
    return rope;
}

// A copy by value of all that moves in a rope, so a snapshot keeps its numbers while the rope
// steps on.
struct RopeState {
    std::vector<Vector3> positions;
    std::vector<Vector3> velocities;
    Vector3 anchorPosition;
    Vector3 anchorVelocity;
    // Compares raw integers without a tolerance, since fixed-point steps from equal states must
    // give equal results.
    bool operator==(const RopeState& o) const
    {
        return positions == o.positions && velocities == o.velocities && anchorPosition == o.anchorPosition &&
               anchorVelocity == o.anchorVelocity;
    }
};

RopeState StateOf(const SpringSystem& rope)
{
    RopeState state;
    for (int32_t i = 0; i < rope.count; ++i) {
        state.positions.push_back(rope.GetParticle(i)->position);
        state.velocities.push_back(rope.GetParticle(i)->velocity);
    }
    state.anchorPosition = rope.anchorPosition;
    state.anchorVelocity = rope.anchorVelocity;
    return state;
}

std::vector<RopeState> StatesOf(const SpringScene& scene)
{
    std::vector<RopeState> states;
    for (int i = 0; i < 3; ++i) {
        states.push_back(StateOf(*RopeOf(scene, i)));
    }
    return states;
}

// Flattens the positions to x, y, z triples, the layout in which the recorder keeps a strip's
// vertices.
std::vector<int32_t> PositionsOf(const SpringSystem& rope)
{
    std::vector<int32_t> coordinates;
    for (int32_t i = 0; i < rope.count; ++i) {
        const Vector3& p = rope.GetParticle(i)->position;
        coordinates.insert(coordinates.end(), {p.x, p.y, p.z});
    }
    return coordinates;
}

class SpringSceneTest : public ::testing::Test {
protected:
    // Declared before the scene, so that it is ready when the scene is constructed and is still
    // there when the scene is destroyed.
    FakePlatform platform;
    SpringScene scene;
};

TEST_F(SpringSceneTest, ConstructionBuildsThreeRopesAndTheHeadCube)
{
    // The ropes are kept in the scene's own list and not under the root node.
    EXPECT_EQ(scene.root, nullptr);
    ASSERT_NE(scene.chains, nullptr);
    int ropes = 0;
    for (PtrListNode* cell = scene.chains->First(); cell != nullptr; cell = cell->next) {
        ++ropes;
    }
    ASSERT_EQ(ropes, 3);
    for (int r = 0; r < 3; ++r) {
        const SpringSystem* rope = RopeOf(scene, r);
        EXPECT_EQ(rope->count, 40) << r;
        EXPECT_EQ(rope->gravity, kGravity[r]) << r;
        EXPECT_EQ(rope->anchorVelocity, kStartVelocity[r]) << r;
        EXPECT_EQ(rope->anchorPosition, Vector3()) << r;
        EXPECT_EQ(rope->drag, 0x51E);
        EXPECT_EQ(rope->groundStiffness, 0x640000);
        EXPECT_EQ(rope->groundFriction, 0x3333);
        EXPECT_EQ(rope->groundDamping, 0x20000);
        EXPECT_EQ(rope->floorHeight, -0x648000);
        EXPECT_EQ(rope->GetParticle(0)->mass, 0xCCC);
        EXPECT_EQ(rope->springs[0]->stiffness, 0x640000);
        EXPECT_EQ(rope->springs[0]->restLength, 0x60000);
        // Forty particles are joined by 39 springs, so 38 is the last index.
        EXPECT_EQ(rope->springs[38]->damping, 0x3333);
        // At rest, straight along +x.
        EXPECT_EQ(rope->GetParticle(0)->position, Vector3());
        // 39 springs at their rest length of 6 put the tail at x = 234.
        EXPECT_EQ(rope->GetParticle(39)->position, Vector3(234 * kOne, 0, 0));
        EXPECT_EQ(rope->GetParticle(39)->velocity, Vector3());
    }
    ASSERT_NE(scene.headBox, nullptr);
    EXPECT_EQ(scene.headBox->size, Vector3(10 * kOne, 10 * kOne, 10 * kOne));
    EXPECT_EQ(scene.headBox->position, Vector3());
    EXPECT_EQ(scene.headBox->drawMode, 2);
    EXPECT_FALSE(scene.headBox->omitBottomBack);
    // One degree per axis and draw; the drawing test below follows the angle.
    EXPECT_EQ(std::vector<int32_t>(scene.headBox->spinStep, scene.headBox->spinStep + 3),
              (std::vector<int32_t>{1, 1, 1}));
    for (int i = 0; i < 40; ++i) {
        // The indices simply count up, so the strip joins the particles in rope order.
        EXPECT_EQ(scene.lineIndices[i], i);
    }
}

TEST_F(SpringSceneTest, InitSetsItsStateAndReportsAPendingError)
{
    EXPECT_TRUE(scene.Init());
    std::vector<std::string> expected = {"glShadeModel", "glEnable",  "glDisable",
                                         "glEnable",     "glDisable", "glGetError"};
    // glGetError comes last, so that it also catches an error from the state calls before it.
    EXPECT_EQ(platform.gl.Names(), expected);
    EXPECT_EQ(platform.gl.calls[0].args[0], GL_SMOOTH);
    EXPECT_EQ(platform.gl.calls[1].args[0], GL_DEPTH_TEST);
    EXPECT_EQ(platform.gl.calls[2].args[0], GL_LIGHTING);
    EXPECT_EQ(platform.gl.calls[3].args[0], GL_COLOR_MATERIAL);
    EXPECT_EQ(platform.gl.calls[4].args[0], GL_BLEND);
    platform.gl.pendingError = GL_INVALID_ENUM;
    EXPECT_FALSE(scene.Init());
    EXPECT_TRUE(scene.Init());  // the error was read and cleared
}

TEST_F(SpringSceneTest, EveryFrameStepsEveryRopeTenTimesAndOnlyWhenDrawn)
{
    // Built outside the scene, these ropes move only when the test steps them.
    std::vector<SpringSystem*> reference = {ReferenceRope(0), ReferenceRope(1), ReferenceRope(2)};
    // Init, keys without an action and the base Release do not step.
    scene.Init();
    scene.HandleKey(PLATFORM_KEY_5);
    scene.Release();
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(StateOf(*RopeOf(scene, r)), StateOf(*reference[r])) << r;
    }
    for (int frame = 0; frame < 3; ++frame) {
        scene.Draw();
        for (int step = 0; step < 10; ++step) {
            for (SpringSystem* rope : reference) {
                // 327 raw is 327/65536, just under 0.005, so the ten steps of a frame add up to
                // about 0.05.
                rope->Step(327);
            }
        }
        for (int r = 0; r < 3; ++r) {
            // Comparing after every frame, not just at the end, shows at which frame and rope a
            // difference begins.
            EXPECT_EQ(StateOf(*RopeOf(scene, r)), StateOf(*reference[r])) << "frame " << frame << " rope " << r;
        }
    }
    // The head took the anchor's velocity over in the first step and moves with it.
    EXPECT_EQ(RopeOf(scene, 0)->GetParticle(0)->velocity, Vector3(50 * kOne, 0, 0));
    EXPECT_GT(RopeOf(scene, 0)->GetParticle(0)->position.x, 0);
    for (SpringSystem* rope : reference) {
        delete rope;
    }
}

TEST_F(SpringSceneTest, ComingBackContinuesWhereTheRopesWereLeft)
{
    scene.Init();
    for (int frame = 0; frame < 5; ++frame) {
        scene.Draw();
    }
    // Copies, not pointers: the states have to survive whatever Release and Init might do to the
    // ropes.
    std::vector<RopeState> left = StatesOf(scene);
    scene.Release();
    scene.Init();
    EXPECT_EQ(StatesOf(scene), left);
    // Guards against a hollow pass: the head must have left the origin for the comparison to mean
    // anything.
    EXPECT_NE(left[0].positions[0], Vector3());
}

TEST_F(SpringSceneTest, DrawsThreeColouredStripsOfFortyThenTheCubeAtEachHead)
{
    scene.Draw();
    const auto& calls = platform.gl.calls;
    // The checks below index the first calls directly, so a short log has to stop the test here.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].name, "glDisable");
    EXPECT_EQ(calls[0].args[0], GL_LIGHTING);
    EXPECT_EQ(calls[1].name, "glPushMatrix");
    EXPECT_EQ(calls[2].name, "glLoadIdentity");
    EXPECT_EQ(calls[3].name, "glTranslatex");
    // The scene moves 500 units away from the viewer, starting from the identity and not from the
    // matrix it was called with.
    EXPECT_EQ(calls[3].args, (std::vector<intptr_t>{0, 0, -500 * kOne}));
    EXPECT_EQ(calls[4].name, "glEnableClientState");  // no offset: no second translation
    EXPECT_EQ(calls[4].args[0], GL_VERTEX_ARRAY);
    EXPECT_EQ(calls.back().name, "glPopMatrix");
    // An unbalanced pair would leak this scene's transform into whatever is drawn next.
    EXPECT_EQ(platform.gl.Count("glPushMatrix"), platform.gl.Count("glPopMatrix"));

    const std::vector<intptr_t>* colours[3] = {&kRed, &kBlue, &kGreen};
    std::vector<int32_t> indices;
    for (int i = 0; i < 40; ++i) {
        indices.push_back(i);
    }
    std::vector<size_t> strips;
    for (size_t i = 0; i < calls.size(); ++i) {
        // The cube is drawn with glDrawElements as well, so the mode is needed to pick out the
        // ropes.
        if (calls[i].name == "glDrawElements" && calls[i].args[0] == GL_LINE_STRIP) {
            strips.push_back(i);
        }
    }
    ASSERT_EQ(strips.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const GraphicsCall& strip = calls[strips[r]];
        EXPECT_EQ(strip.args[1], 40);
        EXPECT_EQ(strip.args[2], GL_UNSIGNED_BYTE);
        EXPECT_EQ(strip.data, indices);
        // The rope is read after the frame is over, so a match also means that the frame's steps
        // came before its drawing. The vertices are those seen at the time of the call, which
        // matters because all three strips use the same buffer.
        EXPECT_EQ(strip.vertices, PositionsOf(*RopeOf(scene, r))) << "rope " << r;
        // The colour and the vertex array set for this strip.
        long colour = -1, pointer = -1;
        // Searches only the calls between the previous strip and this one and keeps the last hit,
        // so a colour left over from the rope before does not count.
        for (size_t i = r == 0 ? 0 : strips[r - 1]; i < strips[r]; ++i) {
            colour = calls[i].name == "glColor4x" ? static_cast<long>(i) : colour;
            pointer = calls[i].name == "glVertexPointer" ? static_cast<long>(i) : pointer;
        }
        ASSERT_GE(colour, 0);
        ASSERT_GE(pointer, 0);
        EXPECT_EQ(calls[colour].args, *colours[r]) << "rope " << r;
        // The same address for every rope: lineVertices is refilled before each strip.
        EXPECT_EQ(calls[pointer].args,
                  (std::vector<intptr_t>{3, GL_FIXED, 0, reinterpret_cast<intptr_t>(scene.lineVertices)}));
    }
    // The vertex array is switched off before the cubes.
    long disabled = platform.gl.Find("glDisableClientState", strips[2]);
    ASSERT_GT(disabled, 0);
    EXPECT_EQ(calls[disabled].args[0], GL_VERTEX_ARRAY);

    // Each cube draw translates to its rope's head and takes its rope's colour; the cube
    // spins one degree per draw.
    std::vector<size_t> cubes;
    // Starting after the ropes leaves out the scene's own translation at the beginning of the log.
    for (size_t i = static_cast<size_t>(disabled); i < calls.size(); ++i) {
        if (calls[i].name == "glTranslatex") {
            cubes.push_back(i);
        }
    }
    ASSERT_EQ(cubes.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const Vector3 head = RopeOf(scene, r)->GetParticle(0)->position;
        EXPECT_EQ(calls[cubes[r]].args, (std::vector<intptr_t>{head.x, head.y, head.z})) << "rope " << r;
        // Each search starts at the cube's translation, so it finds the colour and rotation that
        // follow it.
        long colour = platform.gl.Find("glColor4x", cubes[r]);
        ASSERT_GT(colour, 0);
        EXPECT_EQ(calls[colour].args, *colours[r]) << "rope " << r;
        long rotation = platform.gl.Find("glRotatex", cubes[r]);
        ASSERT_GT(rotation, 0);
        // A single box is drawn three times and turns before each drawing, so the ropes see 1, 2
        // and 3 degrees in 16.16.
        EXPECT_EQ(calls[rotation].args[0], (r + 1) * kOne) << "rope " << r;
    }
    // Unlike the argument of glRotatex, the stored angle is in whole degrees.
    EXPECT_EQ(scene.headBox->spinAngle[0], 3);
    // The shared box is left as the last rope set it, with the green rope's head position and
    // colour.
    EXPECT_EQ(scene.headBox->position, RopeOf(scene, 2)->GetParticle(0)->position);
    EXPECT_EQ(std::vector<Fixed>(scene.headBox->color, scene.headBox->color + 4),
              (std::vector<Fixed>{0, kOne, 0, kOne}));
}

TEST_F(SpringSceneTest, CameraOffsetAppliesInsideTheSceneTransform)
{
    scene.offset = Vector3(0, 0, -30 * kOne);
    scene.Draw();
    const auto& calls = platform.gl.calls;
    ASSERT_GE(calls.size(), 5u);
    // The offset comes as a second translation after the fixed one, so the two add up to a depth
    // of -530.
    EXPECT_EQ(calls[3].args, (std::vector<intptr_t>{0, 0, -500 * kOne}));
    EXPECT_EQ(calls[4].name, "glTranslatex");
    EXPECT_EQ(calls[4].args, (std::vector<intptr_t>{0, 0, -30 * kOne}));
}

// One key and the anchor velocity it must give to each rope.
struct SteeringCase {
    const char* name;
    uint32_t key;
    Vector3 red, blue, green;
};

void PrintTo(const SteeringCase& c, std::ostream* os) { *os << c.name; }

// Whole units to 16.16, to keep the table below readable.
constexpr Fixed W(int v) { return v * kOne; }

// The first row is what a sideways speed v = 50 gives, with h = v / 2 = 25: red gets (v, h), blue
// the opposite (-v, -h) and green (2v, -v). Up and down swap v and h for red and blue but leave
// green's formula as it is, which is why green repeats its sideways values.
const SteeringCase kSteeringCases[] = {
    {"Digit1", PLATFORM_KEY_1, {W(50), W(25), 0}, {W(-50), W(-25), 0}, {W(100), W(-50), 0}},
    {"Left", PLATFORM_KEY_LEFT, {W(50), W(25), 0}, {W(-50), W(-25), 0}, {W(100), W(-50), 0}},
    {"Digit2", PLATFORM_KEY_2, {W(-50), W(-25), 0}, {W(50), W(25), 0}, {W(-100), W(50), 0}},
    {"Right", PLATFORM_KEY_RIGHT, {W(-50), W(-25), 0}, {W(50), W(25), 0}, {W(-100), W(50), 0}},
    // Green goes the same way for up as for right, and for down as for left.
    {"Up", PLATFORM_KEY_UP, {W(-25), W(-50), 0}, {W(25), W(50), 0}, {W(-100), W(50), 0}},
    {"Down", PLATFORM_KEY_DOWN, {W(25), W(50), 0}, {W(-25), W(-50), 0}, {W(100), W(-50), 0}},
    // Only the low 16 bits count.
    {"LeftWithHighBits", 0x1234E033u, {W(50), W(25), 0}, {W(-50), W(-25), 0}, {W(100), W(-50), 0}},
};

// SpringSceneTest already derives from Test, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SpringSteeringTest : public SpringSceneTest, public ::testing::WithParamInterface<SteeringCase> {};

TEST_P(SpringSteeringTest, KeySetsTheThreeAnchorVelocities)
{
    const SteeringCase& c = GetParam();
    EXPECT_TRUE(scene.HandleKey(c.key));
    // The key handler writes all three anchors at once and replaces the starting velocities
    // instead of adding to them.
    EXPECT_EQ(RopeOf(scene, 0)->anchorVelocity, c.red);
    EXPECT_EQ(RopeOf(scene, 1)->anchorVelocity, c.blue);
    EXPECT_EQ(RopeOf(scene, 2)->anchorVelocity, c.green);
    // The head follows from the next step on.
    EXPECT_EQ(RopeOf(scene, 0)->GetParticle(0)->velocity, Vector3());
    scene.Draw();
    EXPECT_EQ(RopeOf(scene, 0)->GetParticle(0)->velocity, c.red);
}

INSTANTIATE_TEST_SUITE_P(Keys, SpringSteeringTest, ::testing::ValuesIn(kSteeringCases),
                         [](const ::testing::TestParamInfo<SteeringCase>& info) { return info.param.name; });

TEST_F(SpringSceneTest, KeysWithoutAnActionChangeNothingAndAreHandled)
{
    // The last key carries the left key's code in its upper half, where it must not count; its
    // lower half is 0.
    for (uint32_t key : {PLATFORM_KEY_STAR, PLATFORM_KEY_4, PLATFORM_KEY_SELECT, 0u, 0xFFFFFFFFu, 0xE0330000u}) {
        // Even a key that does nothing is reported as handled.
        EXPECT_TRUE(scene.HandleKey(key)) << key;
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(RopeOf(scene, r)->anchorVelocity, kStartVelocity[r]) << key;
        }
    }
    EXPECT_TRUE(platform.gl.calls.empty());
}

TEST_F(SpringSceneTest, SteeringHalvesTowardZero)
{
    // -7 / 2 truncates to -3, where an arithmetic shift would give -4. Green uses only 2v = -14
    // and -v = 7, so the rounding does not touch it.
    scene.SteerX(-7);  // h = -3
    EXPECT_EQ(RopeOf(scene, 0)->anchorVelocity, Vector3(W(-7), W(-3), 0));
    EXPECT_EQ(RopeOf(scene, 1)->anchorVelocity, Vector3(W(7), W(3), 0));
    EXPECT_EQ(RopeOf(scene, 2)->anchorVelocity, Vector3(W(-14), W(7), 0));
    scene.SteerY(3);  // h = 1
    // Vertical steering puts the half on x and the full speed on y for red and blue, while green
    // again gets 2v = 6 and -v = -3.
    EXPECT_EQ(RopeOf(scene, 0)->anchorVelocity, Vector3(W(1), W(3), 0));
    EXPECT_EQ(RopeOf(scene, 1)->anchorVelocity, Vector3(W(-1), W(-3), 0));
    EXPECT_EQ(RopeOf(scene, 2)->anchorVelocity, Vector3(W(6), W(-3), 0));
}

TEST(SpringSceneMemoryTest, OutOfMemoryAnywhereLeavesAWholeSceneOrAnEmptyOneThatIsSafe)
{
    FakePlatform platform;
    bool sawEmpty = false;
    long failAt = 0;
    // The number of allocations is not written down here: the loop refuses request 0, then 1 and
    // so on, until the constructor gets through without a refusal.
    for (;; ++failAt) {
        // The recorder's own storage is made and freed inside the armed window only.
        std::vector<GraphicsCall>().swap(platform.gl.calls);
        // Declared outside the scene's block, so it is still counting when the scene's destructor
        // runs.
        ArmedAllocator allocator(failAt);
        bool failed = false;
        {
            SpringScene scene;
            // Read straight after construction, so that failed speaks of the constructor alone and
            // not of the calls that follow.
            failed = allocator.failures > 0;
            // Either everything is there or nothing is.
            EXPECT_EQ(scene.chains == nullptr, scene.headBox == nullptr) << failAt;
            const bool built = scene.chains != nullptr;
            sawEmpty = sawEmpty || !built;
            platform.gl.Clear();
            // An empty scene must report failure from Init, not pretend to be usable.
            EXPECT_EQ(scene.Init(), built) << failAt;
            platform.gl.Clear();
            scene.Draw();
            if (!built) {
                EXPECT_TRUE(platform.gl.calls.empty()) << failAt;
            } else {
                // A scene that got built draws all three ropes; one with fewer would break the
                // rule of all or nothing.
                EXPECT_EQ(platform.gl.CountWith("glDrawElements", GL_LINE_STRIP), 3u) << failAt;
            }
            EXPECT_TRUE(scene.HandleKey(PLATFORM_KEY_LEFT)) << failAt;
            // An empty scene has no ropes to steer, so this call and the key above must cope with
            // the missing list.
            scene.SteerY(50);
        }
        // Swapping with an empty vector gives its storage back, which clearing need not do.
        // Otherwise the recorder's blocks would show up in the live count.
        std::vector<GraphicsCall>().swap(platform.gl.calls);
        EXPECT_EQ(allocator.Live(), 0) << failAt;
        if (!failed) {
            break;  // every allocation of the constructor has been refused once
        }
    }
    EXPECT_TRUE(sawEmpty);
    // On leaving the loop failAt equals the number of requests the constructor makes, so it must
    // exceed the 243 of the ropes alone.
    EXPECT_GT(failAt, 3 * 81);  // the list, three ropes of 81 blocks, their cells and the box
}

TEST(SpringScenePlaylistTest, TheSpringSceneIsTheLastOfThePlaylist)
{
    FakePlatform platform;
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    PtrList* playlist = applet->app->playlist;
    ASSERT_NE(playlist, nullptr);
    PtrListNode* last = playlist->First();
    ASSERT_NE(last, nullptr);
    // Stops on the last cell, not past it; the assertion above has ruled out an empty list.
    while (last->next != nullptr) {
        last = last->next;
    }
    EXPECT_NE(dynamic_cast<SpringScene*>(static_cast<Scene*>(last->object)), nullptr);
    platform.ReleaseApplet(applet);
}

}  // namespace
