/*
 * Drives the application from outside, by sending applet events and firing the fake timer by hand,
 * then checks the GL and EGL logs, the armed timers and the camera fields. The start event creates
 * the application, sets up EGL, draws a batch of nine frames and arms the timer; firing it draws
 * another batch and arms it again. Time is the uptime field that the tests set, so flights and
 * scene changes can be placed exactly. Later tests make start-up fail at chosen steps and cover
 * the scene base class, its random numbers and the pointer list.
 */
#include <gtest/gtest.h>

#include <climits>

#include "AppletEntry.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "TestScenes.h"

namespace {

// Besides the shared set-up, each test here is a leak check: after the applet is released, no
// interface reference, object or memory block may be left. The null test in TearDown is needed
// because googletest still runs it when the assertion in SetUp has failed.
class DemoAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applet = platform.CreateApplet();
        ASSERT_NE(applet, nullptr);
    }

    void TearDown() override
    {
        if (applet != nullptr) {
            platform.ReleaseApplet(applet);
        }
        EXPECT_EQ(platform.gl.references, 0);
        EXPECT_EQ(platform.egl.references, 0);
        EXPECT_EQ(platform.liveObjects, 0);
        EXPECT_TRUE(platform.liveBlocks.empty());
    }

    // The first batch is drawn inside the start event, so both logs already hold set-up calls and
    // nine frames when this returns. Tests that count later calls clear the log first.
    DemoApp& Start()
    {
        EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
        return *applet->app;
    }

    // Three counting scenes in place of the real playlist; the first is current.
    DemoApp& StartWithScenes()
    {
        DemoApp& app = Start();
        // The fixture keeps these pointers to read the counters and never deletes the scenes
        // itself. They are installed after the first batch, so their draw counts leave out the
        // nine start-up frames.
        scenes = {new CountingScene, new CountingScene, new CountingScene};
        InstallPlaylist(app, {scenes[0], scenes[1], scenes[2]});
        return app;
    }

    FakePlatform platform;
    AppletRecord* applet = nullptr;
    std::vector<CountingScene*> scenes;
};

