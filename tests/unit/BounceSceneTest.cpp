/*
 * Checks the bouncing-shapes scene against a fake platform that logs GL calls and feeds queued
 * random words, mostly by comparing the logged calls and the shapes' public fields with exact
 * fixed-point values. Init builds a tree of shapes under the scene's root, Draw renders, moves and
 * then wall-tests them, and Release takes the tree down again. Parameterised tests cover what the
 * cube and sphere rooms share, a fixture with motionless cubes follows one shape at a time, and
 * the remaining tests arm an allocator to count live blocks or fail a chosen one. The platform is
 * set up before the scene throughout, and the log is cleared wherever earlier calls would disturb
 * a count or an index.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "BounceScene.h"
#include "Box.h"
#include "FakePlatform.h"
#include "LitSolidStateExpectations.h"
#include "Node.h"
#include "QuietArmedAllocator.h"
#include "PtrList.h"
#include "Shape.h"
#include "Sphere.h"

namespace {

constexpr Fixed kOne = 0x10000;
// Converts to 16.16 fixed point by truncation, so F(1.5) is 0x18000. The values used here are
// multiples of a quarter and convert exactly, which is why the tests can compare with equality.
constexpr Fixed F(double value) { return static_cast<Fixed>(value * 65536.0); }

// Collects the root's children in list order, so an index in the result is the order in which Init
// added the shapes. A scene without a root gives an empty vector.
std::vector<Shape*> ShapesOf(const Scene& scene)
{
    std::vector<Shape*> shapes;
    if (scene.root == nullptr) {
        return shapes;
    }
    for (PtrListNode* cell = scene.root->FirstChild(); cell != nullptr; cell = cell->next) {
        // The downcast is unchecked: each child of the root has to be a Shape.
        shapes.push_back(static_cast<Shape*>(static_cast<Node*>(cell->object)));
    }
    return shapes;
}

// Gives a braced list the type of a logged call's arguments. The call's parentheses also keep the
// commas from being read as separate arguments of the gtest macro.
std::vector<intptr_t> Args(std::initializer_list<intptr_t> values) { return values; }

// One kind of room: the constructor flag, the number of shapes Init must build, and the glColor4x
// arguments expected for the floor and for the edges.
struct Variant {
    const char* name;
    bool useSpheres;
    size_t count;
    std::vector<intptr_t> floorColor;
    std::vector<intptr_t> edgeColor;
};

// gtest finds this by argument-dependent lookup, so it must stay in Variant's namespace. Failure
// messages then show the name instead of the raw bytes of the struct.
void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

// The two rooms use the same colour values with red and green exchanged, so a mixed-up flag shows
// in the floor and edge colours as well as in the count.
const Variant kVariants[] = {
    {"Cubes", false, 15, {0x428F, 0x170A, 0x1C28, kOne}, {0x547A, 0x1C28, 0x251E, kOne}},
    {"Spheres", true, 10, {0x170A, 0x428F, 0x1C28, kOne}, {0x1C28, 0x547A, 0x251E, kOne}},
};

// Each test gets a fresh platform as a fixture member, which therefore exists before the scene
// made in the test body and outlives it.
class BounceVariantTest : public ::testing::TestWithParam<Variant> {
protected:
    FakePlatform platform;
};

TEST_P(BounceVariantTest, InitBuildsTheShapesAtTheCentreWithTheFirstWhite)
{
    const Variant& v = GetParam();
    BounceScene scene(v.useSpheres);
    ASSERT_NE(scene.sphereMesh, nullptr);
    ASSERT_TRUE(scene.Init());
    std::vector<Shape*> shapes = ShapesOf(scene);
    ASSERT_EQ(shapes.size(), v.count);
    for (Shape* shape : shapes) {
        EXPECT_EQ(shape->position, Vector3());
        EXPECT_EQ(shape->color[3], kOne);
        if (v.useSpheres) {
            Sphere* sphere = dynamic_cast<Sphere*>(shape);
            ASSERT_NE(sphere, nullptr);
            // All spheres point to the single mesh held by the scene, so a shape's destruction
            // must not take the mesh with it.
            EXPECT_EQ(sphere->mesh, scene.sphereMesh);
        } else {
            Box* box = dynamic_cast<Box*>(shape);
            ASSERT_NE(box, nullptr);
            // The size is the full edge: a cube reaches 5.0 to either side of its position, which
            // is what the wall tests further down count on.
            EXPECT_EQ(box->size, Vector3(F(10), F(10), F(10)));
            EXPECT_EQ(box->drawMode, 1);
            EXPECT_FALSE(box->omitBottomBack);
            EXPECT_EQ(box->spinStep[0], 1);
            EXPECT_EQ(box->spinStep[1], 1);
            EXPECT_EQ(box->spinStep[2], 1);
        }
    }
    // The first shape consumes no random words for its colour, so it is white whatever the
    // platform's random source returns.
    EXPECT_EQ(shapes[0]->color[0], kOne);
    EXPECT_EQ(shapes[0]->color[1], kOne);
    EXPECT_EQ(shapes[0]->color[2], kOne);

    // The scene's GL state, then the error check.
    ExpectOnlyTheLitSolidState(platform.gl);
}

// Only the low 16 bits of a word count. A colour channel takes them as they are, except that blue
// is halved; a velocity is twice their value, negated when the word is odd. For shape 1, blue
// 0x8013 becomes 0x4009, z 0x0105 becomes -0x20A and y 0x0204 becomes 0x408.
TEST_P(BounceVariantTest, RandomWordsGiveColoursThenVelocitiesInOrder)
{
    const Variant& v = GetParam();
    BounceScene scene(v.useSpheres);
    // Shape 0 draws z, y, x; every later shape r, g, b, then z, y, x. The high halves
    // are noise that must be masked away; odd words turn velocities negative.
    std::deque<int32_t> words;
    // The word is assembled unsigned, because shifting a high half such as 0xFFFF into the sign
    // bit of a signed int would be a trap; the cast comes last.
    auto word = [](uint32_t high, uint32_t low) { return static_cast<int32_t>((high << 16) | low); };
    for (size_t i = 0; i < v.count; ++i) {
        uint32_t n = static_cast<uint32_t>(i);
        if (i > 0) {
            words.push_back(word(0xA5A5, 0x1000 + n * 16 + 1));  // red (odd: still positive)
            words.push_back(word(0x7FFF, 0x2000 + n * 16));      // green
            words.push_back(word(0xFFFF, 0x8000 + n * 16 + 3));  // blue, halved
        }
        words.push_back(word(0x1234, 0x0100 + n * 4 + 1));  // z: odd, negative
        words.push_back(word(0xFFFF, 0x0200 + n * 4));      // y: even, positive
        words.push_back(word(0x8000, 0xFFFF - n * 2));      // x: odd, negative
    }
    // Left in the queue as a marker: if Init drew one word too many the marker would be gone, and
    // one too few would leave a word in front of it. The cube room uses 3 + 14 * 6 = 87 words, the
    // sphere room 3 + 9 * 6 = 57.
    const int32_t sentinel = 0x5EA7;
    platform.randomWords = words;
    platform.randomWords.push_back(sentinel);

    ASSERT_TRUE(scene.Init());
    ASSERT_EQ(platform.randomWords.size(), 1u) << "every shape draws exactly its words";
    EXPECT_EQ(platform.randomWords.front(), sentinel);

    std::vector<Shape*> shapes = ShapesOf(scene);
    ASSERT_EQ(shapes.size(), v.count);
    for (size_t i = 0; i < v.count; ++i) {
        Fixed n = static_cast<Fixed>(i);
        if (i > 0) {
            EXPECT_EQ(shapes[i]->color[0], 0x1000 + n * 16 + 1) << i;
            EXPECT_EQ(shapes[i]->color[1], 0x2000 + n * 16) << i;
            EXPECT_EQ(shapes[i]->color[2], (0x8000 + n * 16 + 3) >> 1) << i;
        }
        EXPECT_EQ(shapes[i]->velocity.z, -2 * (0x0100 + n * 4 + 1)) << i;
        EXPECT_EQ(shapes[i]->velocity.y, 2 * (0x0200 + n * 4)) << i;
        EXPECT_EQ(shapes[i]->velocity.x, -2 * (0xFFFF - n * 2)) << i;
    }
}

// DrawRoom needs no Init, since the constructor has already filled the vertex and index tables.
// Lighting is switched off for the flat colours and on again at the end, while the depth test is
// left off.
TEST_P(BounceVariantTest, DrawRoomDrawsTheFloorStripAndFiveEdgeRuns)
{
    const Variant& v = GetParam();
    BounceScene scene(v.useSpheres);
    scene.DrawRoom();
    const auto& calls = platform.gl.calls;
    std::vector<std::string> expected = {
        "glDisable",       "glEnable",       "glEnableClientState", "glRotatex",      "glRotatex",
        "glTranslatex",    "glVertexPointer", "glColor4x",          "glDrawElements", "glColor4x",
        "glDrawElements",  "glDrawElements", "glDrawElements",      "glDrawElements", "glDrawElements",
        "glDisableClientState", "glDisable", "glEnable"};
    ASSERT_EQ(platform.gl.Names(), expected);
    EXPECT_EQ(calls[0].args, Args({GL_LIGHTING}));
    EXPECT_EQ(calls[1].args, Args({GL_DEPTH_TEST}));
    EXPECT_EQ(calls[2].args, Args({GL_VERTEX_ARRAY}));
    EXPECT_EQ(calls[3].args, Args({F(30), kOne, 0, 0}));
    EXPECT_EQ(calls[4].args, Args({F(30), 0, kOne, 0}));
    EXPECT_EQ(calls[5].args, Args({0, F(30), F(-5)}));
    EXPECT_EQ(calls[6].args, Args({3, GL_FIXED, 0, reinterpret_cast<intptr_t>(scene.roomVertices)}));
    EXPECT_EQ(calls[7].args, v.floorColor);
    EXPECT_EQ(calls[8].args[0], GL_TRIANGLE_STRIP);
    EXPECT_EQ(calls[8].args[1], 6);
    EXPECT_EQ(calls[8].args[2], GL_UNSIGNED_BYTE);
    // The doubled 2 joins two triangles in one strip: 1-0-2 and 2-0-3 cover the floor, and the two
    // triangles between them have a repeated corner and no area.
    EXPECT_EQ(calls[8].data, (std::vector<int32_t>{1, 0, 2, 2, 0, 3}));
    EXPECT_EQ(calls[9].args, v.edgeColor);
    for (int k = 0; k < 5; ++k) {
        const GraphicsCall& run = calls[10 + k];
        EXPECT_EQ(run.args[0], GL_LINES);
        EXPECT_EQ(run.args[1], 4);
        EXPECT_EQ(run.args[2], GL_UNSIGNED_BYTE);
        // The first four indices belong to the floor and are skipped. Each later face supplies
        // four, which GL_LINES pairs into two separate edges: for k = 0, 4-5 and 6-7 on the
        // ceiling.
        EXPECT_EQ(run.args[3], reinterpret_cast<intptr_t>(scene.roomIndices + 4 + 4 * k));
        int32_t base = 4 + 4 * k;
        EXPECT_EQ(run.data, (std::vector<int32_t>{base, base + 1, base + 2, base + 3}));
    }
    EXPECT_EQ(calls[15].args, Args({GL_VERTEX_ARRAY}));
    EXPECT_EQ(calls[16].args, Args({GL_DEPTH_TEST}));
    EXPECT_EQ(calls[17].args, Args({GL_LIGHTING}));
}

// The generator appends the variant's name to the test name, so the names in the table must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(BothRooms, BounceVariantTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return info.param.name; });

TEST(BounceSceneTest, RoomTablesHoldTheSixFacesAndTheWalls)
{
    FakePlatform platform;
    BounceScene scene(false);
    const Fixed P = F(50), N = F(-50);
    // Four corners per face, in the order floor, ceiling, left, right, front, back. Corners are
    // repeated between faces so that every face is a run of four consecutive vertices.
    const Vector3 expected[24] = {
        {N, N, P}, {N, N, N}, {P, N, N}, {P, N, P}, {N, P, P}, {P, P, P}, {P, P, N}, {N, P, N},
        {N, N, N}, {N, N, P}, {N, P, P}, {N, P, N}, {P, N, P}, {P, N, N}, {P, P, N}, {P, P, P},
        {N, N, P}, {P, N, P}, {P, P, P}, {N, P, P}, {P, N, N}, {N, N, N}, {N, P, N}, {P, P, N},
    };
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(scene.roomVertices[i], expected[i]) << "vertex " << i;
        // The index table is the identity, so a pointer to entry 4 * face selects exactly that
        // face's corners.
        EXPECT_EQ(scene.roomIndices[i], i);
    }
    // Pins the two's complement form of a negative fixed value: -50 * 65536 is 0xFFCE0000.
    EXPECT_EQ(N, static_cast<Fixed>(0xFFCE0000u));
    const uint8_t floor[6] = {1, 0, 2, 2, 0, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(scene.floorIndices[i], floor[i]);
    }
    EXPECT_EQ(scene.xMax, P);
    EXPECT_EQ(scene.xMin, N);
    EXPECT_EQ(scene.yMax, P);
    EXPECT_EQ(scene.yMin, N);
    EXPECT_EQ(scene.zMax, P);
    EXPECT_EQ(scene.zMin, N);
    for (Fixed c : scene.lightColor) {
        EXPECT_EQ(c, kOne);
    }
    EXPECT_EQ(scene.root, nullptr);
    EXPECT_TRUE(platform.gl.calls.empty()) << "construction draws nothing";
}

// A cube room whose shapes all stand still at the centre, for following one of them.
class StillRoomTest : public ::testing::Test {
protected:
    // Init gives the shapes random velocities, so they are zeroed here; only what a test sets in
    // motion then moves. Clearing the log makes the indices in it start at the test's own first
    // Draw.
    void SetUp() override
    {
        ASSERT_TRUE(scene.Init());
        shapes = ShapesOf(scene);
        ASSERT_EQ(shapes.size(), 15u);
        for (Shape* shape : shapes) {
            shape->SetVelocity(0, 0, 0);
        }
        platform.gl.Clear();
    }

    // The x of the first shape's translation in the last Draw: the first translation
    // after the room's own.
    Fixed DrawnX() const
    {
        // The loop keeps the last match, so a log holding several frames still yields the latest
        // one. The checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value; with no translation found the result is 0.
        long room = -1;
        for (size_t i = 0; i < platform.gl.calls.size(); ++i) {
            const GraphicsCall& call = platform.gl.calls[i];
            if (call.name == "glTranslatex" && call.args == Args({0, F(30), F(-5)})) {
                room = static_cast<long>(i);
            }
        }
        EXPECT_GE(room, 0);
        long first = platform.gl.Find("glTranslatex", static_cast<size_t>(room + 1));
        EXPECT_GE(first, 0);
        return first < 0 ? 0 : static_cast<Fixed>(platform.gl.calls[static_cast<size_t>(first)].args[0]);
    }

    // Declared before the scene so that it is destroyed after it.
    FakePlatform platform;
    BounceScene scene{false};
    std::vector<Shape*> shapes;
};

TEST_F(StillRoomTest, ACubeBouncesInTheFrameItCrossesTheWall)
{
    Shape& cube = *shapes[0];
    cube.position.x = F(44);
    cube.velocity.x = F(1.5);
    scene.Draw();
    EXPECT_EQ(DrawnX(), F(44));
    // Draw renders the old position first, then moves, then tests the walls: 44 + 1.5 = 45.5, and
    // half an edge more is 50.5. The cube stays beyond the wall for this frame; only its velocity
    // turns.
    EXPECT_EQ(cube.position.x, F(45.5));
    EXPECT_EQ(cube.velocity.x, F(-1.5)) << "right extent 50.5 is beyond 50.0";

    platform.gl.Clear();
    scene.Draw();
    EXPECT_EQ(DrawnX(), F(45.5));
    // The reversed velocity brings it back to 44, where the right extent is 49, so it is not
    // reflected a second time.
    EXPECT_EQ(cube.position.x, F(44));
    EXPECT_EQ(cube.velocity.x, F(-1.5));
}

TEST_F(StillRoomTest, OnlyExtentsBeyondAWallReflectTheirAxis)
{
    // A position of 45 puts the face exactly at 50, which still counts as inside. One more unit,
    // 1/65536, is the smallest step beyond, so the pairs of cases pin the comparison as strict on
    // all six walls.
    struct Case {
        const char* name;
        Vector3 position;  // of a 10.0 cube
        bool flipX, flipY, flipZ;
    } cases[] = {
        {"centre", {0, 0, 0}, false, false, false},
        {"right touches", {F(45), 0, 0}, false, false, false},
        {"right beyond", {F(45) + 1, 0, 0}, true, false, false},
        {"left touches", {F(-45), 0, 0}, false, false, false},
        {"left beyond", {F(-45) - 1, 0, 0}, true, false, false},
        {"top touches", {0, F(45), 0}, false, false, false},
        {"top beyond", {0, F(45) + 1, 0}, false, true, false},
        {"bottom touches", {0, F(-45), 0}, false, false, false},
        {"bottom beyond", {0, F(-45) - 1, 0}, false, true, false},
        {"front touches", {0, 0, F(45)}, false, false, false},
        {"front beyond", {0, 0, F(45) + 1}, false, false, true},
        {"back touches", {0, 0, F(-45)}, false, false, false},
        {"back beyond", {0, 0, F(-45) - 1}, false, false, true},
        {"corner beyond", {F(46), F(-46), F(46)}, true, true, true},
    };
    // The components differ in size and sign, so a reflection applied to the wrong axis cannot
    // pass unnoticed.
    const Vector3 velocity(F(0.5), F(-0.25), F(1.75));
    for (const Case& c : cases) {
        Shape& cube = *shapes[3];
        cube.position = c.position;
        // Restored for each case, because a reflection in the previous one has changed it.
        cube.velocity = velocity;
        // Called directly rather than through Draw, so nothing moves and the extents are exactly
        // those in the table.
        scene.CheckWalls();
        EXPECT_EQ(cube.velocity.x, c.flipX ? -velocity.x : velocity.x) << c.name;
        EXPECT_EQ(cube.velocity.y, c.flipY ? -velocity.y : velocity.y) << c.name;
        EXPECT_EQ(cube.velocity.z, c.flipZ ? -velocity.z : velocity.z) << c.name;
        EXPECT_EQ(cube.position, c.position) << c.name << ": the position is not corrected";
        // The other shapes stand at the centre and keep their (zero) velocity.
        EXPECT_EQ(shapes[4]->velocity, Vector3()) << c.name;
    }
}

TEST_F(StillRoomTest, ExactContactAfterTheMoveDoesNotReflect)
{
    Shape& cube = *shapes[0];
    cube.position.y = F(44);
    cube.velocity.y = F(1);
    scene.Draw();
    EXPECT_EQ(cube.position.y, F(45));
    EXPECT_EQ(cube.velocity.y, F(1)) << "the top extent equals the ceiling exactly";
    // The second frame moves the cube on to 46, its top extent is 51, and only now does the
    // velocity turn.
    scene.Draw();
    EXPECT_EQ(cube.velocity.y, F(-1));
}

TEST_F(StillRoomTest, TheLightFollowsTheSecondShapeAndIsPutOutAfterDraw)
{
    shapes[0]->position = Vector3(F(1), F(2), F(3));
    shapes[1]->position = Vector3(F(-7), F(8.5), F(-9));
    shapes[1]->velocity = Vector3(F(1), 0, 0);  // the light takes the position before the move
    scene.Draw();

    const auto& calls = platform.gl.calls;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, "glLightxv");
    EXPECT_EQ(calls[0].args[0], GL_LIGHT1);
    EXPECT_EQ(calls[0].args[1], GL_DIFFUSE);
    EXPECT_EQ(calls[0].data, (std::vector<int32_t>{kOne, kOne, kOne, kOne}));
    EXPECT_EQ(calls[1].name, "glLightxv");
    EXPECT_EQ(calls[1].args[0], GL_LIGHT1);
    EXPECT_EQ(calls[1].args[1], GL_POSITION);
    // The fourth component is 0, which makes this a directional light in GL: the shape's position
    // serves as a direction. GL transforms it by the matrix current at this call, hence the check
    // below that the push comes later.
    EXPECT_EQ(calls[1].data, (std::vector<int32_t>{F(-7), F(8.5), F(-9), 0}));
    EXPECT_EQ(calls[2].name, "glEnable");
    EXPECT_EQ(calls[2].args, Args({GL_LIGHT1}));
    EXPECT_EQ(calls[3].name, "glPushMatrix") << "the light is set before the scene's transformations";

    EXPECT_EQ(calls.back().name, "glDisable");
    EXPECT_EQ(calls.back().args, Args({GL_LIGHT1}));
    EXPECT_EQ(calls[calls.size() - 2].name, "glPopMatrix");

    platform.gl.Clear();
    scene.Draw();
    auto lights = platform.gl.Named("glLightxv");
    ASSERT_EQ(lights.size(), 2u);
    // The first Draw moved the shape by its velocity, from -7 to -6, and the second picks up the
    // new position.
    EXPECT_EQ(lights[1].data, (std::vector<int32_t>{F(-6), F(8.5), F(-9), 0})) << "and keeps following it";
}

// The calls are located relative to the push because the light is set before it. The offset
// follows the fixed placement and precedes the room, so room and shapes shift together.
TEST_F(StillRoomTest, DrawPlacesTheRoomAndAppliesTheCameraOffsetInside)
{
    scene.offset = Vector3(0, 0, F(-3));
    scene.Draw();
    const auto& calls = platform.gl.calls;
    long push = platform.gl.Find("glPushMatrix");
    ASSERT_GE(push, 0);
    EXPECT_EQ(calls[static_cast<size_t>(push) + 1].name, "glLoadIdentity");
    EXPECT_EQ(calls[static_cast<size_t>(push) + 2].name, "glTranslatex");
    EXPECT_EQ(calls[static_cast<size_t>(push) + 2].args, Args({0, F(40), F(-300)}));
    EXPECT_EQ(calls[static_cast<size_t>(push) + 3].name, "glTranslatex");
    EXPECT_EQ(calls[static_cast<size_t>(push) + 3].args, Args({0, 0, F(-3)}));
    EXPECT_EQ(calls[static_cast<size_t>(push) + 4].name, "glDisable") << "then the room";
    // Every cube draws a solid box: six fans each.
    EXPECT_EQ(platform.gl.CountWith("glDrawElements", GL_TRIANGLE_FAN), 15u * 6u);
    // The room's matrix stays on for the shapes: one outer pop after the cubes' own.
    EXPECT_EQ(platform.gl.Count("glPushMatrix"), 16u);
    // One push for the scene and one for each of the 15 cubes; an unequal number of pops would
    // leak matrices from frame to frame.
    EXPECT_EQ(platform.gl.Count("glPopMatrix"), 16u);
}

TEST(BounceSceneTest, ReleaseFreesTheShapesAndRestoresTheState)
{
    FakePlatform platform;
    BounceScene scene(false);
    // Never initialised: only the four enables change.
    scene.Release();
    std::vector<std::string> expected = {"glDisable", "glDisable", "glDisable", "glEnable"};
    ASSERT_EQ(platform.gl.Names(), expected);
    EXPECT_EQ(platform.gl.calls[0].args, Args({GL_DEPTH_TEST}));
    EXPECT_EQ(platform.gl.calls[1].args, Args({GL_LIGHTING}));
    EXPECT_EQ(platform.gl.calls[2].args, Args({GL_COLOR_MATERIAL}));
    EXPECT_EQ(platform.gl.calls[3].args, Args({GL_BLEND}));

    {
        // Counting starts after the constructor has run, so the mesh is not included and a
        // complete Release brings the count to zero.
        QuietArmedAllocator heap(platform);
        ASSERT_TRUE(scene.Init());
        EXPECT_GT(heap.Live(), 15);
        scene.Release();
        EXPECT_EQ(scene.root, nullptr);
        EXPECT_EQ(heap.Live(), 0);
    }
    ASSERT_TRUE(scene.Init());
    platform.gl.Clear();
    scene.Release();
    EXPECT_EQ(platform.gl.Names(), expected);
    EXPECT_NE(scene.sphereMesh, nullptr) << "the mesh lives as long as the scene";
}

TEST(BounceSceneTest, ReturningAfterReleaseBuildsFreshShapes)
{
    FakePlatform platform;
    BounceScene scene(true);
    // Shape 0 takes the first three words as its z, y and x velocity, so the next three reach
    // shape 1 as red, green and blue.
    platform.randomWords = {0, 0, 0, 0x100, 0x200, 0x300};  // shape 0's velocity, shape 1's colour
    ASSERT_TRUE(scene.Init());
    std::vector<Shape*> first = ShapesOf(scene);
    first[1]->position = Vector3(F(5), F(5), F(5));
    scene.Draw();
    scene.Release();

    platform.randomWords = {0, 0, 0, 0x400, 0x500, 0x600};
    ASSERT_TRUE(scene.Init());
    // The list has to be gathered again: the pointers in first refer to shapes that Release has
    // freed.
    std::vector<Shape*> second = ShapesOf(scene);
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second[1]->position, Vector3()) << "back at the centre";
    EXPECT_EQ(second[1]->color[0], 0x400);
    EXPECT_EQ(second[1]->color[1], 0x500);
    // Blue is halved: 0x600 becomes 0x300.
    EXPECT_EQ(second[1]->color[2], 0x300);
}

// The allocator is set up before the scene, so the mesh is counted too, and the inner block ends
// the scene's life before the count is read. The runs with Release also show that the destructor
// copes with a tree that is already gone.
TEST(BounceSceneTest, DestructorFreesWhatInitMadeWithOrWithoutRelease)
{
    FakePlatform platform;
    for (bool release : {false, true}) {
        for (bool spheres : {false, true}) {
            QuietArmedAllocator heap(platform);
            {
                BounceScene scene(spheres);
                ASSERT_TRUE(scene.Init());
                if (release) {
                    scene.Release();
                }
            }
            EXPECT_EQ(heap.Live(), 0) << "release=" << release << " spheres=" << spheres;
        }
    }
}

// A GL error makes Init return false but, unlike a failed allocation, leaves the tree in place. A
// caller therefore cannot take a false result to mean that there is no root.
TEST(BounceSceneTest, APendingGlErrorFailsInitButKeepsTheShapes)
{
    FakePlatform platform;
    BounceScene scene(false);
    platform.gl.pendingError = GL_INVALID_ENUM;
    EXPECT_FALSE(scene.Init());
    EXPECT_EQ(ShapesOf(scene).size(), 15u);
    EXPECT_TRUE(scene.Init()) << "the error was read; a second Init starts afresh";
    EXPECT_EQ(ShapesOf(scene).size(), 15u);
}

TEST(BounceSceneTest, SecondInitWithoutReleaseDoesNotLeak)
{
    FakePlatform platform;
    BounceScene scene(false);
    QuietArmedAllocator heap(platform);
    ASSERT_TRUE(scene.Init());
    long live = heap.Live();
    ASSERT_TRUE(scene.Init());
    // An equal count means that the second Init freed the first tree before or while building its
    // own.
    EXPECT_EQ(heap.Live(), live);
    scene.Release();
    EXPECT_EQ(heap.Live(), 0);
}

// --- exhausted memory ---

TEST(BounceSceneMemoryTest, WithoutItsMeshTheSphereRoomFailsToInitCleanly)
{
    FakePlatform platform;
    // The optional lets the scene be constructed while the allocator is armed and still be used
    // after the allocator's scope has ended. Its storage is inline, so emplace adds no allocation
    // that could take the failure meant for the mesh.
    std::optional<BounceScene> spheres;
    {
        QuietArmedAllocator heap(platform, 0);  // the constructor's one allocation
        spheres.emplace(true);
        ASSERT_TRUE(heap.Failed());
        EXPECT_EQ(spheres->sphereMesh, nullptr);
        EXPECT_FALSE(spheres->Init());
        EXPECT_EQ(spheres->root, nullptr);
        EXPECT_EQ(heap.Live(), 0);
    }
    // Without a root, Draw returns before touching GL: neither the light nor the room is drawn.
    platform.gl.Clear();
    spheres->Draw();
    EXPECT_TRUE(platform.gl.calls.empty()) << "nothing to draw";
}

// The constructor asks for the mesh in a cube room as well, as the failed request shows, but Init
// insists on it only when spheres are wanted.
TEST(BounceSceneMemoryTest, TheCubeRoomNeedsNoMesh)
{
    FakePlatform platform;
    std::optional<BounceScene> cubes;
    {
        QuietArmedAllocator heap(platform, 0);
        cubes.emplace(false);
        ASSERT_TRUE(heap.Failed());
    }
    EXPECT_EQ(cubes->sphereMesh, nullptr);
    EXPECT_TRUE(cubes->Init());
    EXPECT_EQ(ShapesOf(*cubes).size(), 15u);
}

// Each allocation that Init makes fails in turn: Init either fails with nothing kept,
// or (when the lost block is one the scene can do without) builds the whole room.
TEST(BounceSceneMemoryTest, EveryFailedAllocationInInitLeavesNothingBehind)
{
    FakePlatform platform;
    for (bool spheres : {false, true}) {
        const size_t count = spheres ? 10 : 15;
        // A first, undisturbed Init counts the requests, so the loop below can fail each by its
        // number. The scene is made before the allocator, which keeps the constructor's mesh out
        // of the count.
        long total = 0;
        {
            BounceScene scene(spheres);
            QuietArmedAllocator counting(platform);
            ASSERT_TRUE(scene.Init());
            total = counting.NothrowRequests();
        }
        // That is at least 32 requests for the cube room and 22 for the sphere room.
        ASSERT_GE(total, static_cast<long>(2 + 2 * count)) << "root, its list, a shape and a cell each";
        int failures = 0;
        for (long n = 0; n < total; ++n) {
            BounceScene scene(spheres);
            // Kept outside the allocator's block because the outcome is still examined after
            // failures are no longer being injected.
            bool ok = false;
            {
                QuietArmedAllocator heap(platform, n);
                ok = scene.Init();
                // Confirms that request n was really reached and refused; otherwise the pass would
                // prove nothing.
                ASSERT_TRUE(heap.Failed()) << n;
                if (ok) {
                    EXPECT_EQ(ShapesOf(scene).size(), count) << n;
                    // A successful Init legitimately keeps its shapes, so they are released before
                    // the live count is checked.
                    scene.Release();
                }
                EXPECT_EQ(heap.Live(), 0) << "allocation " << n << " spheres=" << spheres;
            }
            if (n == 0 || n == total - 1) {
                EXPECT_FALSE(ok) << n << ": the first allocation is the root, the last the last cell";
            }
            if (!ok) {
                ++failures;
                EXPECT_EQ(scene.root, nullptr) << n;
                platform.gl.Clear();
                scene.Draw();
                EXPECT_TRUE(platform.gl.calls.empty()) << n;
            }
        }
        // At least the root, its list, every shape and every cell are indispensable.
        EXPECT_GE(failures, static_cast<int>(2 + 2 * count)) << "spheres=" << spheres;
    }
}

TEST(BounceSceneMemoryTest, ARootWithOneShapeDrawsWithoutTheLight)
{
    FakePlatform platform;
    BounceScene scene(false);
    // The tree is built by hand to get child counts that Init never produces. The scene owns
    // whatever is in root, so the test does not delete it.
    scene.root = new Node();
    Box* lone = new Box(0, 0, 0, F(10), F(10), F(10), 1, false);
    lone->velocity = Vector3(F(1), 0, 0);
    scene.root->AddChild(lone);
    scene.Draw();
    // The light follows the second child. With only one there is no position to take, so the light
    // is neither set nor enabled.
    EXPECT_EQ(platform.gl.Count("glLightxv"), 0u);
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_LIGHT1), 0u);
    EXPECT_EQ(platform.gl.CountWith("glDrawElements", GL_TRIANGLE_STRIP), 1u) << "the room is drawn";
    EXPECT_EQ(platform.gl.CountWith("glDrawElements", GL_TRIANGLE_FAN), 6u) << "and the shape";
    EXPECT_EQ(lone->position.x, F(1));
    // The frame still ends by addressing the light, although it was never turned on in this one.
    EXPECT_EQ(platform.gl.calls.back().args, Args({GL_LIGHT1}));

    // An empty root: the room alone.
    scene.Release();
    scene.root = new Node();
    platform.gl.Clear();
    scene.Draw();
    EXPECT_EQ(platform.gl.Count("glLightxv"), 0u);
    EXPECT_EQ(platform.gl.CountWith("glDrawElements", GL_LINES), 5u);
}

}  // namespace
