/*
 * Builds boxes with chosen centre, size, mode and flags, draws them, and reads back the GL calls
 * the fake platform recorded. Geometry is checked through the box's vertex, normal and index
 * arrays, drawing through the call log, whose arguments stand in GL parameter order. Drawn() picks
 * the draws of one primitive mode out of that log and FaceIndices() gives the indices to expect
 * for a face. The log grows for as long as a fixture lives, so tests that loop over several boxes
 * clear it first. Draw() also advances spin and position, so the number of draws matters in the
 * motion tests.
 */
#include <gtest/gtest.h>

#include <array>

#include "Box.h"
#include "FakePlatform.h"
#include "ShapeTestSupport.h"

namespace {

constexpr Fixed F(int whole) { return FixedFromInt(whole); }

class BoxTest : public ::testing::Test {
protected:
    FakePlatform platform;

    // The index bytes of every glDrawElements of the given mode, in order.
    std::vector<std::vector<int32_t>> Drawn(GLenum mode) const
    {
        // args[0] is the mode, args[1] the count, args[2] the index type and args[3] the index
        // pointer; data holds the index values widened to int32_t. A wrong index type is reported
        // without stopping, so the remaining calls are still gathered.
        std::vector<std::vector<int32_t>> out;
        for (const auto& call : platform.gl.Named("glDrawElements")) {
            if (call.args[0] == static_cast<intptr_t>(mode)) {
                EXPECT_EQ(call.args[2], GL_UNSIGNED_BYTE);
                out.push_back(call.data);
            }
        }
        return out;
    }
};

// Faces take consecutive blocks of four vertices: face 3 uses 12, 13, 14 and 15.
std::vector<int32_t> FaceIndices(int face) { return {4 * face, 4 * face + 1, 4 * face + 2, 4 * face + 3}; }

// Corners are stored relative to the box's centre: 50, 60 and 70 appear nowhere in the expected
// values, because Draw() places the box with a translation. The sizes halve to 1, 2 and 3, all
// different, so a swap of axes would show.
TEST_F(BoxTest, CornersFollowTheFaceTable)
{
    Box box(F(50), F(60), F(70), F(2), F(4), F(6), 1, false);
    const Fixed w = F(1), h = F(2), d = F(3);
    const std::array<Vector3, 24> expected = {{
        {-w, -h, +d}, {-w, -h, -d}, {+w, -h, -d}, {+w, -h, +d},  // bottom
        {+w, -h, -d}, {-w, -h, -d}, {-w, +h, -d}, {+w, +h, -d},  // back
        {-w, -h, -d}, {-w, -h, +d}, {-w, +h, +d}, {-w, +h, -d},  // left
        {-w, -h, +d}, {+w, -h, +d}, {+w, +h, +d}, {-w, +h, +d},  // front
        {+w, -h, +d}, {+w, -h, -d}, {+w, +h, -d}, {+w, +h, +d},  // right
        {-w, +h, +d}, {+w, +h, +d}, {+w, +h, -d}, {-w, +h, -d},  // top
    }};
    const std::array<Vector3, 6> faceNormals = {{
        {0, -F(1), 0}, {0, 0, -F(1)}, {-F(1), 0, 0}, {0, 0, F(1)}, {F(1), 0, 0}, {0, F(1), 0},
    }};
    // Vertices are repeated per face because a shared corner would need three normals. Hence 24 of
    // them, with i / 4 as the face: vertices 8 to 11 take normal 2, the left one.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(box.vertices[i], expected[i]) << "vertex " << i;
        EXPECT_EQ(box.normals[i], faceNormals[i / 4]) << "normal " << i;
        EXPECT_EQ(box.indices[i], i);
    }
}

// At each corner the cross product of the edges to the next two corners must point the same way as
// the face normal. For the bottom face at corner 0, in whole units, the edges are (0, 0, -6) and
// (2, 0, -6), the cross product is (0, -12, 0), and its dot product with (0, -1, 0) is +12.
// Reversed winding would give a negative number.
TEST_F(BoxTest, EveryFaceIsCounterClockwiseSeenFromOutside)
{
    Box box(0, 0, 0, F(2), F(4), F(6), 1, false);
    for (int face = 0; face < 6; ++face) {
        const Vector3* v = &box.vertices[4 * face];
        for (int k = 0; k < 4; ++k) {
            const Vector3& a = v[k];
            const Vector3& b = v[(k + 1) % 4];
            const Vector3& c = v[(k + 2) % 4];
            // The products need 64 bits: two edges and a normal multiply three 16.16 values, so
            // the 12 of the bottom face is really 12 * 2^48.
            int64_t e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
            int64_t e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            int64_t cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            const Vector3& n = box.normals[4 * face];
            int64_t along = cross[0] * n.x + cross[1] * n.y + cross[2] * n.z;
            EXPECT_GT(along, 0) << "face " << face << " corner " << k;
        }
    }
}

