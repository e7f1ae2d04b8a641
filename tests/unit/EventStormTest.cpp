#include <gtest/gtest.h>

#include <random>

#include "AppletEntry.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "TestScenes.h"

namespace {

const uint16_t kKeyCodes[] = {PLATFORM_KEY_1,    PLATFORM_KEY_2,    PLATFORM_KEY_3,    PLATFORM_KEY_4,
                              PLATFORM_KEY_5,    PLATFORM_KEY_6,    PLATFORM_KEY_7,    PLATFORM_KEY_8,
                              PLATFORM_KEY_9,    PLATFORM_KEY_STAR, PLATFORM_KEY_0,    PLATFORM_KEY_POUND,
                              PLATFORM_KEY_UP,   PLATFORM_KEY_DOWN, PLATFORM_KEY_LEFT, PLATFORM_KEY_RIGHT,
                              PLATFORM_KEY_SELECT, 0, 0xFFFF};

// A seeded storm of events against the application with counting scenes: whatever
// arrives in whatever order, exactly one playlist scene is initialised, at most one
// timer is armed, and the camera stays on its flight path.
TEST(EventStormTest, InvariantsHoldThroughRandomEvents)
{
    FakePlatform platform;
    platform.gl.recording = false;
    platform.egl.recording = false;
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    DemoApp& app = *applet->app;
    std::vector<CountingScene*> scenes;
    std::vector<Scene*> playlist;
    for (int i = 0; i < 5; ++i) {
        scenes.push_back(new CountingScene);
        playlist.push_back(scenes.back());
    }
    InstallPlaylist(app, playlist);
    BlockGameScene* blockGame = app.blockGame;

    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<size_t> key(0, sizeof kKeyCodes / sizeof kKeyCodes[0] - 1);
    std::uniform_int_distribution<uint32_t> elapse(0, 400);
    for (int event = 0; event < 100000; ++event) {
        int k = kind(random);
        if (k < 55) {
            platform.FireTimer();
        } else if (k < 75) {
            platform.uptime += elapse(random);
        } else if (k < 85) {
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, kKeyCodes[key(random)]);
        } else if (k < 90) {
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_RELEASE, kKeyCodes[key(random)]);
        } else if (k < 93) {
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR);
        } else if (k < 96) {
            platform.SendEvent(applet, PLATFORM_EVENT_APP_SUSPEND);
        } else {
            platform.SendEvent(applet, PLATFORM_EVENT_APP_RESUME);
        }

        int initialised = 0;
        for (CountingScene* scene : scenes) {
            initialised += scene->initialised ? 1 : 0;
        }
        ASSERT_EQ(initialised, 1) << "after event " << event;
        ASSERT_TRUE(static_cast<CountingScene*>(app.currentScene)->initialised);
        ASSERT_LE(platform.armed.size(), 1u);
        ASSERT_GE(app.cameraOffset.z, -0xA290000);
        ASSERT_LE(app.cameraOffset.z, 0);
        ASSERT_EQ(app.blockGame, blockGame);
    }
    int switches = 0;
    for (CountingScene* scene : scenes) {
        switches += scene->inits;
        EXPECT_EQ(scene->inits - scene->releases, scene->initialised ? 1 : 0);
    }
    EXPECT_GT(switches, 100);  // the storm did reach every phase of the flight and the star key

    platform.ReleaseApplet(applet);
    EXPECT_EQ(platform.gl.references, 0);
    EXPECT_EQ(platform.egl.references, 0);
    EXPECT_EQ(platform.liveObjects, 0);
    EXPECT_TRUE(platform.liveBlocks.empty());
}

}  // namespace
