// The handset's model of the scene clock (host/PlaylistClock) against the applet itself:
// fed only with what a handset sees (each frame's uptime, the uptime at the end of each
// timer callback, star keys), it names the scene that drew every frame.
#include <gtest/gtest.h>

#include <vector>

#include "DemoApp.h"
#include "FakePlatform.h"
#include "GraphicsBinding.h"
#include "PlaylistClock.h"
#include "Scene.h"

namespace {

int SceneIndex(const DemoApp& app)
{
    int index = 0;
    for (PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next, ++index) {
        if (cell->object == app.currentScene) {
            return index;
        }
    }
    return -1;
}

// Every swap is a presented frame: check the model, then let the uptime run on.
struct Watch {
    FakePlatform* platform;
    DemoApp* app;
    PlaylistClock* model;
    uint32_t frameMs;
    uint64_t frames;
    uint64_t mismatches;
    std::vector<int> framesPerScene;
};
Watch* watch = nullptr;

EGLBoolean EGLAPIENTRY WatchedSwap(EGLDisplay display, EGLSurface surface)
{
    ++watch->frames;
    watch->model->Frame(watch->platform->uptime);
    int drawn = SceneIndex(*watch->app);
    if (watch->model->scene() != drawn && watch->mismatches++ == 0) {
        ADD_FAILURE() << "frame " << watch->frames << ": the applet drew scene " << drawn << ", the model says "
                      << watch->model->scene();
    }
    ++watch->framesPerScene[static_cast<size_t>(drawn)];
    watch->platform->uptime += watch->frameMs;
    return watch->platform->egl.Interface()->table->eglSwapBuffers(display, surface);
}

struct ClockCase {
    uint32_t frameMs;
    uint64_t batches;
    std::vector<uint64_t> starAtBatch;  // after these batches, the star key
};

class PlaylistClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(PlaylistClockTest, TheModelNamesTheSceneOfEveryFrame)
{
    const ClockCase& param = GetParam();
    FakePlatform platform;
    platform.gl.recording = false;
    platform.egl.recording = false;
    platform.recordOpenedNames = false;
    AppletRecord* applet = platform.CreateApplet();
    PlaylistClock model(platform.uptime);
    ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    DemoApp* app = applet->app;
    ASSERT_NE(app, nullptr);
    // The first batch came with the start event, at one uptime; the flag drew it.
    for (int frame = 0; frame < DemoApp::kFramesPerBatch; ++frame) {
        model.Frame(platform.uptime);
    }
    model.BatchEnd(platform.uptime);
    ASSERT_EQ(model.scene(), 0);

    PlatformEglTable table = *platform.egl.Interface()->table;
    table.eglSwapBuffers = WatchedSwap;
    PlatformEgl watched = {&table};
    Watch seen{&platform, app, &model, param.frameMs, 0, 0, std::vector<int>(PlaylistClock::kScenes, 0)};
    watch = &seen;
    SetEglInterface(&watched);
    for (uint64_t batch = 1; batch <= param.batches; ++batch) {
        ASSERT_TRUE(platform.FireTimer());
        model.BatchEnd(platform.uptime);
        ASSERT_EQ(model.scene(), SceneIndex(*app)) << "after batch " << batch;
        for (uint64_t star : param.starAtBatch) {
            if (star == batch) {
                app->HandleKey(PLATFORM_KEY_STAR);
                model.StarKey(platform.uptime);
            }
        }
    }
    EXPECT_EQ(seen.mismatches, 0u);
    EXPECT_EQ(seen.frames, param.batches * DemoApp::kFramesPerBatch);
    SetEglInterface(platform.egl.Interface());
    watch = nullptr;
    platform.ReleaseApplet(applet);
    // Long enough runs reach every scene.
    if (param.frameMs > 0 && param.batches * DemoApp::kFramesPerBatch >= PlaylistClock::CycleFrames(param.frameMs)) {
        for (int scene = 0; scene < PlaylistClock::kScenes; ++scene) {
            EXPECT_GT(seen.framesPerScene[static_cast<size_t>(scene)], 0) << "scene " << scene;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, PlaylistClockTest,
                         ::testing::Values(ClockCase{16, 2200, {}},            // two whole cycles and more
                                           ClockCase{16, 900, {40, 41, 400}},  // stars at rest and in flight
                                           ClockCase{40, 1200, {700}},         // scenes shorter in frames
                                           ClockCase{0, 300, {10}}));          // the uptime stands still

}  // namespace
