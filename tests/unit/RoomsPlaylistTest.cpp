#include <gtest/gtest.h>

#include "AppletEntry.h"
#include "BounceScene.h"
#include "DemoApp.h"
#include "FailingNew.h"
#include "FakePlatform.h"
#include "ModelScene.h"
#include "PtrList.h"

namespace {

Scene* SceneOf(const PtrListNode* cell) { return static_cast<Scene*>(cell->object); }

TEST(RoomsPlaylistTest, CubeRoomModelAndSphereRoomFollowEachOther)
{
    FakePlatform platform;
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    DemoApp& app = *applet->app;
    ASSERT_NE(app.playlist, nullptr);

    const PtrListNode* cubes = app.playlist->First();
    while (cubes != nullptr && dynamic_cast<BounceScene*>(SceneOf(cubes)) == nullptr) {
        cubes = cubes->next;
    }
    ASSERT_NE(cubes, nullptr);
    auto* cubeRoom = dynamic_cast<BounceScene*>(SceneOf(cubes));
    EXPECT_FALSE(cubeRoom->useSpheres);
    ASSERT_NE(cubes->next, nullptr);
    EXPECT_NE(dynamic_cast<ModelScene*>(SceneOf(cubes->next)), nullptr);
    ASSERT_NE(cubes->next->next, nullptr);
    auto* sphereRoom = dynamic_cast<BounceScene*>(SceneOf(cubes->next->next));
    ASSERT_NE(sphereRoom, nullptr);
    EXPECT_TRUE(sphereRoom->useSpheres);

    int rooms = 0;
    for (const PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next) {
        rooms += dynamic_cast<BounceScene*>(SceneOf(cell)) != nullptr ? 1 : 0;
        rooms += dynamic_cast<ModelScene*>(SceneOf(cell)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(rooms, 3);
    platform.ReleaseApplet(applet);
    EXPECT_TRUE(platform.liveBlocks.empty());
}

// Each ordinary-heap allocation of the start-up fails in turn: the start either fails or
// runs with a playlist free of null scenes, and releasing the applet frees everything.
TEST(RoomsPlaylistTest, EveryFailedAllocationAtStartLeavesNoNullSceneAndNoLeak)
{
    long total = 0;
    {
        FakePlatform platform;
        AppletRecord* applet = platform.CreateApplet();
        ASSERT_NE(applet, nullptr);
        FailingNew counting;
        ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
        total = counting.Allocations();
        platform.ReleaseApplet(applet);
        EXPECT_EQ(counting.Live(), 0);
    }
    ASSERT_GT(total, 3);
    for (long n = 0; n < total; ++n) {
        FakePlatform platform;
        AppletRecord* applet = platform.CreateApplet();
        ASSERT_NE(applet, nullptr);
        FailingNew heap(n);
        platform.SendEvent(applet, PLATFORM_EVENT_APP_START);
        EXPECT_TRUE(heap.Failed()) << n;
        if (applet->app != nullptr && applet->app->playlist != nullptr) {
            for (const PtrListNode* cell = applet->app->playlist->First(); cell != nullptr; cell = cell->next) {
                EXPECT_NE(cell->object, nullptr) << n;
            }
            platform.FireTimer();
            applet->app->HandleKey(PLATFORM_KEY_STAR);
            platform.FireTimer();
        }
        platform.ReleaseApplet(applet);
        EXPECT_EQ(heap.Live(), 0) << "allocation " << n;
        EXPECT_FALSE(heap.Overflowed());
        EXPECT_TRUE(platform.liveBlocks.empty()) << n;
    }
}

}  // namespace
