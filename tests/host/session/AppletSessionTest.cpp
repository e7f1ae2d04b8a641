// The session's lifecycle against a small applet of the test's own: it takes a block and
// arms a timer that presents a frame each time it fires, and leaves what the case asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AppletSession.h"
#include "Shell.h"

namespace {

// Drives an AppletSession through Start, Play, Finish and Status with an applet made of static
// callbacks that find their state through TestApplet::current. The fixture sets that pointer in
// SetUp, and a case chooses its behaviour flags before Start. The start event arms a timer, and
// each firing arms it again, which keeps Play busy until FramesLoop has seen enough frames. The
// session writes its messages to a temporary file, and Said reads them back for comparison.
struct Behaviour {
    bool keepsBlock = false;     // the block stays when the applet is released
    bool keepsTimer = false;     // the timer stays armed
    bool drawsFrames = true;     // each timer presents a frame
    int loadResult = PLATFORM_SUCCESS;
};

// The one applet a test runs; the platform reaches it through plain C tables.
struct TestApplet {
    PlatformModule module{&kModuleTable};
    PlatformApplet applet{&kAppletTable};
    PlatformShell* shell = nullptr;
    const PlatformHelpers* helpers = nullptr;
    PlatformCallback timer{};
    void* block = nullptr;
    AppletSession* session = nullptr;
    Behaviour behaviour;

    // The callbacks ignore the object they are handed and use this pointer instead, so it must be
    // set for as long as the session may call them.
    static TestApplet* current;
    static const PlatformModuleTable kModuleTable;
    static const PlatformAppletTable kAppletTable;

    static uint32_t AddRef(PlatformModule*) { return 1; }
    static uint32_t Release(PlatformModule*) { return 0; }
    static int Query(PlatformModule*, PlatformInterfaceId, void**) { return PLATFORM_NO_CLASS; }
    static int Create(PlatformModule*, PlatformShell*, PlatformClassId, void** out)
    {
        *out = &current->applet;
        return PLATFORM_SUCCESS;
    }
    static uint32_t AppletAddRef(PlatformApplet*) { return 1; }
    static uint32_t AppletRelease(PlatformApplet*)
    {
        // The timer starts zeroed and nothing here sets cancelFunction, so null means there is
        // nothing to cancel.
        if (!current->behaviour.keepsTimer && current->timer.cancelFunction != nullptr) {
            current->timer.cancelFunction(&current->timer);
        }
        if (!current->behaviour.keepsBlock) {
            current->helpers->Free(current->block);
        }
        return 0;
    }
    static int AppletQuery(PlatformApplet*, PlatformInterfaceId, void**) { return PLATFORM_NO_CLASS; }
    static void Fired(void*)
    {
        if (current->behaviour.drawsFrames) {
            current->session->FramePresented();
        }
        // Arming again from inside the callback leaves one timer armed after every firing. The
        // chain has no end of its own, with or without frames.
        current->shell->table->ArmTimer(current->shell, 16, &current->timer);
    }
    static int HandleEvent(PlatformApplet*, uint16_t event, uint16_t, uint32_t)
    {
        if (event == PLATFORM_EVENT_APP_START) {
            current->block = current->helpers->TagAllocation(current->helpers->Allocate(100), "scene", 7);
            current->timer.notifyFunction = &Fired;
            current->shell->table->ArmTimer(current->shell, 16, &current->timer);
        }
        return 1;
    }
    // Stores the shell and helpers that the later callbacks need. For a failing loadResult it
    // hands out a null module along with the code, so no applet is ever created.
    static int Load(PlatformShell* shell, const PlatformHelpers* helpers, PlatformModule** module)
    {
        current->shell = shell;
        current->helpers = helpers;
        *module = current->behaviour.loadResult == PLATFORM_SUCCESS ? &current->module : nullptr;
        return current->behaviour.loadResult;
    }
};

TestApplet* TestApplet::current = nullptr;
const PlatformModuleTable TestApplet::kModuleTable = {&AddRef, &Release, &Query, &Create};
const PlatformAppletTable TestApplet::kAppletTable = {&AppletAddRef, &AppletRelease, &AppletQuery, &HandleEvent};

// Reports no surfaces or contexts, so whatever a case finds left over comes from the applet's
// block or timer.
class NoGraphics : public AppletSession::Host {
public:
    size_t LiveSurfaces() const override { return 0; }
    size_t LiveContexts() const override { return 0; }
    void ShutDownGraphics() override {}
};

// Plays until the frames are shown; nobody is at the window.
class FramesLoop : public AppletSession::Loop {
public:
    FramesLoop(AppletSession& session_, uint64_t frames_) : session(session_), frames(frames_) {}
    // With frames at 5 this is true for 0 to 4 presented frames and false at the fifth.
    bool TurnBegins() override { return session.Presented() < frames; }
    bool TakeInput() override { return true; }
    bool PersonPresent() const override { return false; }
    bool AwaitPerson() override { return false; }

private:
    AppletSession& session;
    uint64_t frames;
};

class AppletSessionTest : public ::testing::Test {
protected:
    AppletSession::Settings Settings()
    {
        AppletSession::Settings settings;
        settings.name = "test";
        settings.out = out;
        settings.fileRoot = ".";
        return settings;
    }

