// One run of the applet in the page, as the handset runs it: the applet statically linked
// (its module entry called directly) in the same session as the handset's
// (host/session/AppletSession: the platform's pieces, the file manager over the in-memory
// file system holding the asset, keys, timers, the report of what was left), with EGL over
// the page's WebGL 2 context, the page's events and suspend while the tab is hidden. Every
// swap is presented on a display refresh of its own unless pace=0; when the run stops the
// page's title says how it went.
#ifndef DEMO3D_WEB_HOST_H
#define DEMO3D_WEB_HOST_H

#include <cstdint>
#include <string>

#include "AppletSession.h"
#include "DomKeyboard.h"
#include "WebEgl.h"
#include "WebOptions.h"
#include "WebPage.h"

class WebHost : private AppletSession::Host, private AppletSession::Loop {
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

    // The title once the run is over: the frames, the live platform blocks, and each
    // other kind of leftover that is not none.
    static std::string DoneTitle(uint64_t frames, const AppletSession::Leftovers& left);

private:
    void FramePresented();
    // A wait of the real clock for a timer, through the page.
    void WaitForTimer(uint64_t ms);
    // Lets the browser turn now and then when the display does not pace the run.
    void NoteTurn();

    // The session's host.
    size_t LiveSurfaces() const override { return egl.LiveSurfaces(); }
    size_t LiveContexts() const override { return egl.LiveContexts(); }
    void ShutDownGraphics() override { egl.Shutdown(); }
    // With leftover=..., leaves what it names behind as the applet might have.
    void AppletReleased() override;
    void StepDelivering(const KeyScript::Step& step, bool scripted) override;
    // The loop's turns.
    bool TurnBegins() override;
    bool TakeInput() override;
    bool PersonPresent() const override { return true; }
    bool AwaitPerson() override;

    WebOptions options;
    AppletSession session;
    WebEgl egl;
    DomKeyboard keyboard;
    bool finished = false;  // the frames asked for are shown
    bool stopAsked = false;
    double turnStartedMs = 0;
    uint64_t turnStartedFrame = 0;
};

#endif
