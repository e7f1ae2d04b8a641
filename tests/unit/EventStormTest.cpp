#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "AppletEntry.h"
#include "BlockGameScene.h"
#include "BounceScene.h"
#include "CountingAllocator.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "FlagScene.h"
#include "ModelScene.h"
#include "ParticleSystem.h"
#include "PlaylistCycle.h"
#include "PtrList.h"
#include "SpringScene.h"
#include "SpringSystem.h"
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

// --- the real playlist ---

enum class Flight { Rest, Out, In, Arrived };

Flight FlightOf(const DemoApp& app)
{
    if (app.cameraOffset.z == 0) {
        return app.cameraVelocity.z == 0 ? Flight::Rest : Flight::Arrived;
    }
    return app.cameraVelocity.z < 0 ? Flight::Out : Flight::In;
}

// Whether a playlist scene holds what its Init makes, told from its own state. The spring
// scene builds its ropes once and its Init only sets GL state: it has no such state, and
// the storm checks it otherwise (see below).
int InitialisedWithState(const std::vector<Scene*>& scenes)
{
    int initialised = 0;
    for (Scene* scene : scenes) {
        if (auto* flag = dynamic_cast<FlagScene*>(scene)) {
            initialised += flag->textureLoaded && flag->grid != nullptr ? 1 : 0;
        } else if (dynamic_cast<BounceScene*>(scene) != nullptr || dynamic_cast<ModelScene*>(scene) != nullptr) {
            initialised += scene->root != nullptr ? 1 : 0;
        }
    }
    return initialised;
}

// The real scenes and block game under a seeded storm: keys of every code the applet
// knows and of codes it does not, releases, suspends, resumes, the star key in every
// phase of the camera's flight, the uptime running on by 16 ms a frame and jumping
// ahead. Exactly one playlist scene is initialised at any time, the block game stays
// the one made at the start, and at the end nothing is left.
TEST(EventStormTest, TheRealPlaylistHoldsThroughRandomEvents)
{
    FakePlatform platform;
    PlaylistCycle cycle(platform);  // the flag image, logs off, 16 ms per frame
    std::vector<Scene*> scenes;
    scenes.reserve(5);
    ArmedAllocator heap;  // counts only: nothing fails
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    DemoApp& app = *applet->app;
    for (PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next) {
        scenes.push_back(static_cast<Scene*>(cell->object));
    }
    ASSERT_EQ(scenes.size(), 5u);
    auto* spring = dynamic_cast<SpringScene*>(scenes[4]);
    ASSERT_NE(spring, nullptr);
    BlockGameScene* blockGame = app.blockGame;
    ASSERT_NE(blockGame, nullptr);

    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> kind(0, 999);
    std::uniform_int_distribution<size_t> known(0, sizeof kKeyCodes / sizeof kKeyCodes[0] - 1);
    std::uniform_int_distribution<uint32_t> anyCode(0, 0xFFFF);
    std::uniform_int_distribution<uint32_t> elapse(0, 400);
    int starsInPhase[4] = {0, 0, 0, 0};
    int switches = 0;
    uint32_t switchTime = app.switchTime;
    for (int event = 0; event < 20000; ++event) {
        const Scene* before = app.currentScene;
        const Vector3 headBefore = spring->chains != nullptr
                                       ? static_cast<SpringSystem*>(spring->chains->First()->object)->GetParticle(0)->position
                                       : Vector3();
        int k = kind(random);
        if (k < 640) {
            platform.FireTimer();
        } else if (k < 700) {
            platform.uptime += elapse(random);
        } else if (k < 800) {
            uint16_t code = static_cast<uint16_t>(k < 760 ? kKeyCodes[known(random)] : anyCode(random));
            if (code == PLATFORM_KEY_STAR) {
                code = PLATFORM_KEY_POUND;  // the star comes at its own, rarer, rate
            }
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, code);
        } else if (k < 860) {
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_RELEASE, static_cast<uint16_t>(anyCode(random)));
        } else if (k < 870) {
            // Held back in a phase that has had more stars than the others, so that the
            // flights run on to their rarer phases (flying in, arrived) now and then.
            int& inPhase = starsInPhase[static_cast<int>(FlightOf(app))];
            if (inPhase <= *std::min_element(starsInPhase, starsInPhase + 4) + 2) {
                ++inPhase;
                platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR);
                platform.SendEvent(applet, PLATFORM_EVENT_KEY_RELEASE, PLATFORM_KEY_STAR);
            }
        } else if (k < 930) {
            platform.SendEvent(applet, PLATFORM_EVENT_APP_SUSPEND);
        } else {
            platform.SendEvent(applet, PLATFORM_EVENT_APP_RESUME);
        }

        ASSERT_EQ(applet->app, &app);
        ASSERT_EQ(app.blockGame, blockGame) << "after event " << event;
        // Released, the block game would have dropped its boxes.
        ASSERT_NE(blockGame->cellBox, nullptr) << "after event " << event;
        ASSERT_NE(app.currentScene, nullptr);
        const bool springCurrent = app.currentScene == spring;
        ASSERT_EQ(InitialisedWithState(scenes), springCurrent ? 0 : 1) << "after event " << event;
        if (!springCurrent) {
            ASSERT_NE(InitialisedWithState({app.currentScene}), 0) << "after event " << event;
        }
        // The ropes move only while the spring scene is drawn, that is while it is current.
        if (before != spring && app.currentScene != spring && spring->chains != nullptr) {
            const Vector3 head =
                static_cast<SpringSystem*>(spring->chains->First()->object)->GetParticle(0)->position;
            ASSERT_EQ(head, headBefore) << "after event " << event;
        }
        ASSERT_LE(platform.armed.size(), 1u);
        ASSERT_GE(app.cameraOffset.z, -0xA290000);
        ASSERT_LE(app.cameraOffset.z, 0);
        if (app.switchTime != switchTime) {
            switchTime = app.switchTime;
            ++switches;
        }
    }
    const int fewestStars = *std::min_element(starsInPhase, starsInPhase + 4);
    const int stars = starsInPhase[0] + starsInPhase[1] + starsInPhase[2] + starsInPhase[3];

    platform.ReleaseApplet(applet);
    EXPECT_EQ(heap.Live(), 0);
    EXPECT_EQ(platform.gl.references, 0);
    EXPECT_EQ(platform.egl.references, 0);
    EXPECT_EQ(platform.liveObjects, 0);
    EXPECT_TRUE(platform.liveBlocks.empty());
    EXPECT_TRUE(platform.armed.empty());
    // Checked once the allocator's count is read: a failure message is an allocation.
    EXPECT_GE(fewestStars, 2) << "at rest, flying out, flying in, arrived: " << starsInPhase[0] << ", "
                              << starsInPhase[1] << ", " << starsInPhase[2] << ", " << starsInPhase[3];
    EXPECT_GT(switches, stars + 20) << "the timed switches were reached as well";
}

}  // namespace