// The timer is armed with no delay, so batches follow one another as fast as the platform allows.
// The period of 10000 ms holds for the first wait; it becomes 20000 once a flight begins.
TEST_F(DemoAppTest, StartDrawsOneBatchAndArmsTheTimer)
{
    Start();
    EXPECT_EQ(platform.egl.Count("eglSwapBuffers"), 9u);
    EXPECT_EQ(platform.gl.CountWith("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), 9u);
    ASSERT_EQ(platform.armed.size(), 1u);
    EXPECT_EQ(platform.lastDelay, 0);
    EXPECT_EQ(applet->app->scenePeriod, 10000);
}

TEST_F(DemoAppTest, StartUpSetsUpEglOnTheDeviceBitmapAndTheProjection)
{
    Start();
    std::vector<std::string> egl = platform.egl.Names();
    std::vector<std::string> expected = {"eglGetDisplay",          "eglGetError",    "eglInitialize",
                                         "eglGetError",            "eglGetConfigs",  "eglCreateWindowSurface",
                                         "eglGetError",            "eglCreateContext", "eglGetError",
                                         "eglMakeCurrent",         "eglGetError"};
    // The log goes on with the swaps of the first batch, so just its beginning is compared. The
    // size must be asserted first, or begin() + 11 could run past the end of a shorter log.
    ASSERT_GE(egl.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(egl.begin(), egl.begin() + expected.size()), expected);
    EXPECT_EQ(platform.egl.calls[0].args[0], reinterpret_cast<intptr_t>(applet->display));
    auto surface = platform.egl.Named("eglCreateWindowSurface")[0];
    EXPECT_EQ(surface.args[1], RecordingEgl::kConfig);

    auto frustum = platform.gl.Named("glFrustumx");
    ASSERT_EQ(frustum.size(), 1u);
    // In 16.16 fixed point: 5.0 to each side, near plane at 10.0 and far plane at 2500.0 (0x9C4).
    // The clear colour below is about 0.1 per channel, 0x1999 / 0x10000, with full alpha.
    EXPECT_EQ(frustum[0].args, (std::vector<intptr_t>{-0x50000, 0x50000, -0x50000, 0x50000, 0xA0000, 0x9C40000}));
    auto viewport = platform.gl.Named("glViewport");
    ASSERT_EQ(viewport.size(), 1u);
    EXPECT_EQ(viewport[0].args, (std::vector<intptr_t>{0, 0, 240, 320}));
    auto clear = platform.gl.Named("glClearColorx");
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear[0].args, (std::vector<intptr_t>{0x1999, 0x1999, 0x1999, 0x10000}));
}

TEST_F(DemoAppTest, EveryTimerCallbackDrawsNineFramesAndRearms)
{
    DemoApp& app = StartWithScenes();
    platform.egl.Clear();
    for (int batch = 0; batch < 4; ++batch) {
        ASSERT_TRUE(platform.FireTimer());
    }
    EXPECT_EQ(platform.egl.Count("eglSwapBuffers"), 36u);
    EXPECT_EQ(scenes[0]->draws, 36);
    EXPECT_EQ(platform.armed.size(), 1u);
    EXPECT_EQ(app.currentScene, scenes[0]);
}

TEST_F(DemoAppTest, EventTable)
{
    // Before the start event there is no application: everything but the plain key
    // event is reported as handled.
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_SUSPEND));
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_RESUME));
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR));
    Start();
    // The plain key event is the one refused, while the press and release events count as handled
    // even for unknown keys.
    EXPECT_FALSE(platform.SendEvent(applet, PLATFORM_EVENT_KEY, PLATFORM_KEY_STAR));
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_STOP));
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_RELEASE, PLATFORM_KEY_STAR));
    EXPECT_TRUE(platform.SendEvent(applet, 0x1234));
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, 0x1111));
    // The stop event does not destroy the application, so the events sent after it still reach a
    // live object.
    EXPECT_NE(applet->app, nullptr);
}

// The out pointer starts as a non-null junk value, which proves that a failing call overwrites it
// with null. Both ways to fail return 1: an unknown class, and the right class with no memory.
TEST(AppletEntryTest, OnlyTheDemoClassIsCreated)
{
    FakePlatform platform;
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CreateApplet(0x01010101, platform.Shell(), nullptr, &out), 1);
    EXPECT_EQ(out, nullptr);
    platform.failAllAllocations = true;
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CreateApplet(PLATFORM_CLASS_DEMO3D_APPLET, platform.Shell(), nullptr, &out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(platform.liveObjects, 0);
}

// A batch draws its frames first and checks the time afterwards. At 10001 the frames still find
// the camera at rest, and the check then takes the first step of -3.0.
TEST_F(DemoAppTest, FirstFlightFallsDueTenSecondsAfterStart)
{
    DemoApp& app = StartWithScenes();
    uint32_t started = platform.uptime;
    platform.uptime = started + 10000;  // not yet: the comparison is strict
    platform.FireTimer();
    EXPECT_EQ(app.cameraOffset.z, 0);
    platform.uptime = started + 10001;
    platform.FireTimer();
    EXPECT_EQ(app.cameraOffset.z, -0x30000);
    EXPECT_EQ(app.cameraVelocity.z, -0x30000);
    EXPECT_EQ(app.scenePeriod, 20000);
    // Every frame of the next batch steps, and the due check adds one more.
    platform.FireTimer();
    // The last frame saw ten steps: the one that began the flight and nine taken before drawing.
    // The check after the batch made it eleven. It steps again because the due time stays in the
    // past until the scene is switched.
    EXPECT_EQ(app.cameraOffset.z, -0x30000 * 11);
    EXPECT_EQ(scenes[0]->offsetsSeen.back().z, -0x30000 * 10);
}