TEST_F(BoxTest, OddWidthHasCornersAtPlusAndMinusHalfRoundedTowardZero)
{
    // 0x10001 / 2 is 0x8000 with the odd unit dropped. The negative depth shows the direction of
    // rounding: division gives -0x8000, where an arithmetic shift right would give -0x8001. It
    // also puts the front face at negative z.
    Box box(0, 0, 0, 0x10001, 0x10001, -0x10001, 1, false);
    EXPECT_EQ(box.vertices[12], Vector3(-0x8000, -0x8000, -0x8000));  // front: +hd with hd = -0x8000
    EXPECT_EQ(box.vertices[14], Vector3(0x8000, 0x8000, -0x8000));
}

// The bounds are worked out from size when asked for, the corners once in the constructor.
// Changing size later therefore moves Right() to 8 / 2 = 4 while the drawn shape stays at 1.
TEST_F(BoxTest, GeometryIsFixedAtConstruction)
{
    Box box(0, 0, 0, F(2), F(2), F(2), 1, false);
    box.size = Vector3(F(8), F(8), F(8));
    EXPECT_EQ(box.Right(), F(4));
    EXPECT_EQ(box.vertices[3].x, F(1));
}

// Pins the whole call order for mode 1. State is set inside the matrix push, the arrays are bound
// once for all six fans, and what was enabled is disabled again before the pop, so the next shape
// starts from the same state.
TEST_F(BoxTest, SolidDrawSequence)
{
    Box box(F(1), F(2), F(3), F(2), F(2), F(2), 1, false);
    box.color[0] = 0x1000;
    box.color[1] = 0x2000;
    box.color[2] = 0x3000;
    box.color[3] = 0x4000;
    box.Draw();
    const std::string fan = "glDrawElements(" + std::to_string(GL_TRIANGLE_FAN) + ")";
    const std::vector<std::string> expected = {
        "glPushMatrix",
        "glTranslatex",
        "glEnable(" + std::to_string(GL_DEPTH_TEST) + ")",
        "glEnableClientState(" + std::to_string(GL_VERTEX_ARRAY) + ")",
        "glEnableClientState(" + std::to_string(GL_NORMAL_ARRAY) + ")",
        "glColor4x",
        "glVertexPointer",
        "glNormalPointer",
        fan, fan, fan, fan, fan, fan,
        "glDisableClientState(" + std::to_string(GL_VERTEX_ARRAY) + ")",
        "glDisableClientState(" + std::to_string(GL_NORMAL_ARRAY) + ")",
        "glDisable(" + std::to_string(GL_DEPTH_TEST) + ")",
        "glPopMatrix",
    };
    EXPECT_EQ(Transcript(platform.gl), expected);
    EXPECT_EQ(platform.gl.Named("glTranslatex")[0].args, (std::vector<intptr_t>{F(1), F(2), F(3)}));
    EXPECT_EQ(platform.gl.Named("glColor4x")[0].args, (std::vector<intptr_t>{0x1000, 0x2000, 0x3000, 0x4000}));
    // Pointers are compared by address: GL is handed the box's own arrays, not copies. Stride 0
    // means tightly packed, which holds as long as Vector3 is exactly three Fixed values.
    EXPECT_EQ(platform.gl.Named("glVertexPointer")[0].args,
              (std::vector<intptr_t>{3, GL_FIXED, 0, reinterpret_cast<intptr_t>(box.vertices)}));
    EXPECT_EQ(platform.gl.Named("glNormalPointer")[0].args,
              (std::vector<intptr_t>{GL_FIXED, 0, reinterpret_cast<intptr_t>(box.normals)}));
    auto draws = platform.gl.Named("glDrawElements");
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(draws[face].args[1], 4);
        EXPECT_EQ(draws[face].args[3], reinterpret_cast<intptr_t>(&box.indices[4 * face]));
        EXPECT_EQ(draws[face].data, FaceIndices(face));
    }
}

// One row of the truth table: the two flags and the faces expected, in drawing order.
struct FaceChoice {
    bool omitBottomBack;
    bool frontOnly;
    std::vector<int> faces;
};

// frontOnly wins over omitBottomBack: with both set, face 3 alone is drawn. The indices are
// compared in order, so a change in the order of the faces fails as well.
TEST_F(BoxTest, FaceChoice)
{
    const FaceChoice cases[] = {
        {false, false, {0, 1, 2, 3, 4, 5}},
        {true, false, {2, 3, 4, 5}},
        {false, true, {3}},
        {true, true, {3}},
    };
    for (const auto& c : cases) {
        platform.gl.Clear();
        Box box(0, 0, 0, F(6), F(6), F(6), 1, c.omitBottomBack);
        box.frontOnly = c.frontOnly;
        box.Draw();
        std::vector<std::vector<int32_t>> expected;
        for (int face : c.faces) {
            expected.push_back(FaceIndices(face));
        }
        EXPECT_EQ(Drawn(GL_TRIANGLE_FAN), expected) << c.omitBottomBack << c.frontOnly;
    }
}

