// One run of an applet, whichever host plays the platform for it: the platform's pieces
// (heap, helpers, random source, clock, shell and timer queue, the device's bitmap, the
// file manager's log, the interface census, failure injection, the person's controls)
// and the lifecycle around them, done once for the handset and the web page alike: load,
// create, start, events and key steps, timer turns with the stall guard, stop, release
// and the report of what the applet left behind. The host keeps its loop's waits, its GL
// and EGL, and whatever takes the frames.
#ifndef DEMO3D_HOST_APPLET_SESSION_H
#define DEMO3D_HOST_APPLET_SESSION_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Clock.h"
#include "FailureInjection.h"
#include "FileOpenLog.h"
#include "Heap.h"
#include "Helpers.h"
#include "InterfaceObject.h"
#include "KeyScript.h"
#include "RandomSource.h"
#include "SessionFigures.h"
#include "StallWatch.h"
#include "WindowControl.h"

class Bitmap;
class Shell;

class AppletSession {
public:
    struct Settings {
        std::string name;  // the first word of every line the session says ("handset", "demo3d")
        std::FILE* out;    // where it says them
        ClockMode clock = ClockMode::Virtual;
        uint32_t frameMs = 16;
        uint32_t uptimeStart = 0;
        bool seeded = false;
        uint64_t seed = 0;
        uint32_t width = 240;
        uint32_t height = 320;
        std::string fileRoot;    // the folder the file manager serves
        std::string folderNote;  // added to the line of a missing file
        const PlatformGlTable* glTable = nullptr;
        const PlatformEglTable* eglTable = nullptr;
        KeyScript keys;
    };

    // What the session asks of its host. The host's EGL is made after the session, over
    // its census and failures, so it is reached through here.
    class Host {
    public:
        virtual ~Host() = default;
        virtual size_t LiveSurfaces() const = 0;
        virtual size_t LiveContexts() const = 0;
        // Once the applet is gone: nothing of the host's GL stays current or initialised.
        virtual void ShutDownGraphics() = 0;

        // Told before the applet gets an event and after it handled it (the applet's own
        // timers and frames come in between).
        virtual void EventSending(uint16_t event, uint16_t wordParam)
        {
            (void)event;
            (void)wordParam;
        }
        virtual void EventHandled(uint16_t event, uint16_t wordParam)
        {
            (void)event;
            (void)wordParam;
        }
        // A step of the key script (scripted) or of the person, about to become events. A
        // host where a scripted suspend leaves it to the person when the applet goes on
        // tells the controls (WindowControl::Scripted).
        virtual void StepDelivering(const KeyScript::Step& step, bool scripted)
        {
            (void)step;
            (void)scripted;
        }
        // A timer's callback has returned.
        virtual void TimerFired() {}
        // The applet and its module are released; what they left is counted next.
        virtual void AppletReleased() {}
    };

    // The host's side of the timer loop.
    class Loop {
    public:
        virtual ~Loop() = default;
        // At the top of every turn; false ends the loop (enough frames, an interrupt).
        virtual bool TurnBegins() = 0;
        // What the person did since the last turn; false once the run must stop.
        virtual bool TakeInput() = 0;
        // Whether a person is there to resume an applet suspended by hand (then no
        // scripted step is forced while the controls say it is suspended).
        virtual bool PersonPresent() const = 0;
        // Nothing is armed and no scripted step is due: wait for the person; false when
        // nobody will come (or they asked to stop).
        virtual bool AwaitPerson() = 0;
    };

    // What the applet left: counted once it is released.
    struct Leftovers {
        size_t blocks = 0;
        size_t objects = 0;
        size_t surfaces = 0;
        size_t contexts = 0;
        size_t timers = 0;
        uint64_t misuses = 0;
        size_t staleUses = 0;

        bool Any() const { return blocks + objects + surfaces + contexts + timers + misuses + staleUses > 0; }
    };

    AppletSession(Settings settings, Host& host);
    ~AppletSession();
    AppletSession(const AppletSession&) = delete;
    AppletSession& operator=(const AppletSession&) = delete;

    // Calls the module's entry with the shell and helpers, creates the applet and sends it
    // the start event; false (and said why) at the first step that fails.
    bool Start(PlatformModuleLoad load);
    bool SendEvent(uint16_t event, uint16_t wordParam = 0);
    // A step of the key script or of the person becomes the applet's events.
    void Deliver(const KeyScript::Step& step, bool scripted);
    // Plays timer turns until the loop ends; false when the applet stalled (said so).
    bool Play(Loop& loop);
    // The host's EGL calls this for every frame it showed on the device's screen.
    void FramePresented();
    // Says what of the key script the run did not reach.
    void ReportUndelivered();
    // Says so when the script suspended the applet and nothing resumed it.
    void ReportScriptSuspension();
    // Sends the stop event (when the applet started), releases the applet and the module
    // and then, through the host, its graphics, and says what was left and the failed
    // allocation of --fail-alloc. The host unloads the module's code after this.
    void Finish();

    // The exit status so far: 1 when the applet did not start or stalled, or when strict
    // and it left something or the file manager refused an open; else 0. Said why.
    int Status(bool strict) const;
    const Leftovers& Left() const { return leftovers; }

    SessionFigures Figures() const;
    uint64_t Presented() const { return presented; }
    bool Started() const { return started; }

    FailureInjection& Failures() { return failures; }
    Clock& TheClock() { return clock; }
    const Clock& TheClock() const { return clock; }
    Heap& TheHeap() { return heap; }
    const Heap& TheHeap() const { return heap; }
    ObjectCensus& Census() { return census; }
    const ObjectCensus& Census() const { return census; }
    const FileOpenLog& FileLog() const { return fileLog; }
    WindowControl& Control() { return control; }
    KeyScript& Keys() { return settings.keys; }
    Bitmap& DeviceBitmap() { return *deviceBitmap; }
    Shell& TheShell() { return *shell; }

private:
    bool Load(PlatformModuleLoad load);
    bool Create();
    std::string WhyFailed(const std::string& otherwise) const;
    void Say(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void ReportLeftovers();

    Settings settings;
    Host& host;
    FailureInjection failures;
    Clock clock;
    Heap heap;
    RandomSource random;
    Helpers helpers;
    FileOpenLog fileLog;
    ObjectCensus census;
    WindowControl control;
    Bitmap* deviceBitmap;
    Shell* shell;
    PlatformModule* module = nullptr;
    PlatformApplet* applet = nullptr;
    uint64_t presented = 0;
    bool started = false;
    bool startFailed = false;
    bool stalled = false;
    bool finished = false;
    uint64_t suspendedAt = 0;      // the frame of the last scripted suspend
    bool scriptSuspended = false;  // suspended by the script, and not resumed
    Leftovers leftovers;
};

#endif
