// Memory running out anywhere in a playlist cycle: the N-th allocation fails, for every
// N that a cycle makes, on the ordinary heap (new (std::nothrow)) and on the platform
// allocator (the applet record, the flag's pixels and grid). Whatever fails, the applet
// does not crash, goes on playing (or refuses to start, when the application itself or
// its playlist cannot be made), and gives back everything once its record is released.
//
// Every N runs once round the playlist by the star key, which makes the same allocations
// as a timed cycle in a fraction of its frames. A sample of N runs the timed cycle, to
// show that the playlist keeps its times; and for every scene, the failure of its own
// making shows that the scene then draws nothing and is left at its normal time.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BounceScene.h"
#include "CountingAllocator.h"
#include "FlagScene.h"
#include "ModelScene.h"
#include "PlaylistCycle.h"
#include "SpringScene.h"

namespace {

using Outcome = PlaylistCycle::Outcome;

// Taken by every timed full-cycle sample, so that each sample crosses a different part
// of the run: with 359 heap and 329 platform allocations, 16 to 20 samples each.
constexpr long kTimedStride = 19;

struct Totals {
    long heap = 0;      // nothrow allocations of a cycle
    size_t platform = 0;  // platform blocks of a cycle
    Outcome outcome;
};

Totals Count(bool timed)
{
    FakePlatform platform;
    PlaylistCycle cycle(platform);
    ArmedAllocator counting;
    Totals totals;
    totals.outcome = timed ? cycle.Run(UINT64_MAX, PlaylistCycle::kScenes) : cycle.RunByStarKey();
    totals.heap = counting.nothrowRequests;
    totals.platform = platform.allocationCount;
    EXPECT_EQ(counting.Live(), 0);
    EXPECT_TRUE(platform.liveBlocks.empty());
    return totals;
}

// What every run must leave, whatever failed.
void ExpectNothingLeft(const FakePlatform& platform, const ArmedAllocator& heap, const std::string& what)
{
    EXPECT_EQ(heap.Live(), 0) << what;
    EXPECT_TRUE(platform.liveBlocks.empty()) << what << ": " << platform.liveBlocks.size() << " platform blocks";
    EXPECT_EQ(platform.gl.references, 0) << what;
    EXPECT_EQ(platform.egl.references, 0) << what;
    EXPECT_EQ(platform.gl.unheldCalls, 0u) << what << ": GL calls without the GL interface";
    EXPECT_EQ(platform.egl.unheldCalls, 0u) << what << ": EGL calls without the EGL interface";
    EXPECT_EQ(platform.liveObjects, 0) << what;
    EXPECT_TRUE(platform.armed.empty()) << what << ": a timer is still armed";
}

// A timed cycle and a cycle by the star key make the same allocations, so that the short
// one reaches every allocation of the long one.
TEST(ExhaustedMemoryTest, TheStarKeyCycleMakesTheAllocationsOfATimedCycle)
{
    Totals timed = Count(true);
    Totals quick = Count(false);
    EXPECT_EQ(timed.outcome.frames, 9585u) << "the cycle the handset's playlist clock counts";
    EXPECT_EQ(timed.outcome.Switches(), (std::vector<uint64_t>{1410, 3453, 5496, 7539, 9582}));
    EXPECT_EQ(quick.heap, timed.heap);
    EXPECT_EQ(quick.platform, timed.platform);
    EXPECT_EQ(quick.outcome.switches, 5u);
    // Two visits of the flag: each loads the image and builds the 163 blocks of the grid.
    EXPECT_EQ(timed.platform, 1u + 2u * (1u + 163u));
}

// Every N of the ordinary heap, in turn.
TEST(ExhaustedMemoryTest, EveryFailingNewOfACycleIsSurvivedAndLeavesNothing)
{
    const Totals totals = Count(false);
    ASSERT_GT(totals.heap, 300);
    std::vector<long> refused;
    refused.reserve(static_cast<size_t>(totals.heap));
    for (long n = 0; n < totals.heap; ++n) {
        FakePlatform platform;
        PlaylistCycle cycle(platform);
        // Made before the allocator is armed, as everything the checks below hold.
        const std::string what = "new number " + std::to_string(n) + " failing";
        ArmedAllocator heap(n);
        Outcome outcome = cycle.RunByStarKey();
        EXPECT_EQ(heap.failures, 1) << what;
        ASSERT_TRUE(outcome.created) << what;
        if (outcome.started) {
            EXPECT_EQ(outcome.frames, totals.outcome.frames) << what;
            EXPECT_EQ(outcome.Switches(), totals.outcome.Switches()) << what;
        } else {
            refused.push_back(n);
            EXPECT_EQ(outcome.frames, 0u) << what;
        }
        ExpectNothingLeft(platform, heap, what);
    }
    // Only without the application itself (the first allocation) or its playlist does
    // the applet refuse to start; without the block game or a scene it plays the rest.
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0], 0);
}

