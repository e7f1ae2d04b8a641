/*
 * Checks the fixed-point tables of a spacecraft mesh and the GL calls made to draw them. The first
 * fixture builds new tables for each test and treats them as data: exact sample rows, then
 * closure, winding, normals and overall shape, worked out in doubles or 64-bit integers. The
 * second fixture holds a fake platform that records GL calls; its tests build a model, call Draw
 * and read the record for counts, arguments and order. A model's last constructor argument picks
 * the drawing mode and its first three become its position. The drawing tests spell out 142
 * triangles, so a change to the mesh size touches both halves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "FakePlatform.h"
#include "MeshModel.h"
#include "ShapeTestSupport.h"

namespace {

constexpr int kTriangles = MeshData::kTriangles;
// The tests below fix this at 82: 73 distinct positions (0 to 72) plus nine repeats of vertices 40
// to 42.
constexpr int kVertices = MeshData::kVertices;

using Point = std::array<double, 3>;

// ---------------------------------------------------------------------------------
// The tables the module ships.

class MeshTablesTest : public ::testing::Test {
protected:
    std::unique_ptr<MeshData> mesh = std::make_unique<MeshData>();

    // Triangle k owns three consecutive indices from 3 * k, so triangle 141 reads entries 423 to
    // 425. Their order is the winding, which the normal and closure tests depend on.
    std::array<int, 3> Triangle(int k) const
    {
        return {mesh->indices[3 * k], mesh->indices[3 * k + 1], mesh->indices[3 * k + 2]};
    }
    // Coordinates are 16.16 fixed point, so 65536 stands for 1.0: a stored y of -9758244 becomes
    // about -148.9.
    Point At(int v) const
    {
        const Vector3& p = mesh->vertices[v];
        return {p.x / 65536.0, p.y / 65536.0, p.z / 65536.0};
    }
    static Point Sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
    // Swapping the arguments flips the sign of the result, so callers must pass edges in winding
    // order.
    static Point Cross(const Point& a, const Point& b)
    {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
    static double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    Point Centroid(int k) const
    {
        auto t = Triangle(k);
        Point a = At(t[0]), b = At(t[1]), c = At(t[2]);
        return {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
    }
    // Whether the ray from origin along direction passes through triangle k (Moller-Trumbore).
    bool RayHits(const Point& origin, const Point& direction, int k) const
    {
        auto t = Triangle(k);
        Point a = At(t[0]), b = At(t[1]), c = At(t[2]);
        Point e1 = Sub(b, a), e2 = Sub(c, a);
        Point p = Cross(direction, e2);
        // A determinant near zero means the ray runs parallel to the triangle's plane; returning
        // early also avoids dividing by it.
        double det = Dot(e1, p);
        if (std::fabs(det) < 1e-12) {
            return false;
        }
        Point s = Sub(origin, a);
        // u and v are the hit point's weights along e1 and e2. The point is inside the triangle
        // when neither is negative and their sum is at most 1; the check on u alone just rejects
        // sooner.
        double u = Dot(s, p) / det;
        if (u < 0 || u > 1) {
            return false;
        }
        Point q = Cross(s, e1);
        double v = Dot(direction, q) / det;
        if (v < 0 || u + v > 1) {
            return false;
        }
        // This is the distance along the ray in lengths of direction. Requiring it to be positive
        // ignores surfaces behind the origin.
        return Dot(e2, q) / det > 0;
    }
};

TEST_F(MeshTablesTest, TellingRows)
{
    const std::array<int, 3> firstTriangles[] = {{0, 1, 2}, {2, 3, 0}, {1, 4, 5}, {5, 2, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Triangle(k), firstTriangles[k]) << k;
    }
    // Vertices 13, 18, 51 and 71 are also the ones the extents test expects at the limits in x and
    // y, so an edit to these rows affects both tests.
    const std::pair<int, Vector3> vertices[] = {
        {0, {-2443771, -3426811, -2452290}},  {1, {-2355298, -1135017, 65}},
        {2, {-3257, -1095041, -1548549}},     {13, {-908263, -9758244, -1468594}},
        {18, {-12261719, 2512715, -862388}},  {51, {12255297, 2517958, -672334}},
        {71, {10243342, 9509338, -216532}},
    };
    for (const auto& [v, expected] : vertices) {
        EXPECT_EQ(mesh->vertices[v], expected) << "vertex " << v;
    }
    // As fractions of 65536 this is about (-0.415, 0.672, -0.613), whose squares add up to 1
    // within rounding.
    EXPECT_EQ(mesh->normals[0], Vector3(-27205, 44047, -40182));
}

TEST_F(MeshTablesTest, EveryVertexIsUsedAndNoTriangleIsDegenerate)
{
    std::vector<int> uses(kVertices, 0);
    for (int k = 0; k < kTriangles; ++k) {
        auto t = Triangle(k);
        for (int v : t) {
            // Fatal rather than EXPECT, because the next line uses v as an index into uses.
            ASSERT_LT(v, kVertices) << "triangle " << k;
            ++uses[v];
        }
        EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) << "triangle " << k;
        // Zero area in exact integer arithmetic: every cross component zero.
        const Vector3 &a = mesh->vertices[t[0]], &b = mesh->vertices[t[1]], &c = mesh->vertices[t[2]];
        // Widened before subtracting: coordinates reach about 12 million, so a product of two
        // differences can run to hundreds of trillions, far beyond 32 bits.
        int64_t ux = int64_t{b.x} - a.x, uy = int64_t{b.y} - a.y, uz = int64_t{b.z} - a.z;
        int64_t vx = int64_t{c.x} - a.x, vy = int64_t{c.y} - a.y, vz = int64_t{c.z} - a.z;
        bool flat = uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
        EXPECT_FALSE(flat) << "triangle " << k;
    }
    for (int v = 0; v < kVertices; ++v) {
        EXPECT_GT(uses[v], 0) << "vertex " << v;
    }
}

TEST_F(MeshTablesTest, NineCopiesOfVertices40To42EachUsedOnce)
{
    std::map<int, int> copiesOf;
    // Vertices from 73 on must repeat the position of 40, 41 or 42. One that matches none is
    // counted under key -1, which makes the map comparison below fail as well.
    for (int v = 73; v < kVertices; ++v) {
        int original = -1;
        for (int o : {40, 41, 42}) {
            if (mesh->vertices[v] == mesh->vertices[o]) {
                original = o;
            }
        }
        EXPECT_NE(original, -1) << "vertex " << v;
        ++copiesOf[original];
        int users = 0;
        for (int i = 0; i < 3 * kTriangles; ++i) {
            users += mesh->indices[i] == v ? 1 : 0;
        }
        EXPECT_EQ(users, 1) << "vertex " << v;
    }
    EXPECT_EQ(copiesOf, (std::map<int, int>{{40, 3}, {41, 3}, {42, 3}}));
    // Apart from the copies, every position occurs once.
    std::set<std::array<Fixed, 3>> distinct;
    for (int v = 0; v < 73; ++v) {
        distinct.insert({mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z});
    }
    EXPECT_EQ(distinct.size(), 73u);
}

TEST_F(MeshTablesTest, NormalsAreUnitCrossProductsOfTheWinding)
{
    for (int k = 0; k < kTriangles; ++k) {
        auto t = Triangle(k);
        // Taking both edges from corner 0 in winding order gives a normal facing the side from
        // which the triangle looks counter-clockwise.
        Point n = Cross(Sub(At(t[1]), At(t[0])), Sub(At(t[2]), At(t[0])));
        double length = std::sqrt(Dot(n, n));
        ASSERT_GT(length, 0.0);
        const Vector3& stored = mesh->normals[k];
        // The tolerance is two raw units, about 0.00003, which leaves room for rounding to fixed
        // point but not for a flipped or swapped component.
        EXPECT_NEAR(stored.x, n[0] / length * 65536, 2.0) << "normal " << k;
        EXPECT_NEAR(stored.y, n[1] / length * 65536, 2.0) << "normal " << k;
        EXPECT_NEAR(stored.z, n[2] / length * 65536, 2.0) << "normal " << k;
        Point unit = {stored.x / 65536.0, stored.y / 65536.0, stored.z / 65536.0};
        EXPECT_NEAR(std::sqrt(Dot(unit, unit)), 1.0, 0.0001) << "normal " << k;
    }
}

// Closed and wound one way: every edge between two positions is crossed once in each
// direction. With that, a positive enclosed volume means outward winding overall.
TEST_F(MeshTablesTest, SurfaceIsClosedAndWoundOutward)
{
    using Position = std::array<Fixed, 3>;
    // Edges are keyed by position, not by vertex number. The copies of vertices 40 to 42 would
    // otherwise look like separate points and leave gaps in the surface.
    auto position = [&](int v) { return Position{mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z}; };
    std::map<std::pair<Position, Position>, int> directed;
    double volume = 0;
    for (int k = 0; k < kTriangles; ++k) {
        auto t = Triangle(k);
        for (int i = 0; i < 3; ++i) {
            // The modulo adds the closing edge. Triangle 0 (0, 1, 2) gives 2 to 0, and triangle 1
            // (2, 3, 0) gives 0 to 2, the opposite direction that a shared edge needs.
            ++directed[{position(t[i]), position(t[(i + 1) % 3])}];
        }
        // Signed volume of the tetrahedron from the coordinate origin to this triangle. Over a
        // closed surface the parts outside the mesh cancel, so the sum is the enclosed volume,
        // positive for outward winding.
        volume += Dot(At(t[0]), Cross(At(t[1]), At(t[2]))) / 6;
    }
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1);
        auto reverse = directed.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != directed.end() && reverse->second == 1);
    }
    // 142 triangles with three edges each give 426 directed edges, which pair up into 213 shared
    // ones.
    EXPECT_EQ(directed.size(), 2u * 213u);
    EXPECT_GT(volume, 0.0);
}

// Each triangle on its own: a ray from just outside its centre along its normal leaves
// the craft, crossing the surface an even number of times.
TEST_F(MeshTablesTest, EveryNormalPointsOutOfTheCraft)
{
    // The volume test judges the winding only as a whole; this loop can name a single triangle
    // that faces inward.
    for (int k = 0; k < kTriangles; ++k) {
        const Vector3& stored = mesh->normals[k];
        // A slight tilt keeps the ray off the edges of other triangles.
        Point direction = {stored.x / 65536.0 + 1e-4, stored.y / 65536.0 + 2e-4, stored.z / 65536.0 + 3e-4};
        Point c = Centroid(k);
        // Starting slightly off the surface puts the origin clearly on one side of triangle k,
        // which the count below leaves out. An inward normal would start inside and cross an odd
        // number of times.
        Point origin = {c[0] + 1e-3 * direction[0], c[1] + 1e-3 * direction[1], c[2] + 1e-3 * direction[2]};
        int crossings = 0;
        for (int j = 0; j < kTriangles; ++j) {
            crossings += j != k && RayHits(origin, direction, j) ? 1 : 0;
        }
        EXPECT_EQ(crossings % 2, 0) << "triangle " << k << " faces inward";
    }
}

TEST_F(MeshTablesTest, ExtentsAndTheirVertices)
{
    // Starting from the opposite limits lets the first vertex replace both values on each axis.
    Fixed lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (int v = 0; v < kVertices; ++v) {
        const Fixed* p = &mesh->vertices[v].x;
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    EXPECT_EQ(lo[0], mesh->vertices[18].x);
    EXPECT_EQ(hi[0], mesh->vertices[51].x);
    EXPECT_EQ(lo[1], mesh->vertices[13].y);
    EXPECT_EQ(hi[1], mesh->vertices[71].y);
    EXPECT_NEAR(lo[2] / 65536.0, -45.689, 0.0005);
    EXPECT_NEAR(hi[2] / 65536.0, 56.371, 0.0005);
}

TEST_F(MeshTablesTest, NearlyMirrorSymmetricAboutXZero)
{
    for (int v = 0; v < kVertices; ++v) {
        Point p = At(v);
        Point mirrored = {-p[0], p[1], p[2]};
        double nearest = 1e9;
        // The search includes v itself, so a point close to the centre plane can be its own mirror
        // image. Vertices 18 and 51 pair up across the craft with a gap of about 2.9, mostly in z.
        for (int w = 0; w < kVertices; ++w) {
            Point d = Sub(At(w), mirrored);
            nearest = std::min(nearest, std::sqrt(Dot(d, d)));
        }
        EXPECT_LT(nearest, 5.0) << "vertex " << v;
    }
}

// The outline of a spacecraft lying in the x-y plane: a hull along y with its nose
// toward -y, wings to both sides that end in pods stretched along y, thin along z.
TEST_F(MeshTablesTest, OutlineReadsAsASpacecraft)
{
    Point nose = At(13);
    EXPECT_LT(std::fabs(nose[0]), 20.0);  // the nose is on the hull
    // The ranges start at 0, so a side with no vertices past 140 keeps a length of 0 and fails the
    // check below.
    double hullFront = 0, hullBack = 0, podFront[2] = {0, 0}, podBack[2] = {0, 0};
    for (int v = 0; v < kVertices; ++v) {
        Point p = At(v);
        if (std::fabs(p[0]) < 40) {
            hullFront = std::min(hullFront, p[1]);
            hullBack = std::max(hullBack, p[1]);
        }
        if (std::fabs(p[0]) > 140) {
            int side = p[0] < 0 ? 0 : 1;
            podFront[side] = std::min(podFront[side], p[1]);
            podBack[side] = std::max(podBack[side], p[1]);
        }
    }
    EXPECT_GT(hullBack - hullFront, 200.0);
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(podBack[side] - podFront[side], 150.0) << side;
    }
    // Nothing between hull and pods but the thin wing.
    for (int v = 0; v < kVertices; ++v) {
        Point p = At(v);
        if (std::fabs(p[0]) > 40 && std::fabs(p[0]) < 140) {
            ADD_FAILURE() << "vertex " << v << " between hull and pod";
        }
    }
}

// ---------------------------------------------------------------------------------
// Drawing.

class MeshModelTest : public ::testing::Test {
protected:
    // Models are not handed this object, yet their GL calls are recorded in its gl member. As a
    // fixture member it outlives the models declared inside a test.
    FakePlatform platform;

    // Counts glDrawElements calls by their first argument, the primitive type, which tells fills
    // from outlines.
    size_t DrawsOf(GLenum mode) const
    {
        size_t count = 0;
        for (const auto& call : platform.gl.Named("glDrawElements")) {
            count += call.args[0] == static_cast<intptr_t>(mode) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(MeshModelTest, SolidModeSetsEachTrianglesNormalBeforeItsDraw)
{
    MeshModel model(0x10000, 0x20000, 0x30000, 0, 0, 0, 1);
    ASSERT_NE(model.mesh, nullptr);
    model.Draw();
    EXPECT_EQ(platform.gl.Count("glNormal3x"), 142u);
    EXPECT_EQ(DrawsOf(GL_TRIANGLES), 142u);
    EXPECT_EQ(DrawsOf(GL_LINE_LOOP), 0u);
    EXPECT_EQ(platform.gl.CountWith("glEnableClientState", GL_NORMAL_ARRAY), 0u);
    EXPECT_EQ(platform.gl.Named("glVertexPointer")[0].args,
              (std::vector<intptr_t>{3, GL_FIXED, 0, reinterpret_cast<intptr_t>(model.mesh->vertices)}));
    int k = 0;
    // Holds the normal sent since the last draw. It is cleared after each draw, so a triangle that
    // reused the previous one's normal would stop the test.
    const GraphicsCall* pendingNormal = nullptr;
    for (const auto& call : platform.gl.calls) {
        if (call.name == "glNormal3x") {
            pendingNormal = &call;
        } else if (call.name == "glDrawElements") {
            ASSERT_NE(pendingNormal, nullptr);
            const Vector3& n = model.mesh->normals[k];
            EXPECT_EQ(pendingNormal->args, (std::vector<intptr_t>{n.x, n.y, n.z})) << k;
            EXPECT_EQ(call.args[1], 3);
            EXPECT_EQ(call.args[2], GL_UNSIGNED_BYTE);
            // The draw must point into the model's own index table: triangle k starts at entry 3 *
            // k, in the same order as normals[k].
            EXPECT_EQ(call.args[3], reinterpret_cast<intptr_t>(&model.mesh->indices[3 * k]));
            pendingNormal = nullptr;
            ++k;
        }
    }
    EXPECT_EQ(k, 142);
}

TEST_F(MeshModelTest, OutlineModeDrawsLineLoopsOnly)
{
    MeshModel model(0, 0, 0, 0, 0, 0, 0);
    model.Draw();
    // A line loop closes itself, so the same three indices outline a whole triangle. This mode
    // sends no normals.
    EXPECT_EQ(DrawsOf(GL_LINE_LOOP), 142u);
    EXPECT_EQ(DrawsOf(GL_TRIANGLES), 0u);
    EXPECT_EQ(platform.gl.Count("glNormal3x"), 0u);
    // Draw 141 is the last one, and its indices start at 3 * 141 = 423.
    EXPECT_EQ(platform.gl.Named("glDrawElements")[141].data, (std::vector<int32_t>{model.mesh->indices[423],
                                                                                   model.mesh->indices[424],
                                                                                   model.mesh->indices[425]}));
}

TEST_F(MeshModelTest, OutlinedModeFillsEverythingThenOutlinesInBlack)
{
    MeshModel model(0, 0, 0, 0, 0, 0, 2);
    // A non-zero red, 0x2000 or 0.125, lets the check at the end tell the model's colour from
    // black by the first component alone.
    model.color[0] = 0x2000;
    model.color[1] = 0x4000;
    model.Draw();
    const std::vector<intptr_t> own = {0x2000, 0x4000, 0, 0x10000};
    auto colours = platform.gl.Named("glColor4x");
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0].args, own);
    EXPECT_EQ(colours[1].args, (std::vector<intptr_t>{0, 0, 0, 0x10000}));
    // The model's own colour is set again after the outlines, so black does not stay behind as the
    // current GL colour.
    EXPECT_EQ(colours[2].args, own);
    auto draws = platform.gl.Named("glDrawElements");
    // Two full passes over 142 triangles, with no fill after the first outline.
    ASSERT_EQ(draws.size(), 284u);
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].args[0], i < 142 ? GL_TRIANGLES : GL_LINE_LOOP) << i;
    }
    // The black colour comes after the last fill and before the first outline.
    long firstLoop = -1;
    for (size_t i = 0; i < platform.gl.calls.size(); ++i) {
        const auto& call = platform.gl.calls[i];
        if (call.name == "glDrawElements" && call.args[0] == GL_LINE_LOOP) {
            firstLoop = static_cast<long>(i);
            break;
        }
    }
    EXPECT_EQ(platform.gl.calls[firstLoop - 1].name, "glColor4x");
    EXPECT_EQ(platform.gl.calls[firstLoop - 1].args[0], 0);
}

TEST_F(MeshModelTest, OtherModesDrawSolidWithoutOutline)
{
    // Mode 7 stands for values other than 0, 1 and 2; it fills like mode 1 and sets the colour
    // once, with no black pass.
    MeshModel model(0, 0, 0, 0, 0, 0, 7);
    model.Draw();
    EXPECT_EQ(DrawsOf(GL_TRIANGLES), 142u);
    EXPECT_EQ(DrawsOf(GL_LINE_LOOP), 0u);
    EXPECT_EQ(platform.gl.Count("glColor4x"), 1u);
}

TEST_F(MeshModelTest, FrameAroundTheMesh)
{
    MeshModel model(0x10000, 0x20000, 0x30000, 0, 0, 0, 1);
    model.SetVelocity(0, 0, -0x10000);
    model.Draw();
    auto names = Transcript(platform.gl);
    const std::vector<std::string> head = {
        "glPushMatrix",
        "glTranslatex",
        "glEnable(" + std::to_string(GL_DEPTH_TEST) + ")",
        "glEnableClientState(" + std::to_string(GL_VERTEX_ARRAY) + ")",
        "glColor4x",
        "glVertexPointer",
    };
    const std::vector<std::string> tail = {
        "glDisableClientState(" + std::to_string(GL_VERTEX_ARRAY) + ")",
        "glDisable(" + std::to_string(GL_DEPTH_TEST) + ")",
        "glPopMatrix",
    };
    // Guards the iterator arithmetic below, and being strict it also requires some calls between
    // head and tail.
    ASSERT_GT(names.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
    EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);
    EXPECT_EQ(platform.gl.Named("glTranslatex")[0].args, (std::vector<intptr_t>{0x10000, 0x20000, 0x30000}));
    // The translation used z = 0x30000 but the position ends at 0x20000, so Draw applies the
    // velocity after placing the mesh and the move shows in the next frame.
    EXPECT_EQ(model.position, Vector3(0x10000, 0x20000, 0x20000));
}

TEST_F(MeshModelTest, TranslucentModelBlendsAndRestores)
{
    MeshModel model(0, 0, 0, 0, 0, 0, 1);
    model.translucent = true;
    model.Draw();
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_BLEND), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDepthMask", GL_FALSE), 1u);
    // GL_ONE as the destination factor adds the model's light, scaled by its alpha, to what is
    // already there. With depth writes off, the model does not hide things drawn later behind it.
    EXPECT_EQ(platform.gl.Named("glBlendFunc")[0].args, (std::vector<intptr_t>{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_LT(platform.gl.Find("glBlendFunc"), platform.gl.Find("glDrawElements"));
    size_t n = platform.gl.calls.size();
    // Counted from the end because the number of draws in between does not matter here. The last
    // call, at n - 1, is the matrix pop that the frame test checks.
    EXPECT_EQ(platform.gl.calls[n - 5].name, "glDisableClientState");
    EXPECT_EQ(platform.gl.calls[n - 4].name, "glDepthMask");
    EXPECT_EQ(platform.gl.calls[n - 4].args[0], GL_TRUE);
    EXPECT_EQ(platform.gl.calls[n - 3].args[0], GL_BLEND);
    EXPECT_EQ(platform.gl.calls[n - 2].args[0], GL_DEPTH_TEST);
}

// The state a model is left in when its tables could not be allocated.
TEST_F(MeshModelTest, ModelWithoutTablesDrawsNoMesh)
{
    // Mode 2 would run both the fill and the outline pass, so neither may touch the missing
    // tables.
    MeshModel model(0, 0, 0, 0, 0, 0, 2);
    delete model.mesh;
    // The pointer must be cleared, since the model's destructor frees its tables and would
    // otherwise free them twice.
    model.mesh = nullptr;
    model.SetVelocity(1, 0, 0);
    model.Draw();
    EXPECT_EQ(platform.gl.Count("glDrawElements"), 0u);
    EXPECT_EQ(platform.gl.Count("glNormal3x"), 0u);
    EXPECT_EQ(platform.gl.Count("glVertexPointer"), 0u);
    // Even without a mesh, each matrix push needs its pop, or the matrix stack would drift with
    // every frame.
    EXPECT_EQ(platform.gl.Count("glPushMatrix"), platform.gl.Count("glPopMatrix"));
    // Movement does not depend on the tables: one raw unit of velocity, 1/65536, still reaches the
    // position.
    EXPECT_EQ(model.position.x, 1);
}

TEST_F(MeshModelTest, DeletingTheModelFreesItsTablesAndChildren)
{
    int deletions = 0;
    auto* model = new MeshModel(0, 0, 0, 0, 0, 0, 1);
    // AddChild passes ownership to the model, so the test must not delete the child itself.
    model->AddChild(new CountingNode(&deletions));
    // Deleting through the base pointer relies on Node having a virtual destructor; without it the
    // model's own cleanup would not be sure to run.
    delete static_cast<Node*>(model);  // ASan reports the tables if they leak
    EXPECT_EQ(deletions, 1);
}

}  // namespace
