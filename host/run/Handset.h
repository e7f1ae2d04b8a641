// One run of the handset: load the module, create and start the applet, play the
// platform until enough frames have been presented (keys from the script between timer
// callbacks), stop and release everything, then report what was left behind.
#ifndef DEMO3D_HOST_HANDSET_H
#define DEMO3D_HOST_HANDSET_H

#include <memory>
#include <string>
#include <vector>

#include "Clock.h"
#include "CommandLine.h"
#include "EglAdapter.h"
#include "FailureInjection.h"
#include "FileOpenLog.h"
#include "Heap.h"
#include "Helpers.h"
#include "InterfaceObject.h"
#include "KeyLog.h"
#include "MesaTuning.h"
#include "PlaylistTracker.h"
#include "PngSnapshots.h"
#include "RandomSource.h"
#include "Statistics.h"
#include "Window.h"
#include "WindowControl.h"

class Bitmap;
class ContactSheet;
class ProgressLine;
class Shell;
class SkinnedFrames;
class VideoRecorder;

class Handset : public FrameSink {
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
    bool LoadModule();
    bool CreateApplet();
    // Sends the start event; false (and said why) when the applet did not start.
    bool StartApplet();
    // Opens what the presenters write to (and the window); false (and said why) on failure.
    bool PreparePresenters();
    void PlayFrames();
    // True (and said so) once SIGINT, SIGTERM or SIGHUP asked the run to end.
    bool EndsForInterruption();
    // The window's display went away: the pictures and the key log are finished, the
    // temporary files removed, and the process exits 1.
    [[noreturn]] void EndForLostDisplay();
    // "95 snapshots in shots/", and the same for --record DIR/.
    void SayWherePicturesWent() const;
    // With --cycle-report, a line at the end of every playlist cycle.
    void ReportCycle();
    // A step of the key script (scripted) or of the person at the window.
    void Deliver(const KeyScript::Step& step, bool scripted);
    // Delivers what the person did at the window, waiting for something first when
    // asked to; false once they asked to stop.
    bool TakeUserInput(bool wait);
    bool SendEvent(uint16_t event, uint16_t wordParam = 0);
    // Says what of the key script the run did not reach.
    void ReportUndelivered();
    void TearDown();
    // Lists what is left; true when something leaked or was misused.
    bool ReportLeftovers();
    std::string WhyFailed(const std::string& otherwise) const;

    HandsetOptions options;
    MesaTuning tuning;
    FailureInjection failures;
    Clock clock;
    Heap heap;
    RandomSource random;
    Helpers helpers;
    FileOpenLog fileLog;
    ObjectCensus census;
    Statistics statistics;
    std::unique_ptr<PngSnapshots> snapshots;
    PlaylistTracker playlist;
    std::unique_ptr<PngSnapshots> recordedFrames;
    std::unique_ptr<VideoRecorder> recorder;
    std::unique_ptr<ContactSheet> contactSheet;
    std::unique_ptr<SkinnedFrames> skinnedFrames;  // the pictures' presenters, with --skin
    std::unique_ptr<ProgressLine> progress;
    std::unique_ptr<Window> window;
    WindowControl control;
    std::unique_ptr<KeyLog> keyLog;
    std::vector<Presenter*> presenters;
    EglAdapter egl;
    Bitmap* deviceBitmap;
    Shell* shell;
    void* library = nullptr;
    PlatformModule* module = nullptr;
    PlatformApplet* applet = nullptr;
    uint64_t presented = 0;
    size_t surfacesLeft = 0;
    size_t timersLeft = 0;
    bool stalled = false;
    uint64_t suspendedAt = 0;  // the frame of the last scripted suspend
    bool scriptSuspended = false;  // suspended by the script, and not resumed
    uint64_t cyclesReported = 0;
    int sceneShown = -1;  // in the window's status
};

#endif