// Every N of the platform allocator, in turn.
TEST(ExhaustedMemoryTest, EveryFailingPlatformBlockOfACycleIsSurvivedAndLeavesNothing)
{
    const Totals totals = Count(false);
    for (size_t n = 0; n < totals.platform; ++n) {
        FakePlatform platform;
        PlaylistCycle cycle(platform);
        platform.allocationsUntilFailure = static_cast<long>(n);
        const std::string what = "platform block number " + std::to_string(n) + " failing";
        ArmedAllocator heap;
        Outcome outcome = cycle.RunByStarKey();
        EXPECT_EQ(platform.allocationsUntilFailure, -1) << what << ": the failure never came";
        // The first block is the applet record: without it there is no applet.
        EXPECT_EQ(outcome.created, n != 0) << what;
        if (outcome.created) {
            EXPECT_TRUE(outcome.started) << what;
            EXPECT_EQ(outcome.frames, totals.outcome.frames) << what;
        }
        ExpectNothingLeft(platform, heap, what);
    }
}

// A sample of N, each through a whole timed cycle: the playlist keeps its times.
TEST(ExhaustedMemoryTest, ASampleOfFailingNewsInTimedCyclesKeepsThePlaylistOnTime)
{
    const Totals totals = Count(true);
    for (long n = 0; n < totals.heap; n += kTimedStride) {
        FakePlatform platform;
        PlaylistCycle cycle(platform);
        const std::string what = "new number " + std::to_string(n) + " failing in a timed cycle";
        ArmedAllocator heap(n);
        Outcome outcome = cycle.Run(totals.outcome.frames);
        EXPECT_EQ(heap.failures, 1) << what;
        if (outcome.started) {
            EXPECT_EQ(outcome.frames, totals.outcome.frames) << what;
            EXPECT_EQ(outcome.Switches(), totals.outcome.Switches()) << what;
        }
        ExpectNothingLeft(platform, heap, what);
    }
}

TEST(ExhaustedMemoryTest, ASampleOfFailingPlatformBlocksInTimedCyclesKeepsThePlaylistOnTime)
{
    const Totals totals = Count(true);
    for (size_t n = 0; n < totals.platform; n += kTimedStride) {
        FakePlatform platform;
        PlaylistCycle cycle(platform);
        platform.allocationsUntilFailure = static_cast<long>(n);
        const std::string what = "platform block number " + std::to_string(n) + " failing in a timed cycle";
        ArmedAllocator heap;
        Outcome outcome = cycle.Run(totals.outcome.frames);
        if (outcome.started) {
            EXPECT_EQ(outcome.frames, totals.outcome.frames) << what;
            EXPECT_EQ(outcome.Switches(), totals.outcome.Switches()) << what;
        }
        ExpectNothingLeft(platform, heap, what);
    }
}

// --- a scene that cannot make itself ---

// The calls of each frame (from one glClear to the next) that come before the block
// game's Draw, which opens by switching lighting on and giving light 1 its colour.
std::vector<std::vector<GraphicsCall>> SceneCallsPerFrame(const std::vector<GraphicsCall>& calls)
{
    std::vector<std::vector<GraphicsCall>> frames;
    for (const GraphicsCall& call : calls) {
        if (call.name == "glClear") {
            frames.emplace_back();
        } else if (!frames.empty()) {
            frames.back().push_back(call);
        }
    }
    for (std::vector<GraphicsCall>& frame : frames) {
        size_t opening = frame.size();
        for (size_t i = 0; i + 1 < frame.size(); ++i) {
            if (frame[i].name == "glEnable" && frame[i].args[0] == GL_LIGHTING && frame[i + 1].name == "glLightxv" &&
                frame[i + 1].args[0] == GL_LIGHT1 && frame[i + 1].args[1] == GL_DIFFUSE) {
                opening = i;
            }
        }
        frame.resize(opening);
    }
    return frames;
}

size_t DrawCalls(const std::vector<GraphicsCall>& calls)
{
    size_t draws = 0;
    for (const GraphicsCall& call : calls) {
        draws += call.name == "glDrawElements" || call.name == "glDrawArrays" ? 1 : 0;
    }
    return draws;
}

Scene* SceneAt(const DemoApp& app, int index)
{
    const PtrListNode* cell = app.playlist->First();
    for (int i = 0; i < index && cell != nullptr; ++i) {
        cell = cell->next;
    }
    return cell != nullptr ? static_cast<Scene*>(cell->object) : nullptr;
}