    void SetUp() override
    {
        ASSERT_NE(out, nullptr);
        TestApplet::current = &applet;
        applet.session = &session;
    }
    void TearDown() override
    {
        TestApplet::current = nullptr;
        std::fclose(out);
    }

    std::string Said()
    {
        // The same stream was just written to, so it is flushed and rewound before reading.
        // Starting from the beginning means a call returns everything said so far; a line longer
        // than the buffer arrives in pieces and is joined again.
        std::fflush(out);
        std::rewind(out);
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
            text += buffer;
        }
        return text;
    }

    // Members are built in the order declared, and the initialiser of session uses both out
    // (through Settings) and graphics, so those two must stay above it.
    std::FILE* out = std::tmpfile();
    NoGraphics graphics;
    AppletSession session{Settings(), graphics};
    TestApplet applet;
};

TEST_F(AppletSessionTest, ARunShowsItsFiguresWhilePlayingAndEndsClean)
{
    ASSERT_TRUE(session.Start(&TestApplet::Load)) << Said();
    FramesLoop loop(session, 5);
    EXPECT_TRUE(session.Play(loop));
    EXPECT_EQ(session.Presented(), 5u);

    SessionFigures figures = session.Figures();
    EXPECT_EQ(figures.frame, 5u);
    EXPECT_EQ(figures.blocks, 1u);
    EXPECT_EQ(figures.heapInUse, 100u);
    // The fifth firing armed the timer again after presenting its frame, hence one is still armed.
    EXPECT_EQ(figures.timersArmed, 1u);
    EXPECT_TRUE(figures.timerDue);
    ASSERT_EQ(figures.byTag.size(), 2u);  // the untagged unit, empty again, and "scene"
    EXPECT_EQ(figures.byTag[1].unit, "scene");
    EXPECT_EQ(figures.byTag[1].inUse, 100u);
    EXPECT_EQ(figures.byTag[1].blocks, 1u);
    // Allocate knows no tag, so the 100 bytes count as untagged until TagAllocation moves them to
    // "scene"; the first entry remains with nothing in it.
    EXPECT_EQ(figures.byTag[0].inUse, 0u);

    session.Finish();
    EXPECT_FALSE(session.Left().Any());
    EXPECT_EQ(session.Status(true), 0);
    EXPECT_EQ(session.TheHeap().BytesInUse(), 0u);
    // Freeing the block takes the bytes in use back to 0 but leaves the peak at 100.
    EXPECT_EQ(session.TheHeap().PeakBytes(), 100u);
    EXPECT_EQ(Said(), "");
}

TEST_F(AppletSessionTest, WhatTheAppletLeavesIsNamedAndFailsOnlyAStrictRun)
{
    applet.behaviour.keepsBlock = true;
    applet.behaviour.keepsTimer = true;
    ASSERT_TRUE(session.Start(&TestApplet::Load));
    FramesLoop loop(session, 2);
    session.Play(loop);
    // The applet is released here, so what it left can be counted only afterwards.
    session.Finish();

    EXPECT_EQ(session.Left().blocks, 1u);
    EXPECT_EQ(session.Left().timers, 1u);
    // The same leftovers give 0 or 1 depending on the strict argument alone. Said is read after
    // both calls, since its last expected line speaks of the strict run.
    EXPECT_EQ(session.Status(false), 0);
    EXPECT_EQ(session.Status(true), 1);
    EXPECT_EQ(Said(),
              "test: live platform block: 100 bytes, tag scene line 7\n"
              "test: the applet left 1 timer armed after it was released\n"
              "test: --strict: the run left blocks or objects behind\n");
}

TEST_F(AppletSessionTest, AnAppletThatFiresTimersWithoutFramesIsStopped)
{
    applet.behaviour.drawsFrames = false;
    ASSERT_TRUE(session.Start(&TestApplet::Load));
    FramesLoop loop(session, 1);
    // No frame is presented, so TurnBegins would stay true for ever; the session's own limit on
    // timers without a frame is what ends Play, with false.
    EXPECT_FALSE(session.Play(loop));
    session.Finish();
    // Being stopped fails the run even when it is not strict.
    EXPECT_EQ(session.Status(false), 1);
    EXPECT_EQ(Said(), "test: the applet fired 100000 timers in a row without presenting a frame; stopping\n");
}

TEST_F(AppletSessionTest, AModuleThatDoesNotLoadSaysWhyAndLeavesNothing)
{
    applet.behaviour.loadResult = PLATFORM_FAILURE;
    EXPECT_FALSE(session.Start(&TestApplet::Load));
    // Finish is called after a failed Start too, and must cope with there being no applet to
    // release.
    session.Finish();
    EXPECT_EQ(session.Status(false), 1);
    EXPECT_FALSE(session.Left().Any());
    EXPECT_EQ(Said(), "test: the module did not load: AEEMod_Load returned " + std::to_string(PLATFORM_FAILURE) + "\n");
}

}  // namespace