// StepCamera() does not look at the clock; its callers decide when a step is due. That is why the
// loops here can run a whole flight without moving the time.
TEST_F(DemoAppTest, FlightOutSwitchesOnTheStepAfter867AndFliesBackIn)
{
    DemoApp& app = StartWithScenes();
    for (int step = 0; step < 867; ++step) {
        app.StepCamera();
    }
    // 867 steps of 3.0 make 2601.0, farther than the far plane at 2500.0. The limit is tested at
    // the start of a step, so this position is still reached with the old scene.
    EXPECT_EQ(app.cameraOffset.z, -0xA290000);  // -2601.0
    EXPECT_EQ(app.currentScene, scenes[0]);
    platform.uptime = 50000;
    // Step 868 switches the scene, reverses the velocity and moves inward at once, to -2598.0. The
    // next flight is set for 50000 + 20000 = 70000. From here 2598 / 3 = 866 steps lead back to 0.
    app.StepCamera();
    EXPECT_EQ(app.currentScene, scenes[1]);
    EXPECT_EQ(scenes[0]->releases, 1);
    EXPECT_EQ(scenes[1]->inits, 1);
    EXPECT_EQ(app.cameraOffset.z, -0xA260000);  // -2598.0
    EXPECT_EQ(app.cameraVelocity.z, 0x30000);
    EXPECT_EQ(app.switchTime, 70000u);
    for (int step = 0; step < 866; ++step) {
        app.StepCamera();
    }
    EXPECT_EQ(app.cameraOffset.z, 0);
    EXPECT_EQ(app.cameraVelocity.z, 0x30000);
    // The next due check only brings the camera to rest; the one after starts the next flight.
    app.StepCamera();
    EXPECT_EQ(app.cameraOffset, Vector3());
    EXPECT_EQ(app.cameraVelocity, Vector3());
    EXPECT_EQ(app.switchTime, 70000u);
    app.StepCamera();
    EXPECT_EQ(app.cameraOffset.z, -0x30000);
}

// The first frame brings the camera to 0 and the other eight leave it there, although the velocity
// is still set. If they kept stepping, the second would put it at rest and the third would begin a
// new flight before its time.
TEST_F(DemoAppTest, ArrivedCameraStopsSteppingPerFrame)
{
    DemoApp& app = StartWithScenes();
    app.cameraOffset = Vector3(0, 0, -0x30000);
    app.cameraVelocity = Vector3(0, 0, 0x30000);
    // The time check is strict, so being equal to switchTime is not yet due.
    platform.uptime = app.switchTime;  // not due
    platform.FireTimer();
    EXPECT_EQ(app.cameraOffset.z, 0);
    EXPECT_EQ(app.cameraVelocity.z, 0x30000);
    // Frames after arrival see the scene at rest.
    EXPECT_EQ(scenes[0]->offsetsSeen.back().z, 0);
}

// After 100 steps the camera is 300.0 away and still outward bound. The key skips the rest of the
// flight: the new scene appears at the origin, and the wait starts afresh at 30000 + 20000.
TEST_F(DemoAppTest, StarKeyDuringAFlightSwitchesAtOnceAndRestsTheCamera)
{
    DemoApp& app = StartWithScenes();
    for (int step = 0; step < 100; ++step) {
        app.StepCamera();
    }
    platform.uptime = 30000;
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR));
    EXPECT_EQ(app.currentScene, scenes[1]);
    EXPECT_EQ(app.cameraOffset, Vector3());
    EXPECT_EQ(app.cameraVelocity, Vector3());
    EXPECT_EQ(app.switchTime, 50000u);
    // The scenes saw the key before the switch.
    EXPECT_EQ(scenes[0]->keys, std::vector<uint32_t>{PLATFORM_KEY_STAR});
}

// Three presses go 0, 1, 2 and back to 0. Scene 0 is thus initialised twice, once when installed
// and once on the wrap, so Init() must work again after a release.
TEST_F(DemoAppTest, StarKeyOnTheLastSceneWrapsToTheFirst)
{
    DemoApp& app = StartWithScenes();
    for (int press = 0; press < 3; ++press) {
        app.HandleKey(PLATFORM_KEY_STAR);
    }
    EXPECT_EQ(app.currentScene, scenes[0]);
    EXPECT_EQ(scenes[0]->inits, 2);
    EXPECT_EQ(scenes[2]->releases, 1);
    // Exactly one playlist scene is initialised at a time.
    int initialised = 0;
    for (CountingScene* scene : scenes) {
        initialised += scene->initialised ? 1 : 0;
    }
    EXPECT_EQ(initialised, 1);
}