// Whether the scene holds what it draws, told from its own state.
bool Built(const Scene& scene)
{
    if (auto* flag = dynamic_cast<const FlagScene*>(&scene)) {
        return flag->grid != nullptr && flag->textureLoaded;
    }
    if (auto* spring = dynamic_cast<const SpringScene*>(&scene)) {
        return spring->chains != nullptr && spring->headBox != nullptr;
    }
    return scene.root != nullptr;  // the rooms and the model
}

enum class Failing { PlatformBlock, New, NewAtStart };

struct SceneFailure {
    const char* name;
    int scene;     // its place in the playlist
    int switchIn;  // the switches before its visit: 0 for the first visit of the flag
    Failing failing;
    // Which allocation fails, counted from the first one made in the frame that switches
    // the scene in; for the spring scene, which makes its ropes once, at the start, from
    // the first allocation of its construction.
    long offset;
};

class SceneFailureTest : public ::testing::TestWithParam<SceneFailure> {};

// From an unfailed run of six switches: the frames of the switches, and the counts of
// allocations made before the frame of each switch (entry 0: before the start).
struct Marks {
    std::vector<uint64_t> switchFrames;
    std::vector<long> heapAtSwitch;
    std::vector<size_t> platformAtSwitch;
    long springConstruction = 0;
};

Marks MarkSwitches()
{
    Marks marks;
    FakePlatform platform;
    ArmedAllocator counting;
    long heapBeforeFrame = 0;
    size_t platformBeforeFrame = 0;
    uint64_t frames = 0;
    uint32_t switchTime = 0;
    AppletRecord* applet = nullptr;
    platform.files["american_flag.tga"] = PlaylistCycle::FlagFile();
    platform.gl.recording = false;
    platform.egl.recording = false;
    platform.recordOpenedNames = false;
    platform.egl.onSwap = [&] {
        ++frames;
        platform.uptime += PlaylistCycle::kFrameMs;
        DemoApp* app = applet != nullptr ? applet->app : nullptr;
        if (app != nullptr && app->switchTime != switchTime) {
            switchTime = app->switchTime;
            marks.switchFrames.push_back(frames - 1);
            marks.heapAtSwitch.push_back(heapBeforeFrame);
            marks.platformAtSwitch.push_back(platformBeforeFrame);
        }
        heapBeforeFrame = counting.nothrowRequests;
        platformBeforeFrame = platform.allocationCount;
    };
    marks.heapAtSwitch.push_back(counting.nothrowRequests);
    marks.platformAtSwitch.push_back(platform.allocationCount);
    applet = platform.CreateApplet();
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    const long heapAfterStart = counting.nothrowRequests;
    switchTime = applet->app->switchTime;
    while (marks.switchFrames.size() < 6 && platform.FireTimer()) {
    }
    platform.ReleaseApplet(applet);
    platform.egl.onSwap = nullptr;
    // The spring scene is made last; only its list cell and the flag's start follow it,
    // and the flag allocates from the platform alone.
    ArmedAllocator alone;
    { SpringScene spring; }
    marks.springConstruction = heapAfterStart - 1 - alone.nothrowRequests;
    return marks;
}

