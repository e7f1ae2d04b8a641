// The handset attributes frames to scenes with its own model of the scene clock; these
// tests hold that model to the application's actual behaviour, frame by frame.
#include <gtest/gtest.h>

#include "AppletEntry.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "PlaylistClock.h"
#include "TestScenes.h"

namespace {

struct ClockCase {
    const char* name;
    uint32_t frameMs;
    std::vector<uint64_t> starFrames;  // star key after the batch that ends at or past these frames
    uint32_t startUptime = 1000;
};

class PlaylistClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(PlaylistClockTest, FollowsTheApplicationFrameByFrame)
{
    const ClockCase& c = GetParam();
    FakePlatform platform;
    platform.uptime = c.startUptime;
    platform.gl.recording = false;
    platform.egl.recording = false;
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    PlaylistClock clock(platform.uptime);
    DemoApp* app = nullptr;
    uint64_t frames = 0;
    uint64_t mismatches = 0;
    platform.egl.onSwap = [&] {
        clock.Frame(platform.uptime);
        if (app != nullptr) {
            mismatches += clock.scene() != CurrentSceneIndex(*app) ? 1 : 0;
            mismatches += clock.flying() != (app->cameraOffset.z != 0) ? 1 : 0;
        }
        ++frames;
        platform.uptime += c.frameMs;
    };
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    app = applet->app;
    std::vector<Scene*> scenes;
    for (int i = 0; i < PlaylistClock::kScenes; ++i) {
        scenes.push_back(new CountingScene);
    }
    // The counting scenes take over from the real ones: the first is switched in now,
    // as at a start event at this uptime.
    InstallPlaylist(*app, scenes);
    clock = PlaylistClock(platform.uptime);

    size_t nextStar = 0;
    int switchesSeen = 0;
    while (clock.switches() < 12) {
        ASSERT_TRUE(platform.FireTimer());
        clock.BatchEnd(platform.uptime);
        if (nextStar < c.starFrames.size() && frames >= c.starFrames[nextStar]) {
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR);
            clock.StarKey(platform.uptime);
            ++nextStar;
        }
        EXPECT_EQ(clock.scene(), CurrentSceneIndex(*app)) << "after frame " << frames;
        switchesSeen = clock.switches();
        ASSERT_LT(frames, 200000u);
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(switchesSeen, 12);
    platform.ReleaseApplet(applet);
}

INSTANTIATE_TEST_SUITE_P(Paces, PlaylistClockTest,
                         ::testing::Values(ClockCase{"Display60Hz", 16, {}}, ClockCase{"Slow", 40, {}},
                                           ClockCase{"StarKeys", 16, {100, 2000, 2009, 5000, 9000}},
                                           ClockCase{"StarBeforeTheFirstFlight", 16, {9}},
                                           // The 32-bit uptime wraps 40 s in, while the second scene rests.
                                           ClockCase{"AcrossTheUptimeWrap", 16, {}, 0xFFFFFFFFu - 40000 + 1},
                                           ClockCase{"StarKeysAcrossTheUptimeWrap", 16, {100, 2000}, 0xFFFFFFFFu - 33000 + 1}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(PlaylistClockCycleTest, OneCycleOnTheDefaultPaceIsWholeBatches)
{
    uint64_t frames = PlaylistClock::CycleFrames(16);
    EXPECT_EQ(frames % PlaylistClock::kFramesPerBatch, 0u);
    EXPECT_EQ(frames, 9585u);
}

}  // namespace