TEST_F(DemoAppTest, KeysGoToTheCurrentSceneAndAreHandled)
{
    DemoApp& app = StartWithScenes();
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_LEFT));
    EXPECT_EQ(scenes[0]->keys, std::vector<uint32_t>{PLATFORM_KEY_LEFT});
    EXPECT_EQ(app.currentScene, scenes[0]);
}

TEST_F(DemoAppTest, SuspendCancelsTheTimerAndResumeDrawsAtOnce)
{
    DemoApp& app = StartWithScenes();
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_SUSPEND));
    EXPECT_TRUE(platform.armed.empty());
    // A null cancelFunction goes with no timer being armed. A second Suspend() must cope with that
    // and still report success.
    EXPECT_EQ(app.frameCallback.cancelFunction, nullptr);
    EXPECT_TRUE(app.Suspend());  // nothing armed: nothing happens
    int drawsBefore = scenes[0]->draws;
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_RESUME));
    // Resuming draws its batch within the event, before any timer fires, and leaves one timer
    // armed, not two.
    EXPECT_EQ(scenes[0]->draws, drawsBefore + 9);
    EXPECT_EQ(platform.armed.size(), 1u);
}

// The context is released from the thread before it is destroyed, because EGL puts off destroying
// a context that is still current. The display is terminated last, since the other calls need it.
// TearDown then releases the applet, so an application already shut down must stand that too.
TEST_F(DemoAppTest, ShutdownTearsDownInOrderAndMayRunTwice)
{
    DemoApp& app = StartWithScenes();
    platform.egl.Clear();
    app.Shutdown();
    EXPECT_TRUE(platform.armed.empty());
    std::vector<std::string> expected = {"eglMakeCurrent", "eglDestroyContext", "eglDestroySurface", "eglTerminate"};
    EXPECT_EQ(platform.egl.Names(), expected);
    // All arguments zero: no display, no surfaces and no context, which unbinds whatever was
    // current.
    EXPECT_EQ(platform.egl.calls[0].args, (std::vector<intptr_t>{0, 0, 0, 0}));
    EXPECT_EQ(platform.egl.calls[1].args, (std::vector<intptr_t>{RecordingEgl::kDisplay, RecordingEgl::kContext}));
    EXPECT_EQ(platform.egl.calls[2].args, (std::vector<intptr_t>{RecordingEgl::kDisplay, RecordingEgl::kSurface}));
    EXPECT_EQ(platform.gl.references, 0);
    EXPECT_EQ(platform.egl.references, 0);
    EXPECT_EQ(app.playlist, nullptr);
    platform.egl.Clear();
    app.Shutdown();
    EXPECT_TRUE(platform.egl.calls.empty());
    EXPECT_EQ(platform.gl.references, 0);
}

// Without scenes currentScene stays null, so drawing a batch and asking for the next scene must
// both cope with that.
TEST_F(DemoAppTest, EmptyPlaylistDrawsOnlyTheFrames)
{
    DemoApp& app = Start();
    InstallPlaylist(app, {});
    EXPECT_EQ(app.currentScene, nullptr);
    EXPECT_FALSE(app.NextScene());
    platform.FireTimer();
    EXPECT_EQ(app.currentScene, nullptr);
}

// One way for start-up to fail. arrange is a plain function pointer, so the lambdas in the table
// cannot capture anything. A false flag demands an empty log for that interface; a true one
// permits calls but does not require them.
struct StartupFailure {
    const char* name;
    void (*arrange)(FakePlatform&);
    bool glCallsAllowed;
    bool eglCallsAllowed;
};

class StartupFailureTest : public ::testing::TestWithParam<StartupFailure> {};