TEST_P(SceneFailureTest, TheSceneDrawsNothingAndIsLeftAtItsTime)
{
    const SceneFailure& failure = GetParam();
    static const Marks marks = MarkSwitches();
    ASSERT_EQ(marks.switchFrames.size(), 6u);
    const size_t switchIn = static_cast<size_t>(failure.switchIn);

    FakePlatform platform;
    PlaylistCycle cycle(platform);
    long failAt = -1;
    switch (failure.failing) {
    case Failing::PlatformBlock:
        platform.allocationsUntilFailure = static_cast<long>(marks.platformAtSwitch[switchIn]) + failure.offset;
        break;
    case Failing::New:
        failAt = marks.heapAtSwitch[switchIn] + failure.offset;
        break;
    case Failing::NewAtStart:
        failAt = marks.springConstruction + failure.offset;
        break;
    }
    const std::string what = failure.name;  // made before the allocator is armed
    ArmedAllocator heap(failAt);

    // Played until the switch that ends the visit; a batch well inside it is recorded.
    const uint64_t recordedFrom = (switchIn == 0 ? 0 : marks.switchFrames[switchIn - 1]) + 90;
    bool recorded = false;
    bool seenUnbuilt = false;
    // Counts only: the allocator is still counting when the run is checked.
    std::array<size_t, 16> drawsPerFrame{};
    size_t framesRecorded = 0;
    Outcome outcome =
        cycle.Run(UINT64_MAX, failure.switchIn + 1, [&](DemoApp& app, const Outcome& now) {
            if (now.switches != switchIn) {
                return;
            }
            Scene* scene = SceneAt(app, failure.scene);
            ASSERT_NE(scene, nullptr);
            ASSERT_EQ(app.currentScene, scene);
            seenUnbuilt = seenUnbuilt || !Built(*scene);
            if (!recorded && now.frames >= recordedFrom) {
                if (!platform.gl.recording) {
                    platform.gl.recording = true;
                } else {
                    platform.gl.recording = false;
                    for (const auto& frame : SceneCallsPerFrame(platform.gl.calls)) {
                        if (framesRecorded < drawsPerFrame.size()) {
                            drawsPerFrame[framesRecorded] = DrawCalls(frame);
                        }
                        ++framesRecorded;
                    }
                    std::vector<GraphicsCall>().swap(platform.gl.calls);
                    recorded = true;
                }
            }
        });
    if (failure.failing == Failing::PlatformBlock) {
        EXPECT_EQ(platform.allocationsUntilFailure, -1) << "the failure never came";
    } else {
        EXPECT_EQ(heap.failures, 1);
    }
    ASSERT_TRUE(outcome.started);
    EXPECT_TRUE(seenUnbuilt) << "the failure did not hit the scene's own making";
    ASSERT_TRUE(recorded);
    ASSERT_EQ(framesRecorded, 9u);
    for (size_t frame = 0; frame < framesRecorded; ++frame) {
        EXPECT_EQ(drawsPerFrame[frame], 0u) << "frame " << frame;
    }
    EXPECT_EQ(outcome.Switches(),
              std::vector<uint64_t>(marks.switchFrames.begin(), marks.switchFrames.begin() + failure.switchIn + 1));
    ExpectNothingLeft(platform, heap, what);
}

// A scene that can make itself does draw there: the check above can tell.
TEST(ExhaustedMemoryTest, EveryBuiltSceneDrawsBeforeTheBlockGame)
{
    const Totals totals = Count(true);
    FakePlatform platform;
    PlaylistCycle cycle(platform);
    std::vector<size_t> draws(PlaylistCycle::kScenes, 0);
    bool recording = false;
    cycle.Run(totals.outcome.frames, INT_MAX, [&](DemoApp&, const Outcome& now) {
        if (recording) {
            platform.gl.recording = false;
            recording = false;
            size_t scene = now.switches % PlaylistCycle::kScenes;
            for (const auto& frame : SceneCallsPerFrame(platform.gl.calls)) {
                draws[scene] += DrawCalls(frame);
            }
            std::vector<GraphicsCall>().swap(platform.gl.calls);
        } else if (now.frames % 1000 < 9) {
            platform.gl.recording = true;
            recording = true;
        }
    });
    for (size_t scene = 0; scene < draws.size(); ++scene) {
        EXPECT_GT(draws[scene], 0u) << "scene " << scene;
    }
}

const SceneFailure kSceneFailures[] = {
    // The flag at the start (its image; block 0 is the applet record) and on its second
    // visit: its image, its grid's column array, a point of the grid.
    {"FlagImageAtStart", 0, 0, Failing::PlatformBlock, 1},
    {"FlagImage", 0, 5, Failing::PlatformBlock, 0},
    {"FlagGrid", 0, 5, Failing::PlatformBlock, 1},
    {"FlagGridPoint", 0, 5, Failing::PlatformBlock, 100},
    // The cube room: its root node, then its fifth cube (each shape is a node with its
    // list of children, and a cell in the root's list).
    {"CubeRoomNode", 1, 1, Failing::New, 0},
    {"CubeRoomShape", 1, 1, Failing::New, 2 + 3 * 4},
    // The model: its root node, then the spacecraft's mesh tables.
    {"ModelNode", 2, 2, Failing::New, 0},
    {"ModelMesh", 2, 2, Failing::New, 4},
    // The sphere room: its root node, then its third sphere.
    {"SphereRoomNode", 3, 3, Failing::New, 0},
    {"SphereRoomShape", 3, 3, Failing::New, 2 + 3 * 2},
    // The spring scene's list of ropes, and a particle of its second rope.
    {"SpringRopes", 4, 4, Failing::NewAtStart, 0},
    {"SpringSecondRope", 4, 4, Failing::NewAtStart, 100},
};

INSTANTIATE_TEST_SUITE_P(EveryScene, SceneFailureTest, ::testing::ValuesIn(kSceneFailures),
                         [](const ::testing::TestParamInfo<SceneFailure>& info) { return info.param.name; });

}  // namespace
