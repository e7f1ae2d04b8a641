#include "Handset.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "AbruptEnd.h"
#include "Display.h"
#include "MesaGlTable.h"
#include "GraphicsInfo.h"
#include "Interruption.h"
#include "ProgressLine.h"
#include "RunSummary.h"
#include "SharedObjectCheck.h"
#include "ThreadMark.h"

namespace {

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), or -1.
long long StatusKilobytes(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    long long value = -1;
    char line[256];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

AppletSession::Settings SessionSettings(HandsetOptions& options, const std::string& folderNote)
{
    AppletSession::Settings settings;
    settings.name = "handset";
    settings.out = stderr;
    settings.clock = options.clock;
    settings.frameMs = options.frameMs;
    settings.uptimeStart = options.uptimeStart;
    settings.seeded = options.seeded;
    settings.seed = options.seed;
    settings.width = options.width;
    settings.height = options.height;
    settings.fileRoot = ModuleFolder(options.modulePath);
    settings.folderNote = folderNote;
    settings.glTable = options.stats ? &GlAccounting::countingTable : &MesaGlTable::table;
    settings.eglTable = &EglAdapter::table;
    settings.keys = std::move(options.keys);
    return settings;
}

// The applet's files come from the folder of the module's name as given: for a module
// given through a symbolic link, the link's folder, not the folder of the file it leads
// to. Where that may surprise, the line of a missing file says so.
std::string FolderNote(const std::string& modulePath)
{
    struct stat info;
    if (::lstat(modulePath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return std::string();
    }
    return " (the folder of the link " + modulePath + ", not of the module it leads to)";
}

}  // namespace

Handset::Handset(HandsetOptions options_)
    : options(std::move(options_)),
      tuning(options.tuning, options.width, options.height, MesaTuning::UsableCores()),
      session(SessionSettings(options, FolderNote(options.modulePath)), *this),
      statistics(options.stats),
      presenters(options, playlist, statistics),
      egl(session.Census(), session.Failures(), *this)
{
    // The --stats sampler counts a sleep of the clock as nobody's time.
    session.TheClock().SetWait([](uint64_t ms) {
        ThreadMark::Waiting idle;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    FailureInjection& failures = session.Failures();
    for (Refusal what : options.refusals) {
        failures.Refuse(what);
    }
    failures.FailAllocation(options.failAllocation);
}

Handset::~Handset()
{
    if (library != nullptr) {
        dlclose(library);
    }
}

bool Handset::LoadModule(PlatformModuleLoad* load)
{
    statistics.ModuleLoading();
    std::string problem;
    if (!SharedObjectCheck::CheckFile(options.modulePath, &problem)) {
        std::fprintf(stderr, "handset: cannot load the module %s: %s\n", options.modulePath.c_str(), problem.c_str());
        return false;
    }
    dlerror();
    library = dlopen(options.modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "handset: cannot load the module %s: %s\n", options.modulePath.c_str(),
                     reason != nullptr ? reason : "unknown reason");
        return false;
    }
    void* entry = dlsym(library, PLATFORM_MODULE_ENTRY_NAME);
    if (entry == nullptr) {
        std::fprintf(stderr, "handset: the module %s has no %s entry\n", options.modulePath.c_str(),
                     PLATFORM_MODULE_ENTRY_NAME);
        return false;
    }
    *load = reinterpret_cast<PlatformModuleLoad>(entry);
    return true;
}

void Handset::EventSending(uint16_t event, uint16_t) { playlist.EventSending(event, session.TheClock().Uptime()); }

void Handset::EventHandled(uint16_t event, uint16_t wordParam)
{
    playlist.EventHandled(event, wordParam, session.TheClock().Uptime());
}

void Handset::TimerFired()
{
    // The applet's timer drew a batch and checked its scene clock last.
    playlist.ControlReturned(session.TheClock().Uptime());
}

void Handset::StepDelivering(const KeyScript::Step& step, bool scripted)
{
    if (scripted) {
        // In a window, the person then says when a suspended applet goes on.
        session.Control().Scripted(step);
    }
    const uint64_t presented = session.Presented();
    if (options.logKeys) {
        std::fprintf(stderr, "handset: frame %llu: %s\n", static_cast<unsigned long long>(presented),
                     KeyScript::Describe(step).c_str());
    }
    if (presenters.Log() != nullptr) {
        presenters.Log()->Note(KeyScript::Step{presented, step.action, step.code});
    }
    const bool suspendOrResume = step.action == KeyScript::Action::Suspend || step.action == KeyScript::Action::Resume;
    if (suspendOrResume && presenters.TheWindow() != nullptr) {
        presenters.TheWindow()->ShowSuspended(step.action == KeyScript::Action::Suspend);
    }
}

bool Handset::TakeUserInput(bool wait)
{
    Window* window = presenters.TheWindow();
    UserEvent event{UserEvent::Kind::Stop};
    bool got = true;
    if (wait) {
        while (!window->Wait(&event, kWaitSliceMs)) {
            if (Interruption::Asked()) {
                return false;
            }
        }
    } else {
        got = window->Poll(&event);
    }
    WindowControl& control = session.Control();
    while (got) {
        for (const KeyScript::Step& step : control.Handle(event, session.Presented())) {
            session.Deliver(step, false);
        }
        if (control.StopAsked()) {
            return false;
        }
        got = window->Poll(&event);
    }
    return true;
}

bool Handset::TurnBegins()
{
    // Control is back in the loop.
    statistics.ControlReturned();
    ReportCycle();
    return session.Presented() < options.frames && !EndsForInterruption();
}

bool Handset::TakeInput() { return presenters.TheWindow() == nullptr || TakeUserInput(false); }

bool Handset::AwaitPerson()
{
    if (presenters.TheWindow() == nullptr) {
        if (!EndsForInterruption()) {
            session.ReportScriptSuspension();
        }
        return false;
    }
    if (!TakeUserInput(true)) {
        EndsForInterruption();
        return false;
    }
    return true;
}

bool Handset::EndsForInterruption()
{
    if (!Interruption::Asked()) {
        return false;
    }
    Interruption::Taken();
    if (presenters.Progress() != nullptr) {
        presenters.Progress()->Finish();
    }
    std::fprintf(stderr, "handset: %s: the run ends after frame %llu (a second one ends it at once)\n",
                 Interruption::SignalName().c_str(), static_cast<unsigned long long>(session.Presented()));
    return true;
}

void Handset::EndForLostDisplay()
{
    std::fprintf(stderr, "handset: the display went away (the connection to the X server was lost); the run ends "
                         "after frame %llu\n",
                 static_cast<unsigned long long>(session.Presented()));
    // What the pictures and the key log hold so far is whole: finish them as a run's end
    // would. The window is gone with its display, and so is any way to tear down SDL,
    // the applet or Mesa in order; the process ends here.
    presenters.FinishWithoutWindow(session.Presented());
    std::fflush(stdout);
    AbruptEnd::CleanUp();
    _exit(1);
}

void Handset::ReportCycle()
{
    if (!options.cycleReport) {
        return;
    }
    // A cycle ends when the first scene is switched in again (as the handset's model of
    // the scene clock tells); the first is shorter, its first scene's period being half.
    if (playlist.Switches() < static_cast<int>((cyclesReported + 1) * PlaylistClock::kScenes)) {
        return;
    }
    ++cyclesReported;
    // What the applet holds while it runs, and what the whole process takes: both stay
    // level from cycle to cycle unless something grows.
    const Heap& heap = session.TheHeap();
    std::printf("cycle=%llu frames=%llu live_blocks=%zu live_bytes=%llu peak_bytes=%llu live_objects=%zu rss_kb=%lld "
                "peak_rss_kb=%lld\n",
                static_cast<unsigned long long>(cyclesReported), static_cast<unsigned long long>(session.Presented()),
                heap.LiveBlocks(), static_cast<unsigned long long>(heap.BytesInUse()),
                static_cast<unsigned long long>(heap.PeakBytes()), session.Census().LiveObjects(),
                StatusKilobytes("VmRSS"), StatusKilobytes("VmHWM"));
    std::fflush(stdout);
}

bool Handset::WantsPixels(Bitmap& bitmap)
{
    if (&bitmap != &session.DeviceBitmap()) {
        return true;  // the applet's own pixmap: it asked for the pixels
    }
    return presenters.WantsPixels(session.Presented() + 1);
}

namespace {

// The session's figures as the window's heap panel shows them, with the GL calls that
// the statistics counted.
PanelFigures PanelFiguresOf(const SessionFigures& session, const Statistics& statistics, uint64_t nowMs)
{
    PanelFigures figures;
    static_cast<SessionFigures&>(figures) = session;
    figures.glCounted = statistics.CountsGlCalls();
    figures.glCalls = statistics.LastFrameGlCalls();
    figures.nowMs = nowMs;
    return figures;
}

}  // namespace

void Handset::BitmapUpdated(Bitmap& bitmap)
{
    if (&bitmap != &session.DeviceBitmap()) {
        return;
    }
    session.FramePresented();
    playlist.FrameDrawn(session.TheClock().Uptime());
    statistics.FrameDrawn(playlist.Scene());
    Window* window = presenters.TheWindow();
    if (window != nullptr && playlist.Scene() != sceneShown && playlist.Scene() >= 0 &&
        playlist.Scene() < PlaylistClock::kScenes) {
        sceneShown = playlist.Scene();
        window->ShowScene(Statistics::kSceneNames[sceneShown]);
    }
    presenters.Present(bitmap, session.Presented());
}

int Handset::Run()
{
    // From here the loop takes a first signal, at the end of the batch being drawn.
    Interruption::LoopTakesSignals();
    // Mesa reads its settings when the applet first initialises EGL.
    tuning.Apply();
    PlatformModuleLoad load = nullptr;
    bool failed =
        !presenters.Prepare([this] { EndForLostDisplay(); },
                            [this] { return PanelFiguresOf(session.Figures(), statistics, session.TheClock().NowMs()); }) ||
        !LoadModule(&load);
    if (!failed && session.Start(load)) {
        if (options.info) {
            for (const std::string& line : GraphicsInfo::Lines(session.DeviceBitmap())) {
                std::printf("%s\n", line.c_str());
            }
            for (const std::string& line : tuning.InfoLines()) {
                std::printf("%s\n", line.c_str());
            }
            std::fflush(stdout);
        }
        statistics.LoopStarted();
        session.Play(*this);
        statistics.LoopEnded();
        // An interrupted run ends early on purpose; that it did is said already.
        if (!Interruption::Asked()) {
            session.ReportUndelivered();
        }
    }
    session.Finish();
    if (library != nullptr) {
        dlclose(library);
        library = nullptr;
    }
    int sessionStatus = failed ? 1 : session.Status(options.strict);
    bool outputsFinished = presenters.Finish(session.Presented());
    presenters.SayWherePicturesWent();
    int status = RunSummary::ExitStatus(sessionStatus, outputsFinished);
    if (options.stats) {
        RunSummary::PrintStatistics(statistics, session);
    }
    return status;
}
