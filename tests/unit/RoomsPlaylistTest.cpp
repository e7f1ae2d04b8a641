/*
 * Starts a whole applet on the fake platform and checks the scene list that DemoApp builds. The
 * first test walks the cells to find two bounce rooms with the model room between them. The second
 * rebuilds the list again and again under an allocator that refuses one request per round. Both
 * finish by releasing the applet and expecting no live platform blocks.
 */
#include <gtest/gtest.h>

#include "AppletEntry.h"
#include "BlockGameScene.h"
#include "BounceScene.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "ModelScene.h"
#include "PtrList.h"
#include "QuietArmedAllocator.h"

namespace {

// dynamic_cast needs a polymorphic type, so the cell's object is first turned back into a Scene.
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

    // Counting over the whole list catches a room listed again elsewhere, which the walk from the
    // first bounce room would miss.
    int rooms = 0;
    for (const PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next) {
        rooms += dynamic_cast<BounceScene*>(SceneOf(cell)) != nullptr ? 1 : 0;
        rooms += dynamic_cast<ModelScene*>(SceneOf(cell)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(rooms, 3);
    platform.ReleaseApplet(applet);
    EXPECT_TRUE(platform.liveBlocks.empty());
}

// Drops what BuildPlaylist made, as the shutdown does, so that it can run again.
void DropPlaylist(DemoApp& app)
{
    if (app.blockGame != nullptr) {
        Scene* game = static_cast<Scene*>(app.blockGame);
        app.blockGame = nullptr;
        game->Release();
        delete game;
    }
    // The scenes go before the list, whose cells are the way to reach them. The null checks let
    // this run after a build that stopped partway.
    if (app.playlist != nullptr) {
        for (PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next) {
            delete static_cast<Scene*>(cell->object);
        }
        delete app.playlist;
        app.playlist = nullptr;
        app.currentScene = nullptr;
    }
}

// Each ordinary-heap allocation of building the playlist (and starting its first scene)
// fails in turn: no null scene is ever listed, and the shutdown frees everything.
TEST(RoomsPlaylistTest, EveryFailedAllocationWhileBuildingLeavesNoNullSceneAndNoLeak)
{
    FakePlatform platform;
    // The call logs would grow while the allocator counts.
    platform.gl.recording = false;
    // QuietArmedAllocator handles the GL log but not this one, so it stays off for the whole test.
    platform.egl.recording = false;
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    DemoApp& app = *applet->app;
    // The start event has already built a playlist; the armed builds must begin without one.
    DropPlaylist(app);

    long total = 0;
    {
        // A dry run with failAt at -1 counts the requests, which gives the range of n for the loop
        // below.
        QuietArmedAllocator counting(platform);
        ASSERT_TRUE(app.BuildPlaylist());
        total = counting.NothrowRequests();
        DropPlaylist(app);
        EXPECT_EQ(counting.Live(), 0);
    }
    ASSERT_GT(total, 6) << "three scenes and their cells at least";
    for (long n = 0; n < total; ++n) {
        QuietArmedAllocator heap(platform, n);
        app.BuildPlaylist();
        // Up to request n the build repeats the dry run, so a round without a refusal would have
        // tested nothing.
        EXPECT_TRUE(heap.Failed()) << n;
        if (app.playlist != nullptr) {
            for (const PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next) {
                EXPECT_NE(cell->object, nullptr) << n;
            }
        }
        DropPlaylist(app);
        EXPECT_EQ(heap.Live(), 0) << "allocation " << n;
    }
    platform.ReleaseApplet(applet);
    EXPECT_TRUE(platform.liveBlocks.empty());
}

}  // namespace