TEST_P(StartupFailureTest, RefusesToStartAndHoldsNothing)
{
    FakePlatform platform;
    AppletRecord* applet = platform.CreateApplet();
    ASSERT_NE(applet, nullptr);
    // The failure is arranged after the applet exists, so creation succeeds and just the start
    // event meets it.
    GetParam().arrange(platform);
    EXPECT_FALSE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
    EXPECT_EQ(applet->app, nullptr);
    if (!GetParam().glCallsAllowed) {
        EXPECT_TRUE(platform.gl.calls.empty());
    }
    if (!GetParam().eglCallsAllowed) {
        EXPECT_TRUE(platform.egl.calls.empty());
    }
    EXPECT_EQ(platform.egl.Count("eglSwapBuffers"), 0u);
    EXPECT_TRUE(platform.armed.empty());
    platform.ReleaseApplet(applet);
    // Nothing went through an interface before it was obtained or after it was released.
    EXPECT_EQ(platform.gl.unheldCalls, 0u);
    EXPECT_EQ(platform.egl.unheldCalls, 0u);
    EXPECT_EQ(platform.gl.references, 0);
    EXPECT_EQ(platform.egl.references, 0);
    EXPECT_EQ(platform.liveObjects, 0);
    EXPECT_TRUE(platform.liveBlocks.empty());
}

// The flags show how far start-up may get. Refusing either graphics interface must leave both logs
// empty, the next three rows still forbid GL calls, and from the native window on both are
// allowed. The EglConfigs row reports no configurations instead of failing the call.
const StartupFailure kStartupFailures[] = {
    {"GlInterface", [](FakePlatform& p) { p.refusedClasses.insert(PLATFORM_CLASS_GL); }, false, false},
    {"EglInterface", [](FakePlatform& p) { p.refusedClasses.insert(PLATFORM_CLASS_EGL); }, false, false},
    {"FileManager", [](FakePlatform& p) { p.refusedClasses.insert(PLATFORM_CLASS_FILE_MANAGER); }, false, true},
    {"DeviceBitmap", [](FakePlatform& p) { p.refuseDeviceBitmap = true; }, false, true},
    {"BitmapInfo", [](FakePlatform& p) { p.refuseBitmapInfo = true; }, false, true},
    {"NativeWindow", [](FakePlatform& p) { p.refuseNativeWindow = true; }, true, true},
    {"EglDisplay", [](FakePlatform& p) { p.egl.failing.insert("eglGetDisplay"); }, true, true},
    {"EglInitialize", [](FakePlatform& p) { p.egl.failing.insert("eglInitialize"); }, true, true},
    {"EglConfigs", [](FakePlatform& p) { p.egl.configCount = 0; }, true, true},
    {"EglWindowSurface", [](FakePlatform& p) { p.egl.failing.insert("eglCreateWindowSurface"); }, true, true},
    {"EglContext", [](FakePlatform& p) { p.egl.failing.insert("eglCreateContext"); }, true, true},
    {"EglMakeCurrent", [](FakePlatform& p) { p.egl.failing.insert("eglMakeCurrent"); }, true, true},
};

// The suffix of a test's name comes from the table, so names there must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryStep, StartupFailureTest, ::testing::ValuesIn(kStartupFailures),
                         [](const ::testing::TestParamInfo<StartupFailure>& info) { return info.param.name; });

TEST(SceneTest, BaseDrawTranslatesOnlyByANonZeroOffset)
{
    FakePlatform platform;
    Scene scene;
    scene.Draw();
    EXPECT_TRUE(platform.gl.calls.empty());
    scene.offset = Vector3(0, 0, -0x30000);
    scene.Draw();
    auto translations = platform.gl.Named("glTranslatex");
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].args, (std::vector<intptr_t>{0, 0, -0x30000}));
    EXPECT_FALSE(scene.HandleKey(PLATFORM_KEY_LEFT));
    EXPECT_TRUE(scene.Init());
}