// Mode 0 draws outlines in the box's own colour, which is why a single glColor4x is enough.
TEST_F(BoxTest, OutlineModeDrawsOneLineLoopPerFaceAndNoFan)
{
    Box box(0, 0, 0, F(6), F(6), F(6), 0, false);
    box.Draw();
    EXPECT_EQ(Drawn(GL_LINE_LOOP).size(), 6u);
    EXPECT_TRUE(Drawn(GL_TRIANGLE_FAN).empty());
    EXPECT_EQ(platform.gl.Count("glColor4x"), 1u);
    EXPECT_EQ(Drawn(GL_LINE_LOOP)[5], FaceIndices(5));
}

// Mode 2 needs two colour changes per face, since GL keeps the current colour until it is set
// again. Leaving out the second would fill the following faces in black. The omit flag leaves
// faces 2 to 5, whose first indices are 8, 12, 16 and 20.
TEST_F(BoxTest, OutlinedModeFillsThenOutlinesEachFaceInBlackAndRestoresTheColour)
{
    Box box(0, 0, 0, F(6), F(6), F(6), 2, true);
    box.color[1] = 0x8000;
    box.Draw();
    const std::vector<intptr_t> own = {0x10000, 0x8000, 0, 0x10000};
    const std::vector<intptr_t> black = {0, 0, 0, 0x10000};
    // Per face: fan in the box's colour, black, the loop, the box's colour again.
    std::vector<std::string> seen;
    std::vector<intptr_t> current;
    // Replays the log as GL would see it, carrying the latest colour forward, so each draw is
    // checked against the colour in force at that moment.
    for (const auto& call : platform.gl.calls) {
        if (call.name == "glColor4x") {
            current = call.args;
        } else if (call.name == "glDrawElements") {
            EXPECT_EQ(current, call.args[0] == GL_LINE_LOOP ? black : own);
            seen.push_back(std::to_string(call.args[0]) + ":" + std::to_string(call.data[0]));
        }
    }
    const std::string fan = std::to_string(GL_TRIANGLE_FAN), loop = std::to_string(GL_LINE_LOOP);
    EXPECT_EQ(seen, (std::vector<std::string>{fan + ":8", loop + ":8", fan + ":12", loop + ":12", fan + ":16",
                                              loop + ":16", fan + ":20", loop + ":20"}));
    EXPECT_EQ(current, own);
    // One colour at the start, then black and back again for each of four faces: 9 calls.
    EXPECT_EQ(platform.gl.Count("glColor4x"), 1u + 2u * 4u);
}

// A mode other than 0 and 2 falls back to plain filling; negative values and the largest int16_t
// are covered too.
TEST_F(BoxTest, OtherModesDrawSolidWithoutOutline)
{
    for (int16_t mode : {int16_t{3}, int16_t{-1}, int16_t{0x7FFF}}) {
        platform.gl.Clear();
        Box box(0, 0, 0, F(6), F(6), F(6), mode, false);
        box.Draw();
        EXPECT_EQ(Drawn(GL_TRIANGLE_FAN).size(), 6u) << mode;
        EXPECT_TRUE(Drawn(GL_LINE_LOOP).empty()) << mode;
    }
}

TEST_F(BoxTest, TranslucentBoxBlendsWithoutDepthWritesAndUndoesIt)
{
    Box box(0, 0, 0, F(6), F(6), F(6), 1, false);
    box.translucent = true;
    box.Draw();
    const auto& log = platform.gl;
    // The first glEnable anchors the set-up sequence; the offsets from it demand that the blending
    // calls follow directly. Depth testing stays on while depth writes go off, so nearer opaque
    // surfaces still hide the box but it hides nothing drawn after it.
    long depthOn = log.Find("glEnable");
    ASSERT_GE(depthOn, 0);
    EXPECT_EQ(log.calls[depthOn].args[0], GL_DEPTH_TEST);
    EXPECT_EQ(log.calls[depthOn + 1].name, "glEnable");
    EXPECT_EQ(log.calls[depthOn + 1].args[0], GL_BLEND);
    EXPECT_EQ(log.calls[depthOn + 2].name, "glDepthMask");
    EXPECT_EQ(log.calls[depthOn + 2].args[0], GL_FALSE);
    EXPECT_EQ(log.calls[depthOn + 3].name, "glBlendFunc");
    EXPECT_EQ(log.calls[depthOn + 3].args, (std::vector<intptr_t>{GL_SRC_ALPHA, GL_ONE}));
    // The undo is checked from the end of the log. Depth writes must come back on, because with
    // the mask left at GL_FALSE even a later glClear would not clear the depth buffer.
    size_t n = log.calls.size();
    ASSERT_GE(n, 4u);
    EXPECT_EQ(log.calls[n - 4].name, "glDepthMask");
    EXPECT_EQ(log.calls[n - 4].args[0], GL_TRUE);
    EXPECT_EQ(log.calls[n - 3].name, "glDisable");
    EXPECT_EQ(log.calls[n - 3].args[0], GL_BLEND);
    EXPECT_EQ(log.calls[n - 2].name, "glDisable");
    EXPECT_EQ(log.calls[n - 2].args[0], GL_DEPTH_TEST);
    EXPECT_EQ(log.calls[n - 1].name, "glPopMatrix");
}

