/*
 * Runs the flag scene against a fake platform that records graphics calls, live memory blocks and
 * opened files, and can fail a chosen allocation. Each test takes a fresh scene from the fixture,
 * drives it through Init, Draw and Release, and compares the recorded calls and the scene's own
 * fields with values worked out here. The expected wave comes from StartDepth and Shifted, which
 * rest on the scene's sine table, so that table is checked first against the maths library. When a
 * fixture test ends, the scene is destroyed and nothing may be left allocated.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <cmath>
#include <memory>
#include <vector>

#include "FakePlatform.h"
#include "FlagScene.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The unit name recorded with the grid's blocks, which tells them from the pixel buffer.
const char kTag[] = ".\\src\\FlagScene";
// One array of columns, 18 arrays of rows and 18 * 8 points: 163 blocks.
constexpr int kGridBlocks = 1 + 18 + 18 * 8;

// A 4 x 2 true-colour image in the form the scene reads.
Bytes SmallTga(uint8_t depth)
{
    // Only whole-byte depths work. The eight pixels hold the bytes 0, 1, 2 and so on, so a test
    // can tell from a value where it stood in the file.
    const int bytes = depth / 8;
    Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, depth, 0};
    for (int i = 0; i < 4 * 2 * bytes; ++i) {
        file.push_back(static_cast<uint8_t>(i));
    }
    return file;
}

// The depths of column c before any shift: the sine of 20c degrees, 8.0 at its crest.
Fixed StartDepth(int c) { return FlagScene::SineDegrees(20 * c) * 2048; }

class FlagSceneTest : public ::testing::Test {
protected:
    void SetUp() override { platform.files["american_flag.tga"] = SmallTga(24); }

    void TearDown() override
    {
        // The scene goes first, so that the leak checks below cover its destructor too.
        scene.reset();
        EXPECT_TRUE(platform.liveBlocks.empty());
        EXPECT_EQ(platform.liveObjects, 0);
    }

    // Returns one depth per column, after checking that the eight rows of the column agree; the
    // wave runs across the columns only. Init must have built the grid.
    std::vector<Fixed> ColumnDepths() const
    {
        std::vector<Fixed> depths;
        for (int c = 0; c < 18; ++c) {
            depths.push_back(scene->grid[c][0]->z);
            for (int r = 1; r < 8; ++r) {
                EXPECT_EQ(scene->grid[c][r]->z, depths.back()) << "column " << c << " row " << r;
            }
        }
        return depths;
    }

    // The start depths after `shifts` moves of one column toward column 0.
    static std::vector<Fixed> Shifted(int shifts)
    {
        std::vector<Fixed> depths;
        for (int c = 0; c < 18; ++c) {
            // Column c shows the depth that began `shifts` columns further on, and the modulo
            // wraps the end around: after one shift column 17 holds column 0's depth, and after 18
            // every column is back where it began.
            depths.push_back(StartDepth((c + shifts) % 18));
        }
        return depths;
    }

    // Declared before the scene because the scene is built from its shell, and so that it is
    // destroyed after the scene, whose clean-up still calls into it.
    FakePlatform platform;
    std::unique_ptr<FlagScene> scene = std::make_unique<FlagScene>(platform.Shell());
};

// Entries are whole 256ths, cut toward zero: 256 sin 20 is 87.56 and is stored as 87. The
// exceptions are 150 and 330 degrees, which hold 127 and -127 where the exact value is 128 and
// -128. Depths are computed from these entries, so changing one moves the wave.
TEST(FlagSineTest, TableHoldsTruncatedSinesWithTwoExceptions)
{
    const std::vector<std::pair<int, int>> listed = {{0, 0},     {20, 87},   {30, 128},  {40, 164},  {60, 221},
                                                     {80, 252},  {90, 256},  {150, 127}, {180, 0},   {210, -128},
                                                     {270, -256}, {330, -127}};
    for (const auto& entry : listed) {
        EXPECT_EQ(FlagScene::sineTable[entry.first], entry.second) << "entry " << entry.first;
    }
    // Every other entry is 256 sin(d) truncated toward zero, exact where sin is rational.
    for (int d = 0; d < 360; ++d) {
        if (d == 150 || d == 330) {
            continue;
        }
        double value = 256.0 * std::sin(d * std::acos(-1.0) / 180.0);
        double nearest = std::round(value);
        // Floating-point sine can land a hair under an exact value such as 128, and truncation
        // would then give 127. Values this close to a whole number are snapped to it first.
        if (std::fabs(value - nearest) < 1e-9) {
            value = nearest;
        }
        EXPECT_EQ(FlagScene::sineTable[d], static_cast<int>(std::trunc(value))) << "entry " << d;
    }
}

// In C++ the remainder takes the sign of the dividend, so a negative angle needs a full turn
// added: -30 becomes 330 and gives -127, not the -128 that negating the entry for 30 would give.
// That difference makes -30 a telling case.
TEST(FlagSineTest, SineDegreesFoldsEveryAngleIntoTheTable)
{
    const std::vector<std::pair<int32_t, int>> cases = {
        {0, 0},     {90, 256},  {150, 127},  {270, -256}, {330, -127},  {-30, -127}, {360, 0},
        {-360, 0},  {450, 256}, {-90, -256}, {-330, 128}, {720 + 30, 128}, {-1, FlagScene::sineTable[359]},
        {INT32_MAX, FlagScene::sineTable[INT32_MAX % 360]},
        // The most negative angle is 2^31 = 5965232 x 360 + 128 below zero.
        {INT32_MIN, FlagScene::sineTable[360 - 128]},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlagScene::SineDegrees(c.first), c.second) << "angle " << c.first;
    }
}

TEST_F(FlagSceneTest, InitUploadsTheImageAsTheTexture)
{
    ASSERT_TRUE(scene->Init());
    EXPECT_TRUE(scene->textureLoaded);
    EXPECT_EQ(platform.gl.Count("glGenTextures"), 1u);
    EXPECT_EQ(scene->texture, 1u);
    auto bind = platform.gl.Named("glBindTexture");
    ASSERT_EQ(bind.size(), 1u);
    // The fake hands out texture names from 1, so the first texture of a test is number 1.
    EXPECT_EQ(bind[0].args, (std::vector<intptr_t>{GL_TEXTURE_2D, 1}));
    auto parameters = platform.gl.Named("glTexParameterx");
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].args, (std::vector<intptr_t>{GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}));
    EXPECT_EQ(parameters[1].args, (std::vector<intptr_t>{GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}));
    auto store = platform.gl.Named("glPixelStorei");
    ASSERT_EQ(store.size(), 1u);
    // Alignment 1 tells GL that rows follow each other without padding, whatever the image width.
    EXPECT_EQ(store[0].args, (std::vector<intptr_t>{GL_UNPACK_ALIGNMENT, 1}));
    auto upload = platform.gl.Named("glTexImage2D");
    ASSERT_EQ(upload.size(), 1u);
    ASSERT_NE(scene->image.pixels, nullptr);
    // The last argument is the scene's own buffer: the pixels are uploaded from where they were
    // decoded, not from a second copy.
    EXPECT_EQ(upload[0].args, (std::vector<intptr_t>{GL_TEXTURE_2D, 0, GL_RGB, 4, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
                                                     reinterpret_cast<intptr_t>(scene->image.pixels)}));
    // The first pixel is 0, 1, 2 in the file, so a leading 2 shows the exchange.
    EXPECT_EQ(scene->image.pixels[0], 2);  // red and blue already exchanged
    EXPECT_EQ(platform.openedNames, std::vector<std::string>{"american_flag.tga"});
    // The upload comes after the texture is bound; no mipmaps are made.
    EXPECT_LT(platform.gl.Find("glBindTexture"), platform.gl.Find("glTexImage2D"));
    EXPECT_EQ(platform.gl.Count("glTexImage2D"), 1u);
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_LIGHTING), 1u);
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_COLOR_MATERIAL), 1u);
    // Lighting is switched on only after the upload, so an Init that fails earlier has no state to
    // undo.
    EXPECT_GT(platform.gl.Find("glEnable"), platform.gl.Find("glTexImage2D"));
    // Platform objects used to read the file must be gone by the time Init returns.
    EXPECT_EQ(platform.liveObjects, 0);
}

TEST_F(FlagSceneTest, ThirtyTwoBitImagesUploadAsRgba)
{
    // Replaces the 24-bit file from SetUp; this works because the scene does not read it until
    // Init.
    platform.files["american_flag.tga"] = SmallTga(32);
    ASSERT_TRUE(scene->Init());
    auto upload = platform.gl.Named("glTexImage2D");
    ASSERT_EQ(upload.size(), 1u);
    // Arguments 2 and 6 are the internal and the source format, which OpenGL ES requires to be
    // equal.
    EXPECT_EQ(upload[0].args[2], GL_RGBA);
    EXPECT_EQ(upload[0].args[6], GL_RGBA);
}

TEST_F(FlagSceneTest, LoadTextureOnceLoadedDoesNothing)
{
    ASSERT_TRUE(scene->Init());
    // With the recorder emptied, any call made by the second load would show up.
    platform.gl.Clear();
    EXPECT_TRUE(scene->LoadTexture());
    EXPECT_TRUE(platform.gl.calls.empty());
    EXPECT_EQ(platform.openedNames.size(), 1u);
}

TEST_F(FlagSceneTest, GridIsBuiltFromTaggedBlocksWithTheWaveDepths)
{
    ASSERT_TRUE(scene->Init());
    // One image buffer, and the grid: the column array, a row array per column, a point
    // per row.
    EXPECT_EQ(platform.liveBlocks.size(), 1u + kGridBlocks);
    EXPECT_EQ(platform.LiveBlocksTagged(kTag), static_cast<size_t>(kGridBlocks));
    // Counts the grid's blocks by the source line recorded with them, which separates the three
    // kinds: one column array, 18 row arrays and 144 points.
    std::map<int, int> lines;
    for (const auto& entry : platform.liveBlocks) {
        if (entry.second.unit == kTag) {
            ++lines[entry.second.line];
        }
    }
    EXPECT_EQ(lines, (std::map<int, int>{{30, 1}, {32, 18}, {34, 144}}));
    EXPECT_EQ(platform.liveBlocks.at(scene->grid).line, 30);
    EXPECT_EQ(platform.liveBlocks.at(scene->grid).size, 18 * sizeof(void*));
    EXPECT_EQ(platform.liveBlocks.at(scene->grid[5]).line, 32);
    EXPECT_EQ(platform.liveBlocks.at(scene->grid[5]).size, 8 * sizeof(void*));
    EXPECT_EQ(platform.liveBlocks.at(scene->grid[5][3]).line, 34);
    EXPECT_EQ(platform.liveBlocks.at(scene->grid[5][3]).size, sizeof(Vector3));

    for (int c = 0; c < 18; ++c) {
        for (int r = 0; r < 8; ++r) {
            // Neighbouring points are 8.0 apart in both directions.
            EXPECT_EQ(scene->grid[c][r]->x, c * 0x80000);
            EXPECT_EQ(scene->grid[c][r]->y, r * 0x80000);
        }
    }
    // 0, 2.71875, 5.125, 6.90625, 7.875, 7.875, 6.90625, 5.125, 2.71875, then negated.
    const std::vector<Fixed> half = {0, 0x2B800, 0x52000, 0x6E800, 0x7E000, 0x7E000, 0x6E800, 0x52000, 0x2B800};
    std::vector<Fixed> expected = half;
    // Nine columns further on is 180 degrees further on, which flips the sign of the sine. Column
    // 4 at 80 degrees gives 252 * 2048 = 0x7E000, and column 13 at 260 degrees the negative of it.
    for (Fixed z : half) {
        expected.push_back(-z);
    }
    EXPECT_EQ(ColumnDepths(), expected);
    EXPECT_EQ(scene->grid[4][0]->z, 0x7E000);
    EXPECT_EQ(scene->grid[13][7]->z, -0x7E000);
}

TEST_F(FlagSceneTest, DrawPlacesTheFlagAndDraws119TexturedFans)
{
    ASSERT_TRUE(scene->Init());
    platform.gl.Clear();
    scene->Draw();

    std::vector<std::string> names = platform.gl.Names();
    // The setup calls come before any fan. The camera offset is zero here, so the only translation
    // is the one that places the flag.
    std::vector<std::string> head(names.begin(), names.begin() + 10);
    EXPECT_EQ(head, (std::vector<std::string>{"glEnable", "glBindTexture", "glTexEnvx", "glPushMatrix",
                                              "glLoadIdentity", "glTranslatex", "glRotatex", "glRotatex",
                                              "glEnableClientState", "glEnableClientState"}));
    std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"glDisableClientState", "glDisableClientState", "glDisable",
                                              "glPopMatrix"}));
    const auto& calls = platform.gl.calls;
    EXPECT_EQ(calls[0].args[0], GL_TEXTURE_2D);
    EXPECT_EQ(calls[1].args, (std::vector<intptr_t>{GL_TEXTURE_2D, 1}));
    EXPECT_EQ(calls[2].args, (std::vector<intptr_t>{GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE}));
    // In whole units: moved by (-72, 8, -200), then turned -20 degrees about x and 10 degrees
    // about y. Both turns come after the translation, so they act about the flag's own origin.
    EXPECT_EQ(calls[5].args, (std::vector<intptr_t>{-0x480000, 0x80000, -0xC80000}));
    EXPECT_EQ(calls[6].args, (std::vector<intptr_t>{-0x140000, 0x10000, 0, 0}));
    EXPECT_EQ(calls[7].args, (std::vector<intptr_t>{0xA0000, 0, 0x10000, 0}));
    EXPECT_EQ(platform.gl.CountWith("glEnableClientState", GL_VERTEX_ARRAY), 1u);
    EXPECT_EQ(platform.gl.CountWith("glEnableClientState", GL_TEXTURE_COORD_ARRAY), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDisableClientState", GL_VERTEX_ARRAY), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDisableClientState", GL_TEXTURE_COORD_ARRAY), 1u);
    EXPECT_EQ(calls.back().name, "glPopMatrix");
    EXPECT_EQ(calls[calls.size() - 2].args[0], GL_TEXTURE_2D);

    auto fans = platform.gl.Named("glDrawElements");
    // A grid of 18 by 8 points has 17 * 7 = 119 quads, each drawn as one fan.
    ASSERT_EQ(fans.size(), 119u);
    auto texPointers = platform.gl.Named("glTexCoordPointer");
    auto vertexPointers = platform.gl.Named("glVertexPointer");
    ASSERT_EQ(texPointers.size(), 119u);
    ASSERT_EQ(vertexPointers.size(), 119u);
    EXPECT_EQ(texPointers[0].args[0], 2);
    EXPECT_EQ(texPointers[0].args[1], GL_FIXED);
    EXPECT_EQ(texPointers[0].args[2], 0);
    EXPECT_EQ(vertexPointers[0].args[0], 3);
    EXPECT_EQ(vertexPointers[0].args[1], GL_FIXED);
    EXPECT_EQ(vertexPointers[0].args[2], 0);

    // Columns outer, rows inner; each quad's corners and texture coordinates in the
    // order (c, r), (c + 1, r), (c + 1, r + 1), (c, r + 1).
    auto s = [](int c) { return c * 3855; };
    // 17 steps of 3855 make exactly 65535, so s ends one raw unit short of 1.0. t starts at 15805
    // + 3855 = 19660 and ends at 15805 + 8 * 3855 = 46645.
    auto t = [](int r) { return 15805 + (r + 1) * 3855; };
    size_t i = 0;
    for (int c = 0; c < 17; ++c) {
        for (int r = 0; r < 7; ++r, ++i) {
            SCOPED_TRACE(testing::Message() << "column " << c << " row " << r);
            const GraphicsCall& fan = fans[i];
            EXPECT_EQ(fan.args[0], GL_TRIANGLE_FAN);
            EXPECT_EQ(fan.args[1], 4);
            EXPECT_EQ(fan.args[2], GL_UNSIGNED_BYTE);
            EXPECT_EQ(fan.data, (std::vector<int32_t>{0, 1, 2, 3}));
            const int corners[4][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}};
            std::vector<int32_t> vertices, texCoords;
            for (const auto& corner : corners) {
                // The grid still holds what was drawn, because the first frame does not move the
                // wave.
                const Vector3& p = *scene->grid[corner[0]][corner[1]];
                vertices.insert(vertices.end(), {p.x, p.y, p.z});
                texCoords.insert(texCoords.end(), {s(corner[0]), t(corner[1])});
            }
            EXPECT_EQ(fan.vertices, vertices);
            EXPECT_EQ(fan.texCoords, texCoords);
        }
    }
    // The band: t from 0.3 to 0.71 of the image, s across all of it.
    EXPECT_EQ(fans.front().texCoords[1], 19660);
    // Four corners of two values each: indices 4 and 5 are s and t of the third corner, which for
    // the last fan is point (17, 7).
    EXPECT_EQ(fans.back().texCoords[5], 46645);
    EXPECT_EQ(fans.back().texCoords[4], 65535);
}

TEST_F(FlagSceneTest, CameraOffsetAppliesRightAfterTheIdentity)
{
    ASSERT_TRUE(scene->Init());
    scene->offset = Vector3(0, 0, -0x30000);
    platform.gl.Clear();
    scene->Draw();
    auto translations = platform.gl.Named("glTranslatex");
    ASSERT_EQ(translations.size(), 2u);
    EXPECT_EQ(translations[0].args, (std::vector<intptr_t>{0, 0, -0x30000}));
    // The offset must come directly after the identity, ahead of the flag's own placement, so that
    // it moves the whole view and is not turned with the flag.
    EXPECT_EQ(platform.gl.Find("glTranslatex"), platform.gl.Find("glLoadIdentity") + 1);
    EXPECT_EQ(translations[1].args, (std::vector<intptr_t>{-0x480000, 0x80000, -0xC80000}));
}

// Moves fall on frames 3, 5, 7 and so on. The 18th falls on frame 3 + 17 * 2 = 37 and brings the
// wave back to its start, which ends the loop.
TEST_F(FlagSceneTest, TheWaveMovesOnTheThirdFrameAndEverySecondFrameAfter)
{
    ASSERT_TRUE(scene->Init());
    int shifts = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        scene->Draw();
        if (frame >= 3 && frame % 2 == 1) {
            ++shifts;
        }
        ASSERT_EQ(ColumnDepths(), Shifted(shifts)) << "after frame " << frame;
        if (shifts == 18) {
            EXPECT_EQ(frame, 37);
            EXPECT_EQ(ColumnDepths(), Shifted(0));
            break;
        }
    }
    EXPECT_EQ(shifts, 18);
    // The points never move across or up.
    for (int c = 0; c < 18; ++c) {
        EXPECT_EQ(scene->grid[c][6]->x, c * 0x80000);
        EXPECT_EQ(scene->grid[c][6]->y, 6 * 0x80000);
    }
}

TEST_F(FlagSceneTest, DrawsTheDepthsAsTheyStandBeforeTheShift)
{
    ASSERT_TRUE(scene->Init());
    // Two frames bring the scene to the point just before its first move; clearing the recorder
    // then leaves only the third frame's fans.
    scene->Draw();
    scene->Draw();
    platform.gl.Clear();
    scene->Draw();  // draws the start depths, then moves them
    auto fans = platform.gl.Named("glDrawElements");
    ASSERT_EQ(fans.size(), 119u);
    EXPECT_EQ(fans[4 * 7].vertices[2], 0x7E000);  // column 4's first quad, point (4, 0)
    EXPECT_EQ(scene->grid[4][0]->z, StartDepth(5));
}

// Without a grid Draw returns before it counts the frame, so calls made before Init or after
// Release do not change the wave's pace.
TEST_F(FlagSceneTest, DrawBeforeInitOrAfterReleaseDrawsNothing)
{
    scene->Draw();
    EXPECT_TRUE(platform.gl.calls.empty());
    EXPECT_EQ(scene->frameCount, 0);

    ASSERT_TRUE(scene->Init());
    scene->Draw();
    EXPECT_EQ(scene->frameCount, 1);
    scene->Release();
    platform.gl.Clear();
    scene->Draw();
    EXPECT_TRUE(platform.gl.calls.empty());
    EXPECT_EQ(scene->frameCount, 1);
}

TEST_F(FlagSceneTest, ReleaseFreesEverythingAndInitBuildsAgain)
{
    ASSERT_TRUE(scene->Init());
    scene->Draw();
    scene->Draw();
    platform.gl.Clear();
    scene->Release();
    // The states are disabled before the texture is deleted, and the texture is deleted by name
    // exactly once.
    EXPECT_EQ(platform.gl.Names(),
              (std::vector<std::string>{"glDisable", "glDisable", "glDeleteTextures"}));
    EXPECT_EQ(platform.gl.calls[0].args[0], GL_LIGHTING);
    EXPECT_EQ(platform.gl.calls[1].args[0], GL_COLOR_MATERIAL);
    EXPECT_EQ(platform.gl.calls[2].args[0], 1);
    EXPECT_EQ(platform.gl.calls[2].data, (std::vector<int32_t>{1}));
    EXPECT_EQ(scene->grid, nullptr);
    EXPECT_EQ(scene->image.pixels, nullptr);
    EXPECT_FALSE(scene->textureLoaded);
    EXPECT_TRUE(platform.liveBlocks.empty());

    // The wave keeps its pace across a release; the image is read and uploaded anew.
    ASSERT_TRUE(scene->Init());
    EXPECT_EQ(platform.openedNames.size(), 2u);
    EXPECT_EQ(platform.gl.Count("glTexImage2D"), 1u);
    // A new name shows that the texture was made again and the deleted one not reused.
    EXPECT_EQ(scene->texture, 2u);
    EXPECT_EQ(platform.liveBlocks.size(), 1u + kGridBlocks);
    scene->Draw();
    // Release kept the frame count at 2 while the new grid began with the start depths. This draw
    // is therefore frame 3 and moves the wave once.
    EXPECT_EQ(ColumnDepths(), Shifted(1));
}

TEST_F(FlagSceneTest, DestructorFreesWhatInitMade)
{
    ASSERT_TRUE(scene->Init());
    // TearDown resets the pointer again, which does nothing once it is empty.
    scene.reset();
    EXPECT_TRUE(platform.liveBlocks.empty());
    EXPECT_EQ(platform.gl.Count("glDeleteTextures"), 1u);
}

TEST_F(FlagSceneTest, InitWithoutShellOrImageMakesNothing)
{
    FlagScene noShell(nullptr);
    // Without a shell Init must give up before it touches the graphics or the files.
    EXPECT_FALSE(noShell.Init());
    EXPECT_TRUE(platform.gl.calls.empty());
    EXPECT_TRUE(platform.openedNames.empty());

    platform.files.clear();
    EXPECT_FALSE(scene->Init());
    // The image is read before a texture name is requested, so a missing file leaves nothing to
    // delete.
    EXPECT_EQ(platform.gl.Count("glGenTextures"), 0u);
    EXPECT_TRUE(platform.gl.calls.empty());
    EXPECT_TRUE(platform.liveBlocks.empty());
    EXPECT_EQ(platform.liveObjects, 0);
    EXPECT_EQ(scene->grid, nullptr);
    EXPECT_FALSE(scene->textureLoaded);
}

TEST_F(FlagSceneTest, ReleaseAfterAFailedInitOnlyDisablesTheStates)
{
    platform.files.clear();
    EXPECT_FALSE(scene->Init());
    // Release may be repeated. It disables both states each time, but deletes a texture only while
    // one is loaded.
    for (int release = 0; release < 2; ++release) {
        platform.gl.Clear();
        scene->Release();
        EXPECT_EQ(platform.gl.Names(), (std::vector<std::string>{"glDisable", "glDisable"}));
        EXPECT_EQ(platform.gl.calls[0].args[0], GL_LIGHTING);
        EXPECT_EQ(platform.gl.calls[1].args[0], GL_COLOR_MATERIAL);
    }
}

// Fails each of Init's 164 allocations in turn on the same scene, so every round also shows that
// the one before left nothing behind to upset a new Init.
TEST_F(FlagSceneTest, GridAllocationFailingAnywhereUndoesTheWholeInit)
{
    // Allocation 0 is the pixel buffer; 1 to 163 are the grid's blocks, in order.
    for (long failing = 0; failing <= kGridBlocks; ++failing) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << " fails");
        platform.gl.Clear();
        platform.allocationsUntilFailure = failing;
        EXPECT_FALSE(scene->Init());
        EXPECT_EQ(scene->grid, nullptr);
        EXPECT_EQ(scene->image.pixels, nullptr);
        EXPECT_FALSE(scene->textureLoaded);
        EXPECT_TRUE(platform.liveBlocks.empty());
        EXPECT_EQ(platform.liveObjects, 0);
        EXPECT_EQ(platform.gl.CountWith("glEnable", GL_LIGHTING), 0u);
        // The pixel buffer comes before the texture, so its failure has no texture to undo. Any
        // later failure happens while the grid is being built, when the texture exists and must be
        // deleted.
        if (failing == 0) {
            EXPECT_EQ(platform.gl.Count("glGenTextures"), 0u);
            EXPECT_EQ(platform.gl.Count("glDeleteTextures"), 0u);
        } else {
            auto deleted = platform.gl.Named("glDeleteTextures");
            ASSERT_EQ(deleted.size(), 1u);
            // The texture field keeps its number after the deletion, so it can still be compared
            // here; textureLoaded is what says whether the name is in use.
            EXPECT_EQ(deleted[0].data, (std::vector<int32_t>{static_cast<int32_t>(scene->texture)}));
        }
        platform.gl.Clear();
        // The failed Init has already deleted its texture, so Release must not delete it a second
        // time.
        scene->Release();
        EXPECT_EQ(platform.gl.Names(), (std::vector<std::string>{"glDisable", "glDisable"}));
    }
    // The allocator recovers and so does the scene.
    ASSERT_TRUE(scene->Init());
    EXPECT_EQ(platform.LiveBlocksTagged(kTag), static_cast<size_t>(kGridBlocks));
    scene->Draw();
    EXPECT_EQ(platform.gl.Count("glDrawElements"), 119u);
}

TEST_F(FlagSceneTest, InitTwiceKeepsOneGrid)
{
    ASSERT_TRUE(scene->Init());
    ASSERT_TRUE(scene->Init());
    // The second Init succeeds but adds no blocks and no upload, so the first grid is neither
    // leaked nor rebuilt.
    EXPECT_EQ(platform.liveBlocks.size(), 1u + kGridBlocks);
    EXPECT_EQ(platform.gl.Count("glTexImage2D"), 1u);
}

TEST_F(FlagSceneTest, KeysAreLeftToTheBase)
{
    // False means the key was not consumed.
    EXPECT_FALSE(scene->HandleKey(PLATFORM_KEY_LEFT));
    EXPECT_TRUE(platform.gl.calls.empty());
}

}  // namespace
