/*
 * Checks the sphere's vertex tables and the way a Sphere draws them. SphereMesh holds five strips
 * of 22 entries, one for each 36-degree band of latitude, running from the south pole to the
 * north. The mesh tests compare the tables with hand-picked rows and with the trigonometric rule
 * recomputed in long double. The sphere tests then follow the recorded GL calls of Draw, which
 * reads a mesh that several spheres share and do not own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "FakePlatform.h"
#include "ShapeTestSupport.h"
#include "Sphere.h"

namespace {

constexpr Fixed F(int whole) { return FixedFromInt(whole); }
// Band b lies between entries b and b + 1, so band 2 spans -18 to 18 degrees.
constexpr int kLatitudes[6] = {-90, -54, -18, 18, 54, 90};

// True when raw is value * 65536 truncated toward zero, allowing for the last bits of
// long double trigonometry: a value that is a whole number in exact arithmetic may come
// out a hair either side of it.
bool IsTruncation(Fixed raw, long double value)
{
    const long double scaled = value * 65536.0L;
    const long double slack = 1e-6L;
    // Truncation toward zero puts raw below a positive value but above a negative one, hence the
    // two windows. For example 53019.74 must give 53019 and -53019.74 must give -53019, where a
    // floor would give -53020. The slack shifts both ends of the window the same way, so a
    // computed 65535.9999999 still accepts 65536 and rejects 65535.
    if (scaled >= 0) {
        return raw <= scaled + slack && raw > scaled - 1 + slack;
    }
    return raw >= scaled - slack && raw < scaled + 1 - slack;
}

// Longitude turns from +x toward +z and y points to the north pole. Radius 1 yields the normals
// and radius 10 the vertices: latitude 18, longitude 0 at radius 10 is about (9.5106, 3.0902, 0),
// or 623284 and 202517 in raw units.
void Rule(long double radius, int latitude, int longitude, long double out[3])
{
    const long double pi = 3.14159265358979323846264338327950288L;
    long double a = latitude * pi / 180, o = longitude * pi / 180;
    out[0] = radius * std::cos(a) * std::cos(o);
    out[1] = radius * std::sin(a);
    out[2] = radius * std::cos(a) * std::sin(o);
}

class SphereMeshTest : public ::testing::Test {
protected:
    // A fresh mesh for each test, with its tables filled by the constructor.
    std::unique_ptr<SphereMesh> mesh = std::make_unique<SphereMesh>();

    // Entry of strip b for the upper (true) or lower point at longitude 36k.
    static int Entry(int b, int k, bool upper) { return 22 * b + 2 * k + (upper ? 0 : 1); }
};

TEST_F(SphereMeshTest, TellingRows)
{
    struct Row {
        int latitude, longitude;
        Vector3 normal, vertex;
    };
    // The vertices are truncated from the product with the full radius, not taken as ten times the
    // truncated normal: at latitude -54 the normal's y is -53019 but the vertex's is -530197, not
    // -530190.
    const Row rows[] = {
        {-90, 0, {0, -65536, 0}, {0, -655360, 0}},
        {-90, 180, {0, -65536, 0}, {0, -655360, 0}},
        {-54, 0, {38521, -53019, 0}, {385210, -530197, 0}},
        {-54, 36, {31164, -53019, 22642}, {311642, -530197, 226421}},
        {-54, 72, {11903, -53019, 36635}, {119036, -530197, 366357}},
        {18, 0, {62328, 20251, 0}, {623284, 202517, 0}},
        {18, 36, {50424, 20251, 36635}, {504247, 202517, 366357}},
        {18, 72, {19260, 20251, 59277}, {192605, 202517, 592778}},
        {90, 252, {0, 65536, 0}, {0, 655360, 0}},
    };
    for (const auto& row : rows) {
        int k = row.longitude / 36;
        // A latitude between the poles is the upper edge of one band and the lower edge
        // of the next: check it in both.
        int seen = 0;
        for (int b = 0; b < 5; ++b) {
            for (bool upper : {true, false}) {
                // Skips the band edges at other latitudes. Latitude -54 passes for band 0 as its
                // upper edge and for band 1 as its lower one.
                if (kLatitudes[b + (upper ? 1 : 0)] != row.latitude) {
                    continue;
                }
                int e = Entry(b, k, upper);
                EXPECT_EQ(mesh->normals[e], row.normal) << row.latitude << ", " << row.longitude << " strip " << b;
                EXPECT_EQ(mesh->vertices[e], row.vertex) << row.latitude << ", " << row.longitude << " strip " << b;
                ++seen;
            }
        }
        // Proves that the row was really compared: a pole belongs to one band, any other latitude
        // to two.
        EXPECT_EQ(seen, row.latitude == -90 || row.latitude == 90 ? 1 : 2);
    }
}

TEST_F(SphereMeshTest, EveryValueIsTheTruncatedProductOfTheRule)
{
    for (int b = 0; b < 5; ++b) {
        // Eleven columns, not ten: column 10 is longitude 360, stored again so that the strip can
        // close.
        for (int k = 0; k <= 10; ++k) {
            for (bool upper : {true, false}) {
                int latitude = kLatitudes[b + (upper ? 1 : 0)];
                int e = Entry(b, k, upper);
                long double n[3], v[3];
                Rule(1, latitude, 36 * k, n);
                Rule(10, latitude, 36 * k, v);
                const Fixed* normal = &mesh->normals[e].x;
                const Fixed* vertex = &mesh->vertices[e].x;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_TRUE(IsTruncation(normal[c], n[c])) << "normal " << e << "[" << c << "] = " << normal[c];
                    EXPECT_TRUE(IsTruncation(vertex[c], v[c])) << "vertex " << e << "[" << c << "] = " << vertex[c];
                }
            }
        }
    }
}

TEST_F(SphereMeshTest, PolesAreExactAndBandsClose)
{
    for (int k = 0; k <= 10; ++k) {
        // All eleven points at a pole coincide, and x and z must be exactly zero although a
        // floating-point cosine of 90 degrees is not.
        EXPECT_EQ(mesh->normals[Entry(0, k, false)], Vector3(0, -0x10000, 0));
        EXPECT_EQ(mesh->vertices[Entry(0, k, false)], Vector3(0, -F(10), 0));
        EXPECT_EQ(mesh->normals[Entry(4, k, true)], Vector3(0, 0x10000, 0));
        EXPECT_EQ(mesh->vertices[Entry(4, k, true)], Vector3(0, F(10), 0));
    }
    for (int b = 0; b < 5; ++b) {
        // The last pair of a strip must equal its first pair to the bit; a difference of one raw
        // unit would leave a seam at longitude 0.
        EXPECT_EQ(mesh->normals[22 * b + 20], mesh->normals[22 * b]);
        EXPECT_EQ(mesh->normals[22 * b + 21], mesh->normals[22 * b + 1]);
        EXPECT_EQ(mesh->vertices[22 * b + 20], mesh->vertices[22 * b]);
        EXPECT_EQ(mesh->vertices[22 * b + 21], mesh->vertices[22 * b + 1]);
        // z is zero at longitudes 0, 180 and 360.
        EXPECT_EQ(mesh->normals[Entry(b, 5, true)].z, 0);
        EXPECT_EQ(mesh->vertices[Entry(b, 5, false)].z, 0);
        for (int i = 0; i < 22; ++i) {
            // Indices restart at 0 in each strip, because Draw moves the array pointers to the
            // strip's first entry instead.
            EXPECT_EQ(mesh->indices[22 * b + i], i);
        }
    }
    // The equator band starts at (18, 0), then (-18, 0), (18, 36).
    EXPECT_EQ(mesh->normals[44], Vector3(62328, 20251, 0));
    EXPECT_EQ(mesh->normals[45], Vector3(62328, -20251, 0));
    EXPECT_EQ(mesh->normals[46], Vector3(50424, 20251, 36635));
}

TEST_F(SphereMeshTest, NormalsAreUnitAndVerticesAtRadiusTen)
{
    for (int e = 0; e < SphereMesh::kEntries; ++e) {
        // The squares are taken in double since 655360 squared does not fit in 32 bits.
        auto length = [](const Vector3& v) {
            return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                             static_cast<double>(v.z) * v.z);
        };
        // Each component loses less than one raw unit to truncation, so the length is off by less
        // than the square root of 3, inside the tolerance of 3. The tolerance of 10 below follows
        // in the same way: a normal's lost fraction is multiplied by ten, as with -530197 against
        // -530190.
        EXPECT_NEAR(length(mesh->normals[e]), 65536.0, 3.0) << e;
        EXPECT_NEAR(length(mesh->vertices[e]), 655360.0, 3.0) << e;
        // Each vertex is its normal's direction at radius 10 (within truncation).
        EXPECT_NEAR(mesh->vertices[e].x, 10.0 * mesh->normals[e].x, 10.0) << e;
        EXPECT_NEAR(mesh->vertices[e].y, 10.0 * mesh->normals[e].y, 10.0) << e;
        EXPECT_NEAR(mesh->vertices[e].z, 10.0 * mesh->normals[e].z, 10.0) << e;
    }
}

class SphereTest : public ::testing::Test {
protected:
    FakePlatform platform;
    // Spheres are given its address, so it has to outlive those made in a test; being a fixture
    // member, it does.
    SphereMesh mesh;
};

TEST_F(SphereTest, IsADiameterWideShapeAroundItsCentre)
{
    Sphere sphere(F(1), F(2), F(3), &mesh);
    EXPECT_EQ(sphere.mesh, &mesh);
    // The size is the diameter, 2 * 10, so the extents lie 10 to each side of the centre: x from 1
    // - 10 = -9 to 11.
    EXPECT_EQ(sphere.size, Vector3(F(20), F(20), F(20)));
    EXPECT_EQ(sphere.Left(), F(-9));
    EXPECT_EQ(sphere.Right(), F(11));
    EXPECT_EQ(sphere.Top(), F(12));
    EXPECT_EQ(sphere.Bottom(), F(-8));
    EXPECT_EQ(sphere.Back(), F(-7));
    EXPECT_EQ(sphere.Front(), F(13));
}

TEST_F(SphereTest, DrawsFiveStripsFromTheSharedTables)
{
    Sphere sphere(F(1), F(2), F(3), &mesh);
    // A changed blue component shows that the colour comes from the sphere's own field and is not
    // fixed in Draw.
    sphere.color[2] = 0x4000;
    sphere.Draw();
    const std::string strip = "glDrawElements(" + std::to_string(GL_TRIANGLE_STRIP) + ")";
    std::vector<std::string> expected = {
        "glPushMatrix",
        "glTranslatex",
        "glEnable(" + std::to_string(GL_DEPTH_TEST) + ")",
        "glColor4x",
        "glEnableClientState(" + std::to_string(GL_VERTEX_ARRAY) + ")",
        "glEnableClientState(" + std::to_string(GL_NORMAL_ARRAY) + ")",
    };
    // Both pointers are set anew before each strip, while the client arrays are enabled once
    // around all five.
    for (int s = 0; s < 5; ++s) {
        expected.insert(expected.end(), {"glNormalPointer", "glVertexPointer", strip});
    }
    expected.insert(expected.end(), {"glDisableClientState(" + std::to_string(GL_VERTEX_ARRAY) + ")",
                                     "glDisableClientState(" + std::to_string(GL_NORMAL_ARRAY) + ")",
                                     "glDisable(" + std::to_string(GL_DEPTH_TEST) + ")", "glPopMatrix"});
    EXPECT_EQ(Transcript(platform.gl), expected);

    EXPECT_EQ(platform.gl.Named("glColor4x")[0].args, (std::vector<intptr_t>{0x10000, 0, 0x4000, 0x10000}));
    auto normals = platform.gl.Named("glNormalPointer");
    auto vertices = platform.gl.Named("glVertexPointer");
    auto draws = platform.gl.Named("glDrawElements");
    std::vector<int32_t> zeroToTwentyOne;
    for (int i = 0; i < 22; ++i) {
        zeroToTwentyOne.push_back(i);
    }
    for (int s = 0; s < 5; ++s) {
        // Stride 0 means tightly packed entries. The expected addresses lie inside the shared
        // mesh, so the sphere draws from it directly and not from a copy.
        EXPECT_EQ(normals[s].args, (std::vector<intptr_t>{GL_FIXED, 0, reinterpret_cast<intptr_t>(&mesh.normals[22 * s])}));
        EXPECT_EQ(vertices[s].args,
                  (std::vector<intptr_t>{3, GL_FIXED, 0, reinterpret_cast<intptr_t>(&mesh.vertices[22 * s])}));
        EXPECT_EQ(draws[s].args, (std::vector<intptr_t>{GL_TRIANGLE_STRIP, 22, GL_UNSIGNED_BYTE,
                                                        reinterpret_cast<intptr_t>(&mesh.indices[22 * s])}));
        // The recorder's copy of the indices shows what the pointer led to at the time of the
        // call.
        EXPECT_EQ(draws[s].data, zeroToTwentyOne);
    }
    EXPECT_EQ(sphere.position, Vector3(F(1), F(2), F(3)));
}

TEST_F(SphereTest, TranslucentSphereBlendsAdditivelyWithoutDepthWrites)
{
    Sphere sphere(0, 0, 0, &mesh);
    sphere.translucent = true;
    sphere.Draw();
    std::vector<std::string> names = platform.gl.Names();
    ASSERT_GE(names.size(), 7u);
    // These four calls follow the push and the translation. The names alone do not tell the two
    // glEnable calls apart, so the counts below look for the blend capability.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.begin() + 6),
              (std::vector<std::string>{"glEnable", "glEnable", "glDepthMask", "glBlendFunc"}));
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_BLEND), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDisable", GL_BLEND), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDepthMask", GL_FALSE), 1u);
    // Depth writes have to come back on, or later objects and even glClear would leave the depth
    // buffer untouched.
    EXPECT_EQ(platform.gl.CountWith("glDepthMask", GL_TRUE), 1u);
    // With GL_ONE as the destination factor the sphere adds its light to what is already there and
    // never darkens it.
    EXPECT_EQ(platform.gl.Named("glBlendFunc")[0].args, (std::vector<intptr_t>{GL_SRC_ALPHA, GL_ONE}));
    size_t n = names.size();
    // The state is undone in reverse order: depth mask, blending, depth test, then the matrix.
    EXPECT_EQ(platform.gl.calls[n - 4].name, "glDepthMask");
    EXPECT_EQ(platform.gl.calls[n - 3].args[0], GL_BLEND);
    EXPECT_EQ(platform.gl.calls[n - 2].args[0], GL_DEPTH_TEST);
    EXPECT_EQ(names[n - 1], "glPopMatrix");
}

TEST_F(SphereTest, MovesByItsVelocityAfterDrawing)
{
    Sphere sphere(0, 0, 0, &mesh);
    sphere.SetVelocity(F(1), -F(1), 2);
    sphere.Draw();
    sphere.Draw();
    EXPECT_EQ(sphere.position, Vector3(F(2), -F(2), 4));
    // The second draw translates by a single velocity step, so each Draw shows the old position
    // first and moves afterwards.
    EXPECT_EQ(platform.gl.Named("glTranslatex")[1].args, (std::vector<intptr_t>{F(1), -F(1), 2}));
}

TEST_F(SphereTest, DeletingASphereLeavesTheSharedMesh)
{
    // Built by the same constructor, it serves as the reference for the mesh that the deleted
    // sphere used.
    SphereMesh pristine;
    auto* first = new Sphere(0, 0, 0, &mesh);
    auto* second = new Sphere(F(30), 0, 0, &mesh);
    delete static_cast<Node*>(first);
    EXPECT_EQ(std::memcmp(mesh.normals, pristine.normals, sizeof mesh.normals), 0);
    EXPECT_EQ(std::memcmp(mesh.vertices, pristine.vertices, sizeof mesh.vertices), 0);
    EXPECT_EQ(std::memcmp(mesh.indices, pristine.indices, sizeof mesh.indices), 0);
    // The surviving sphere must still find all five strips.
    second->Draw();
    EXPECT_EQ(platform.gl.Count("glDrawElements"), 5u);
    delete second;
}

}  // namespace
