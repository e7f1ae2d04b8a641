// What a frame costs the applet itself, scene by scene, with every GL call going to a
// table entry that only counts it: nanoseconds and GL calls per frame.
//   BM_SceneDraw: the scene's Draw alone, the scene initialised as the playlist does.
//   BM_AppletFrame: whole frames of the running application with that scene current:
//   clear, the scene, the block game in front (playing by itself), the swap; nine frames
//   per timer callback as DemoApp::RunFrames draws them, reported per frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppletEntry.h"
#include "BounceScene.h"
#include "CountingGl.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "FlagScene.h"
#include "GraphicsBinding.h"
#include "ModelScene.h"
#include "PlatformContract.h"
#include "SpringScene.h"

namespace {

// The playlist's scenes in its order, as the key that reaches each from the first.
enum PlaylistScene { kFlag, kCubes, kModel, kSpheres, kSprings };
const char* const kSceneNames[] = {"flag", "cubes", "model", "spheres", "springs"};

std::vector<uint8_t> FlagImage()
{
    std::ifstream in(std::string(DEMO3D_ASSET_DIR) + "/american_flag.tga", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<Scene> MakeScene(int scene, FakePlatform& platform)
{
    switch (scene) {
    case kFlag:
        return std::make_unique<FlagScene>(platform.Shell());
    case kCubes:
        return std::make_unique<BounceScene>(false);
    case kModel:
        return std::make_unique<ModelScene>();
    case kSpheres:
        return std::make_unique<BounceScene>(true);
    default:
        return std::make_unique<SpringScene>();
    }
}

void BM_SceneDraw(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    state.SetLabel(kSceneNames[which]);
    FakePlatform platform;
    platform.files["american_flag.tga"] = FlagImage();
    std::unique_ptr<Scene> scene = MakeScene(which, platform);
    SetGlInterface(&counting_gl::interface);
    if (!scene->Init()) {
        state.SkipWithError("the scene did not initialise");
        return;
    }
    uint64_t before = counting_gl::calls;
    for (auto _ : state) {
        scene->Draw();
        benchmark::ClobberMemory();
    }
    counting_gl::ReportCallsPerIteration(state, before);
    scene->Release();
}

void BM_AppletFrame(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    state.SetLabel(kSceneNames[which]);
    FakePlatform platform;
    platform.files["american_flag.tga"] = FlagImage();
    AppletRecord* applet = platform.CreateApplet();
    if (applet == nullptr || !platform.SendEvent(applet, PLATFORM_EVENT_APP_START) || applet->app == nullptr) {
        state.SkipWithError("the applet did not start");
        return;
    }
    DemoApp* app = applet->app;
    for (int step = 0; step < which; ++step) {
        app->HandleKey(PLATFORM_KEY_STAR);
    }
    platform.gl.recording = false;
    platform.egl.recording = false;
    platform.recordOpenedNames = false;
    SetGlInterface(&counting_gl::interface);
    // The uptime stands still, so no camera flight starts and the scene stays current.
    uint64_t before = counting_gl::calls;
    for (auto _ : state) {
        DemoApp::RunFrames(app);
        benchmark::ClobberMemory();
    }
    state.counters["time_per_frame"] = benchmark::Counter(DemoApp::kFramesPerBatch, benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
    state.counters["gl_calls_per_frame"] = benchmark::Counter(
        static_cast<double>(counting_gl::calls - before) / DemoApp::kFramesPerBatch, benchmark::Counter::kAvgIterations);
    SetGlInterface(platform.gl.Interface());
    platform.ReleaseApplet(applet);
}

BENCHMARK(BM_SceneDraw)->ArgName("scene")->DenseRange(kFlag, kSprings);
BENCHMARK(BM_AppletFrame)->ArgName("scene")->DenseRange(kFlag, kSprings);

}  // namespace

BENCHMARK_MAIN();
