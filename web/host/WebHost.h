// One run of the applet in the page, as the handset runs it: the applet statically linked
// (its module entry called directly), the handset's heap, helpers, random source, clock,
// timer queue, display and file manager (over the in-memory file system holding the
// asset), EGL over the page's WebGL 2 context, keys from the script and the person,
// suspend while the tab is hidden. Every swap is presented on a display refresh of its
// own unless pace=0; when the run stops the page's title says how it went.
#ifndef DEMO3D_WEB_HOST_H
#define DEMO3D_WEB_HOST_H

#include <cstdint>
#include <string>

#include "Clock.h"
#include "DomKeyboard.h"
#include "FailureInjection.h"
#include "Heap.h"
#include "Helpers.h"
#include "InterfaceObject.h"
#include "KeyScript.h"
#include "PlaylistTracker.h"
#include "RandomSource.h"
#include "WebEgl.h"
#include "WebOptions.h"
#include "WebPage.h"
#include "WindowControl.h"

class Bitmap;
class Shell;

class WebHost {
public:
    // The folder of the in-memory file system that holds the module's files.
    static constexpr const char* kModuleFolder = "/demo3d";
    static constexpr uint32_t kWidth = 240;
    static constexpr uint32_t kHeight = 320;
    // With pace=0 the browser still gets a turn this often, so the page stays alive; and
    // every so many frames, since a browser's clock may stand still while the page runs
    // (headless Chromium's virtual time does).
    static constexpr double kLongestTurnMs = 100;
    static constexpr uint64_t kMostFramesPerTurn = 64;

    explicit WebHost(WebOptions options);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Plays until the frames are done, the person stops it or the page goes away; 0 for
    // a clean run.
    int Run();

private:
    bool Start();
    void PlayFrames();
    void FramePresented();
    // scripted: from the key script (whose suspend the person's pause key then resumes).
    void Deliver(const KeyScript::Step& step, bool scripted);
    // What the page heard; false once the run must stop.
    bool TakePageEvents();
    bool SendEvent(uint16_t event, uint16_t wordParam = 0);
    // Tells the page when the applet goes from running to suspended or back.
    void ShowSuspended();
    void TearDown();
    // Lists what is left in the console; the number of live platform blocks.
    size_t ReportLeftovers();

    WebOptions options;
    FailureInjection failures;
    Clock clock;
    Heap heap;
    RandomSource random;
    Helpers helpers;
    ObjectCensus census;
    WebEgl egl;
    Bitmap* deviceBitmap;
    Shell* shell;
    DomKeyboard keyboard;
    WindowControl control;
    PlatformModule* module = nullptr;
    PlatformApplet* applet = nullptr;
    uint64_t presented = 0;
    bool finished = false;  // the frames asked for are shown
    bool stopAsked = false;
    bool stalled = false;
    bool scriptSuspended = false;  // the script's last suspend or resume was a suspend
    uint64_t suspendedAt = 0;
    std::string endedBecause;  // a run that ended on its own before its frames, why
    std::string startFailure;
    bool shownSuspended = false;
    PlaylistTracker playlist;
    int sceneShown = -1;
    double turnStartedMs = 0;
    uint64_t turnStartedFrame = 0;
};

#endif
