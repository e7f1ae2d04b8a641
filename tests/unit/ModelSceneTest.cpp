/*
 * Checks a scene that shows one green model tumbling under a light fixed to the viewer, by
 * comparing its object graph and the fake platform's GL call log with exact values. Init builds
 * root, spin node and model, Draw advances the spin and sends the calls, and Release drops the
 * graph so that Init can start afresh. The fixture tests cover light, graph, draw order, angles
 * and errors. The lifetime tests make their scenes inside the test body, because they count what
 * the destructor frees and make chosen allocations fail.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakePlatform.h"
#include "LitSolidStateExpectations.h"
#include "MeshModel.h"
#include "ModelScene.h"
#include "Node.h"
#include "PtrList.h"
#include "QuietArmedAllocator.h"
#include "SpinNode.h"

namespace {

constexpr Fixed kOne = 0x10000;
// Converts to 16.16 fixed point: F(-6) is -6 * 65536 = -393216. Whole numbers in range convert
// exactly; a remainder below 1/65536 is cut toward zero.
constexpr Fixed F(double value) { return static_cast<Fixed>(value * 65536.0); }

// Gives a braced list a type, so that EXPECT_EQ can compare it with a recorded call's arguments.
std::vector<intptr_t> Args(std::initializer_list<intptr_t> values) { return values; }

// Reaches the spin node through the first cell under the root. The cell's object is taken as a
// Node first; the dynamic_cast then yields null if the child is of another type.
SpinNode* SpinOf(const ModelScene& scene)
{
    // The root is null before Init and after Release, and a root may have no child yet.
    if (scene.root == nullptr || scene.root->FirstChild() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<SpinNode*>(static_cast<Node*>(scene.root->FirstChild()->object));
}

MeshModel* ModelOf(const ModelScene& scene)
{
    SpinNode* spin = SpinOf(scene);
    if (spin == nullptr || spin->FirstChild() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<MeshModel*>(static_cast<Node*>(spin->FirstChild()->object));
}

class ModelSceneTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the platform is there for the
    // scene's whole life.
    FakePlatform platform;
    ModelScene scene;
};

TEST_F(ModelSceneTest, ConstructionSetsTheViewerFixedLight)
{
    // 0xCCCC / 65536 is about 0.8 for each component.
    for (Fixed c : scene.lightColor) {
        EXPECT_EQ(c, 0xCCCC);
    }
    EXPECT_EQ(scene.lightPosition[0], F(1200));
    EXPECT_EQ(scene.lightPosition[1], F(600));
    EXPECT_EQ(scene.lightPosition[2], F(600));
    // A fourth component of 0 makes the light directional in OpenGL: the first three give a
    // direction, not a place.
    EXPECT_EQ(scene.lightPosition[3], 0);
    EXPECT_EQ(scene.root, nullptr);
    EXPECT_TRUE(platform.gl.calls.empty());
}

TEST_F(ModelSceneTest, InitBuildsTheGreenModelUnderASpinNode)
{
    ASSERT_TRUE(scene.Init());
    ASSERT_NE(scene.root, nullptr);
    ASSERT_NE(scene.root->FirstChild(), nullptr);
    // The root has exactly one child, and so has the spin node below; SpinOf and ModelOf rely on
    // the first cell being the right one.
    EXPECT_EQ(scene.root->FirstChild()->next, nullptr);
    SpinNode* spin = SpinOf(scene);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->spinStep[0], 1);
    EXPECT_EQ(spin->spinStep[1], 1);
    EXPECT_EQ(spin->spinStep[2], 1);
    EXPECT_EQ(spin->FirstChild()->next, nullptr);
    MeshModel* model = ModelOf(scene);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->mesh, nullptr);
    EXPECT_EQ(model->drawMode, 1);
    EXPECT_EQ(model->position, Vector3());
    EXPECT_EQ(model->size, Vector3());
    EXPECT_EQ(model->velocity, Vector3());
    EXPECT_EQ(model->color[0], 0);
    EXPECT_EQ(model->color[1], kOne);
    EXPECT_EQ(model->color[2], 0);
    EXPECT_EQ(model->color[3], kOne);

    ExpectOnlyTheLitSolidState(platform.gl);
}

TEST_F(ModelSceneTest, DrawLightsFromTheViewerThenTumblesTheModel)
{
    ASSERT_TRUE(scene.Init());
    scene.offset = Vector3(0, 0, F(-6));
    // Drops the calls logged so far, so that index 0 below is Draw's first call.
    platform.gl.Clear();
    scene.Draw();
    const auto& calls = platform.gl.calls;
    std::vector<std::string> head = {"glLightxv",      "glLightxv",    "glEnable",  "glPushMatrix", "glLoadIdentity",
                                     "glTranslatex",   "glTranslatex", "glPushMatrix", "glRotatex", "glRotatex",
                                     "glRotatex"};
    std::vector<std::string> names = platform.gl.Names();
    ASSERT_GE(names.size(), head.size());
    // Compares just the opening calls; what follows them is the model's own drawing.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(head.size())), head);
    // OpenGL transforms a light position by the matrix current at the call. Setting it before the
    // push and the translations keeps the light independent of the offset and the tumble.
    EXPECT_EQ(calls[0].args[0], GL_LIGHT1);
    EXPECT_EQ(calls[0].args[1], GL_DIFFUSE);
    EXPECT_EQ(calls[0].data, (std::vector<int32_t>{0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC}));
    EXPECT_EQ(calls[1].args[0], GL_LIGHT1);
    EXPECT_EQ(calls[1].args[1], GL_POSITION);
    EXPECT_EQ(calls[1].data, (std::vector<int32_t>{F(1200), F(600), F(600), 0}));
    EXPECT_EQ(calls[2].args, Args({GL_LIGHT1}));
    EXPECT_EQ(calls[5].args, Args({0, 0, F(-6)})) << "the camera offset comes first";
    // The two translations add up: with this offset the model stands at (0, 40, -406).
    EXPECT_EQ(calls[6].args, Args({0, F(40), F(-400)}));
    // The angle advances before it is used, so the first draw already turns by one degree, about
    // x, then y, then z.
    EXPECT_EQ(calls[8].args, Args({F(1), kOne, 0, 0}));
    EXPECT_EQ(calls[9].args, Args({F(1), 0, kOne, 0}));
    EXPECT_EQ(calls[10].args, Args({F(1), 0, 0, kOne}));
    EXPECT_EQ(platform.gl.CountWith("glDrawElements", GL_TRIANGLES), 142u) << "the solid model";
    // The light goes out before the matrix is restored, and stays out after Draw.
    ASSERT_GE(calls.size(), 2u);
    // The size check above matters because size() - 2 is unsigned and would wrap to a huge index
    // on a short log.
    EXPECT_EQ(calls[calls.size() - 2].name, "glDisable");
    EXPECT_EQ(calls[calls.size() - 2].args, Args({GL_LIGHT1}));
    EXPECT_EQ(calls.back().name, "glPopMatrix");
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_LIGHT1), platform.gl.CountWith("glDisable", GL_LIGHT1));
}

TEST_F(ModelSceneTest, TheTumbleAdvancesOneDegreePerDrawAndWrapsAfterAFullTurn)
{
    // The angle reaches 360 and stays there for one draw; the next gives 361 - 360 = 1, so a
    // tumble that has started does not pass through 0 again.
    struct Case {
        int draws;
        int32_t angle;
    } cases[] = {{1, 1}, {2, 2}, {90, 90}, {359, 359}, {360, 360}, {361, 1}, {362, 2}};
    for (const Case& c : cases) {
        // A new graph starts at angle 0, so the cases do not add up.
        ASSERT_TRUE(scene.Init());
        for (int i = 0; i < c.draws; ++i) {
            // Clearing before each draw leaves the last draw's calls in the log, hence exactly
            // three rotations below.
            platform.gl.Clear();
            scene.Draw();
        }
        SpinNode* spin = SpinOf(scene);
        ASSERT_NE(spin, nullptr);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(spin->spinAngle[axis], c.angle) << c.draws << " draws, axis " << axis;
        }
        auto rotations = platform.gl.Named("glRotatex");
        ASSERT_EQ(rotations.size(), 3u);
        // GL takes the angle in 16.16 degrees: 359 becomes 359 * 65536 = 23527424.
        EXPECT_EQ(rotations[0].args[0], FixedFromInt(c.angle)) << c.draws;
        scene.Release();
    }
}

TEST_F(ModelSceneTest, ReleaseThenInitRestartsTheTumble)
{
    ASSERT_TRUE(scene.Init());
    for (int i = 0; i < 10; ++i) {
        scene.Draw();
    }
    EXPECT_EQ(SpinOf(scene)->spinAngle[0], 10);
    scene.Release();
    EXPECT_EQ(scene.root, nullptr);
    ASSERT_TRUE(scene.Init());
    // The angle lives in the spin node, so the new node made by Init brings it back to 0.
    EXPECT_EQ(SpinOf(scene)->spinAngle[0], 0);
    scene.Draw();
    EXPECT_EQ(SpinOf(scene)->spinAngle[1], 1);
}

// Release must cope with a null root. It still issues its state changes, in this order.
TEST_F(ModelSceneTest, ReleaseWithoutInitOnlyChangesTheFourEnables)
{
    scene.Release();
    std::vector<std::string> expected = {"glDisable", "glDisable", "glDisable", "glEnable"};
    ASSERT_EQ(platform.gl.Names(), expected);
    EXPECT_EQ(platform.gl.calls[0].args, Args({GL_DEPTH_TEST}));
    EXPECT_EQ(platform.gl.calls[1].args, Args({GL_LIGHTING}));
    EXPECT_EQ(platform.gl.calls[2].args, Args({GL_COLOR_MATERIAL}));
    EXPECT_EQ(platform.gl.calls[3].args, Args({GL_BLEND}));
    EXPECT_EQ(scene.root, nullptr);
}

// A false result has two outcomes: after a GL error the graph stays, whereas after a failed
// allocation the root is null. The scene's destructor frees the graph kept here.
TEST_F(ModelSceneTest, APendingGlErrorFailsInitButKeepsTheGraph)
{
    platform.gl.pendingError = GL_INVALID_VALUE;
    EXPECT_FALSE(scene.Init());
    EXPECT_NE(ModelOf(scene), nullptr);
}

TEST(ModelSceneLifetimeTest, DestructorFreesTheGraphWithOrWithoutRelease)
{
    FakePlatform platform;
    for (bool release : {false, true}) {
        // Outlives the scene in the inner block, so the destructor's frees are counted too.
        QuietArmedAllocator heap(platform);
        {
            ModelScene scene;
            ASSERT_TRUE(scene.Init());
            EXPECT_GT(heap.Live(), 3);
            // If this call dropped the first graph without freeing it, the live count at the end
            // would stay above zero.
            ASSERT_TRUE(scene.Init()) << "a second Init replaces the graph";
            if (release) {
                scene.Release();
                EXPECT_EQ(heap.Live(), 0);
            }
        }
        EXPECT_EQ(heap.Live(), 0) << "release=" << release;
    }
}

// Each allocation that Init makes fails in turn.
TEST(ModelSceneLifetimeTest, EveryFailedAllocationInInitLeavesNothingBehind)
{
    FakePlatform platform;
    long total = 0;
    {
        ModelScene scene;
        QuietArmedAllocator counting(platform);
        ASSERT_TRUE(scene.Init());
        total = counting.NothrowRequests();
    }
    // Root and its list, the model and its tables, the spin node and its list, two cells.
    ASSERT_GE(total, 8);
    int failures = 0;
    // The clean run above gave the number of requests; here request n, counted from 0, fails on a
    // scene of its own.
    for (long n = 0; n < total; ++n) {
        ModelScene scene;
        bool ok = false;
        platform.gl.Clear();
        {
            QuietArmedAllocator heap(platform, n);
            ok = scene.Init();
            // Proves that request n was really reached; otherwise the round would test nothing.
            ASSERT_TRUE(heap.Failed()) << n;
            // Init may do without some allocations, but success then requires a complete model
            // with its mesh.
            if (ok) {
                ASSERT_NE(ModelOf(scene), nullptr) << n;
                EXPECT_NE(ModelOf(scene)->mesh, nullptr) << n;
                scene.Release();
            }
            // After a failure Release has not been called, so Init itself must have freed whatever
            // it had made before request n.
            EXPECT_EQ(heap.Live(), 0) << "allocation " << n;
        }
        if (!ok) {
            ++failures;
            EXPECT_EQ(scene.root, nullptr) << n;
            // Only the light set-up and the matrix: nothing is drawn.
            scene.Draw();
            // One translation instead of two, and no spin node push; the light and the matrix are
            // still put back.
            std::vector<std::string> expected = {"glLightxv",      "glLightxv",    "glEnable",  "glPushMatrix",
                                                 "glLoadIdentity", "glTranslatex", "glDisable", "glPopMatrix"};
            EXPECT_EQ(platform.gl.Names(), expected) << "a failed Init sets no state; allocation " << n;
        }
    }
    // Every object, the model's tables, both nodes' lists and both cells are indispensable.
    EXPECT_GE(failures, 8);
}

}  // namespace
