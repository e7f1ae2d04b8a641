// One run of the handset: the module mapped from its file, the applet's session (its
// lifecycle, keys and timers: host/session/AppletSession) on Mesa's EGL, the loop's waits
// for the window and for interrupts, and the presenters that take the frames.
#ifndef DEMO3D_HOST_HANDSET_H
#define DEMO3D_HOST_HANDSET_H

#include <memory>
#include <string>
#include <vector>

#include "AppletSession.h"
#include "CommandLine.h"
#include "EglAdapter.h"
#include "MesaTuning.h"
#include "PlaylistTracker.h"
#include "PresenterSet.h"
#include "Statistics.h"

class Bitmap;

class Handset : public FrameSink, private AppletSession::Host, private AppletSession::Loop {
public:
    // How long a wait for the person at the window lasts before the loop looks whether
    // an interrupt asked it to end.
    static constexpr int kWaitSliceMs = 100;

    explicit Handset(HandsetOptions options);
    ~Handset() override;
    Handset(const Handset&) = delete;
    Handset& operator=(const Handset&) = delete;

    // The exit status: 0, 1 when the run failed (the reason is on stderr), or 128 + the
    // signal when SIGINT or SIGTERM ended it early (Interruption).
    int Run();

    bool WantsPixels(Bitmap& bitmap) override;
    void BitmapUpdated(Bitmap& bitmap) override;

private:
    // Checks and maps the module's file and finds its entry; false (and said why) when
    // there is none.
    bool LoadModule(PlatformModuleLoad* load);
    // True (and said so) once SIGINT, SIGTERM or SIGHUP asked the run to end.
    bool EndsForInterruption();
    // The window's display went away: the pictures and the key log are finished, the
    // temporary files removed, and the process exits 1.
    [[noreturn]] void EndForLostDisplay();
    // With --cycle-report, a line at the end of every playlist cycle.
    void ReportCycle();
    // Delivers what the person did at the window, waiting for something first when
    // asked to; false once they asked to stop.
    bool TakeUserInput(bool wait);

    // The session's host.
    size_t LiveSurfaces() const override { return egl.TiedSurfaces(); }
    size_t LiveContexts() const override { return egl.LiveContexts(); }
    void ShutDownGraphics() override { egl.Shutdown(); }
    void EventSending(uint16_t event, uint16_t wordParam) override;
    void EventHandled(uint16_t event, uint16_t wordParam) override;
    void StepDelivering(const KeyScript::Step& step, bool scripted) override;
    void TimerFired() override;
    // The loop's turns.
    bool TurnBegins() override;
    bool TakeInput() override;
    bool PersonPresent() const override { return presenters.TheWindow() != nullptr; }
    bool AwaitPerson() override;

    HandsetOptions options;
    MesaTuning tuning;
    AppletSession session;
    Statistics statistics;
    PlaylistTracker playlist;
    PresenterSet presenters;
    EglAdapter egl;
    void* library = nullptr;
    uint64_t cyclesReported = 0;
    int sceneShown = -1;  // in the window's status
};

#endif
