// The handset's tracker of the scene clock, fed as the handset feeds it, against the
// application itself: the scene and flight of every frame, and, whenever the camera comes
// to rest, the prediction of how many frames it will stay there.
#include <gtest/gtest.h>

#include "AppletEntry.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "PlaylistTracker.h"
#include "TestScenes.h"

namespace {

struct TrackerCase {
    const char* name;
    uint32_t frameMs;
    uint64_t starFrame;  // star key after the batch that ends at or past this frame; 0: none
};

class PlaylistTrackerTest : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(PlaylistTrackerTest, PredictsHowLongTheCameraStaysAtRest)
{
    const TrackerCase& c = GetParam();
    FakePlatform platform;
    platform.gl.recording = false;
    platform.egl.recording = false;
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    PlaylistTracker tracker;
    DemoApp* app = nullptr;
    uint64_t frames = 0;
    uint64_t mismatches = 0;

    struct Rest {
        uint64_t start;
        uint64_t predicted;  // further frames at rest after the first
        uint64_t frames = 0;
        bool ended = false;
    };
    std::vector<Rest> rests;
    bool wasResting = false;
    int restScene = -1;
    platform.egl.onSwap = [&] {
        tracker.FrameDrawn(platform.uptime);
        ++frames;
        if (app != nullptr) {
            bool flying = app->cameraOffset.z != 0;
            mismatches += tracker.Scene() != CurrentSceneIndex(*app) ? 1 : 0;
            mismatches += tracker.Flying() != flying ? 1 : 0;
            if (!flying && (!wasResting || CurrentSceneIndex(*app) != restScene)) {
                if (!rests.empty()) {
                    rests.back().ended = true;
                }
                rests.push_back(Rest{frames, tracker.FramesUntilFlight(c.frameMs, 1u << 22)});
                restScene = CurrentSceneIndex(*app);
            } else if (!flying) {
                ++rests.back().frames;
            } else if (wasResting) {
                rests.back().ended = true;
            }
            wasResting = !flying;
        }
        platform.uptime += c.frameMs;
    };
    tracker.Start(platform.uptime);
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    tracker.ControlReturned(platform.uptime);
    app = applet->app;
    std::vector<Scene*> scenes;
    for (int i = 0; i < PlaylistClock::kScenes; ++i) {
        scenes.push_back(new CountingScene);
    }
    InstallPlaylist(*app, scenes);
    tracker.Start(platform.uptime);

    bool starSent = false;
    while (tracker.Switches() < 7) {
        ASSERT_TRUE(platform.FireTimer());
        tracker.ControlReturned(platform.uptime);
        if (c.starFrame != 0 && !starSent && frames >= c.starFrame) {
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR);
            tracker.KeyPressed(PLATFORM_KEY_STAR, platform.uptime);
            platform.SendEvent(applet, PLATFORM_EVENT_KEY_RELEASE, PLATFORM_KEY_STAR);
            tracker.KeyPressed(PLATFORM_KEY_UP, platform.uptime);  // no other key moves the clock
            starSent = true;
        }
        ASSERT_LT(frames, 200000u);
    }
    EXPECT_EQ(mismatches, 0u);
    ASSERT_GE(rests.size(), 6u);
    size_t checked = 0;
    for (const Rest& rest : rests) {
        // A rest that a key cut short was predicted as if no key came.
        bool cutByKey = c.starFrame != 0 && rest.start <= c.starFrame + 9 && rest.start + rest.frames + 9 >= c.starFrame;
        if (rest.ended && !cutByKey) {
            EXPECT_EQ(rest.predicted, rest.frames) << "the rest that began at frame " << rest.start;
            ++checked;
        }
    }
    EXPECT_GE(checked, 5u);
    platform.ReleaseApplet(applet);
}

INSTANTIATE_TEST_SUITE_P(Paces, PlaylistTrackerTest,
                         ::testing::Values(TrackerCase{"Display60Hz", 16, 0}, TrackerCase{"Slow", 1000, 0},
                                           TrackerCase{"Odd", 7, 0}, TrackerCase{"StarDuringARest", 16, 200}),
                         [](const ::testing::TestParamInfo<TrackerCase>& info) { return info.param.name; });

}  // namespace