// For positive n the result is the magnitude of word % (n + 1), shifted to 16.16: -13 % 7 is -6,
// giving 6.0. For n of zero or less there is no remainder and no shift, just the magnitude of the
// word; INT_MIN stays as it is because its positive does not fit. The sign is dropped after the
// shift: for INT_MAX with INT_MAX, the shift leaves -0x10000, which becomes 1.0.
TEST(SceneTest, RandomFoldsTheRemainderOfTheRawWord)
{
    FakePlatform platform;
    Scene scene;
    struct Case {
        int32_t n;
        int32_t word;
        Fixed expected;
    } cases[] = {
        {6, 13, 6 << 16},   {6, -13, 6 << 16},        {6, -7, 0},       {6, 7, 0},
        {10, 10, 10 << 16}, {10, -1, 1 << 16},        {0, -5, 5},       {-3, 123456, 123456},
        {0, INT_MIN, INT_MIN}, {32767, INT_MAX, (INT_MAX % 32768) << 16},
        // The largest n: n + 1 does not fit a signed word.
        {INT_MAX, 5, 5 << 16},  {INT_MAX, -7, 7 << 16},   {INT_MAX, INT_MIN, 0}, {INT_MAX, INT_MAX, 1 << 16},
        {INT_MAX - 1, INT_MAX, 0}, {INT_MAX - 1, INT_MIN, 1 << 16},
    };
    for (const Case& c : cases) {
        // The queued word is the one the next Random() call takes, so there must be one per call.
        platform.randomWords.push_back(c.word);
        EXPECT_EQ(scene.Random(c.n), c.expected) << "n=" << c.n << " word=" << c.word;
    }
}

// No words are queued here, so the platform supplies its own. Random(10) includes both 0 and 10
// and has no fractional part, while the signed fractions stay strictly between -1.0 and 1.0.
TEST(SceneTest, RandomStaysWithinItsRange)
{
    FakePlatform platform;
    Scene scene;
    for (int i = 0; i < 2000; ++i) {
        Fixed value = scene.Random(10);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 10 << 16);
        EXPECT_EQ(value & 0xFFFF, 0);
        Fixed unsignedFraction = scene.RandomSigned(false);
        EXPECT_GE(unsignedFraction, 0);
        EXPECT_LT(unsignedFraction, 0x10000);
        Fixed signedFraction = scene.RandomSigned(true);
        EXPECT_GT(signedFraction, -0x10000);
        EXPECT_LT(signedFraction, 0x10000);
        if (signedFraction < 0) {
            // Negating a number keeps its lowest bit, so a negative result must still be odd.
            EXPECT_EQ(signedFraction & 1, 1);
        }
    }
}

TEST(SceneTest, RandomSignedTakesTheSignFromTheLowestBit)
{
    FakePlatform platform;
    Scene scene;
    // The low 16 bits give the size and the lowest bit the sign: 0x12340003 gives 3, odd, so -3,
    // while 0x12340004 gives +4. For -1 the low half is 0xFFFF, which stays positive when no sign
    // is asked for.
    platform.randomWords = {0x12340003, 0x12340004, -1, -1};
    EXPECT_EQ(scene.RandomSigned(true), -3);
    EXPECT_EQ(scene.RandomSigned(true), 4);
    EXPECT_EQ(scene.RandomSigned(true), -0xFFFF);
    EXPECT_EQ(scene.RandomSigned(false), 0xFFFF);
}

// The objects are local integers declared after the list, so they are gone before its destructor
// runs. That works because the list frees its cells and never touches what they point to.
TEST(PtrListTest, AppendsInOrderAndOwnsOnlyItsCells)
{
    PtrList list;
    EXPECT_EQ(list.First(), nullptr);
    int a = 1, b = 2, c = 3;
    PtrListNode* first = list.Append(&a);
    list.Append(&b);
    PtrListNode* last = list.Append(&c);
    EXPECT_EQ(list.First(), first);
    EXPECT_EQ(first->next->object, &b);
    EXPECT_EQ(last->next, nullptr);
    EXPECT_EQ(last->object, &c);
}

}  // namespace