TEST_F(BoxTest, OpaqueBoxLeavesBlendingAndDepthWritesAlone)
{
    Box box(0, 0, 0, F(6), F(6), F(6), 2, false);
    box.Draw();
    EXPECT_EQ(platform.gl.Count("glDepthMask"), 0u);
    EXPECT_EQ(platform.gl.Count("glBlendFunc"), 0u);
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_BLEND), 0u);
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_LIGHTING), 0u);
}

// The angle is in whole degrees and advances before it is used, so the first draw already turns by
// 1. The wrap happens past 360, not at it: draw 360 turns by 360, and draw 361 turns by 1.
TEST_F(BoxTest, SpinWrapsAt360)
{
    Box box(0, 0, 0, F(6), F(6), F(6), 1, false);
    box.SetSpin(1, 0, 0);
    for (int i = 0; i < 360; ++i) {
        box.Draw();
    }
    EXPECT_EQ(box.spinAngle[0], 360);
    box.Draw();
    EXPECT_EQ(box.spinAngle[0], 1);
    auto rotations = platform.gl.Named("glRotatex");
    ASSERT_EQ(rotations.size(), 361u);
    EXPECT_EQ(rotations[359].args, (std::vector<intptr_t>{360 << 16, 0x10000, 0, 0}));
    EXPECT_EQ(rotations[360].args, (std::vector<intptr_t>{1 << 16, 0x10000, 0, 0}));
    // The turn comes after the move to the box's place and before any drawing.
    EXPECT_LT(platform.gl.Find("glTranslatex"), platform.gl.Find("glRotatex"));
    EXPECT_LT(platform.gl.Find("glRotatex"), platform.gl.Find("glEnable"));
}

// Rotations do not commute, so the order x, y, z is part of the result. The y angle shows the wrap
// with a step above one: 359 + 2 = 361 becomes 1.
TEST_F(BoxTest, SpinAboutAllThreeAxesInOrder)
{
    Box box(0, 0, 0, F(6), F(6), F(6), 1, false);
    box.SetSpin(1, 2, 3);
    box.spinAngle[1] = 359;
    box.Draw();
    auto rotations = platform.gl.Named("glRotatex");
    ASSERT_EQ(rotations.size(), 3u);
    EXPECT_EQ(rotations[0].args, (std::vector<intptr_t>{1 << 16, 0x10000, 0, 0}));
    EXPECT_EQ(rotations[1].args, (std::vector<intptr_t>{1 << 16, 0, 0x10000, 0}));
    EXPECT_EQ(rotations[2].args, (std::vector<intptr_t>{3 << 16, 0, 0, 0x10000}));
    box.SetSpin(0, 0, 0);
    EXPECT_EQ(box.spinAngle[2], 3);  // SetSpin leaves the angles
}

TEST_F(BoxTest, NoSpinNoRotation)
{
    Box box(0, 0, 0, F(6), F(6), F(6), 1, false);
    box.Draw();
    box.Draw();
    EXPECT_EQ(platform.gl.Count("glRotatex"), 0u);
}

// Draw() translates first and adds the velocity afterwards, giving 1, then 3, with 5 left for the
// next draw. The bounds use the updated position, 5 - 3 = 2, so they run one step ahead of the
// picture.
TEST_F(BoxTest, MovesAfterDrawingAtTheOldPlace)
{
    Box box(F(1), 0, 0, F(6), F(6), F(6), 1, false);
    box.SetVelocity(F(2), 0, 0);
    box.Draw();
    box.Draw();
    auto moves = platform.gl.Named("glTranslatex");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].args[0], F(1));
    EXPECT_EQ(moves[1].args[0], F(3));
    EXPECT_EQ(box.position.x, F(5));
    EXPECT_EQ(box.Left(), F(2));
}

}  // namespace
