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

#include "ContactSheet.h"
#include "Display.h"
#include "MesaGlTable.h"
#include "GraphicsInfo.h"
#include "Interruption.h"
#include "ProgressLine.h"
#include "SharedObjectCheck.h"
#include "SkinnedFrames.h"
#include "ThreadMark.h"
#include "VideoRecorder.h"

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
    presenters.push_back(&statistics);
    // The pictures: of the bare screen, or with --skin of the handset around it.
    std::vector<Presenter*> pictures;
    uint32_t pictureWidth = options.width;
    uint32_t pictureHeight = options.height;
    if (options.skinnedPictures) {
        skinnedFrames = std::make_unique<SkinnedFrames>(options.skin, options.width, options.height);
        pictureWidth = skinnedFrames->Width();
        pictureHeight = skinnedFrames->Height();
    }
    if (!options.shotsFolder.empty()) {
        snapshots = std::make_unique<PngSnapshots>(options.shotsFolder, options.shotEvery, options.shotCompression);
        pictures.push_back(snapshots.get());
    }
    VideoRecorder::Format format;
    if (RecordsFrames(options.record)) {
        recordedFrames = std::make_unique<PngSnapshots>(options.record, 1, options.shotCompression);
        pictures.push_back(recordedFrames.get());
    } else if (VideoRecorder::FormatOf(options.record, &format)) {
        recorder = std::make_unique<VideoRecorder>(options.record, format, pictureWidth, pictureHeight, options.frameMs);
        pictures.push_back(recorder.get());
    }
    if (!options.contactSheet.empty()) {
        contactSheet = std::make_unique<ContactSheet>(options.contactSheet, playlist, options.frameMs);
        pictures.push_back(contactSheet.get());
    }
    for (Presenter* picture : pictures) {
        if (skinnedFrames != nullptr) {
            skinnedFrames->Add(picture);
        } else {
            presenters.push_back(picture);
        }
    }
    if (skinnedFrames != nullptr && !skinnedFrames->Empty()) {
        presenters.push_back(skinnedFrames.get());
    }
    if (!options.windowed && options.frames != UINT64_MAX && isatty(STDERR_FILENO)) {
        progress = std::make_unique<ProgressLine>(stderr, options.frames);
        presenters.push_back(progress.get());
    }
    if (!options.saveKeys.empty()) {
        keyLog = std::make_unique<KeyLog>(options.saveKeys);
    }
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

void Handset::EventSending(uint16_t event, uint16_t wordParam)
{
    (void)wordParam;
    if (event == PLATFORM_EVENT_APP_START) {
        playlist.Start(session.TheClock().Uptime());
    }
}

void Handset::EventHandled(uint16_t event, uint16_t wordParam)
{
    uint32_t uptime = session.TheClock().Uptime();
    if (event == PLATFORM_EVENT_KEY_PRESS) {
        playlist.KeyPressed(wordParam, uptime);
    }
    // Starting and resuming draw a batch at once.
    playlist.ControlReturned(uptime);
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
    if (keyLog != nullptr) {
        keyLog->Note(KeyScript::Step{presented, step.action, step.code});
    }
    const bool suspendOrResume = step.action == KeyScript::Action::Suspend || step.action == KeyScript::Action::Resume;
    if (suspendOrResume && window != nullptr) {
        window->ShowSuspended(step.action == KeyScript::Action::Suspend);
    }
}

bool Handset::TakeUserInput(bool wait)
{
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

bool Handset::TakeInput() { return window == nullptr || TakeUserInput(false); }

bool Handset::AwaitPerson()
{
    if (window == nullptr) {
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
    if (progress != nullptr) {
        progress->Finish();
    }
    std::fprintf(stderr, "handset: %s: the run ends after frame %llu (a second one ends it at once)\n",
                 Interruption::SignalName().c_str(), static_cast<unsigned long long>(session.Presented()));
    return true;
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
    std::printf("cycle=%llu frames=%llu live_blocks=%zu live_objects=%zu rss_kb=%lld peak_rss_kb=%lld\n",
                static_cast<unsigned long long>(cyclesReported), static_cast<unsigned long long>(session.Presented()),
                session.TheHeap().LiveBlocks(), session.Census().LiveObjects(), StatusKilobytes("VmRSS"),
                StatusKilobytes("VmHWM"));
    std::fflush(stdout);
}

bool Handset::WantsPixels(Bitmap& bitmap)
{
    if (&bitmap != &session.DeviceBitmap()) {
        return true;  // the applet's own pixmap: it asked for the pixels
    }
    for (const Presenter* presenter : presenters) {
        if (presenter->WantsPixels(session.Presented() + 1)) {
            return true;
        }
    }
    return false;
}

void Handset::BitmapUpdated(Bitmap& bitmap)
{
    if (&bitmap != &session.DeviceBitmap()) {
        return;
    }
    session.FramePresented();
    playlist.FrameDrawn(session.TheClock().Uptime());
    statistics.FrameDrawn(playlist.Scene());
    if (window != nullptr && playlist.Scene() != sceneShown && playlist.Scene() >= 0 &&
        playlist.Scene() < PlaylistClock::kScenes) {
        sceneShown = playlist.Scene();
        window->ShowScene(Statistics::kSceneNames[sceneShown]);
    }
    for (Presenter* presenter : presenters) {
        presenter->Present(bitmap, session.Presented());
    }
}

bool Handset::PreparePresenters()
{
    if (snapshots != nullptr && !snapshots->Prepare()) {
        return false;
    }
    if (recordedFrames != nullptr && !recordedFrames->Prepare()) {
        return false;
    }
    if (recorder != nullptr && !recorder->Start()) {
        return false;
    }
    if (contactSheet != nullptr && !contactSheet->Prepare()) {
        return false;
    }
    if (keyLog != nullptr && !keyLog->Open()) {
        return false;
    }
    if (options.windowed) {
        std::string error;
        window = Window::Open(WindowSettings{options.width, options.height, options.scaleGiven ? options.scale : 0, options.fps,
                                             options.skinned ? &options.skin : nullptr},
                              &error);
        if (window == nullptr) {
            std::fprintf(stderr, "handset: cannot open the window: %s\n", error.c_str());
            return false;
        }
        // Last, so that holding a frame to its time comes after everything else is done with it.
        presenters.push_back(window.get());
    }
    return true;
}

int Handset::Run()
{
    // Mesa reads its settings when the applet first initialises EGL.
    tuning.Apply();
    PlatformModuleLoad load = nullptr;
    bool failed = !PreparePresenters() || !LoadModule(&load);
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
    int status = failed ? 1 : session.Status(options.strict);
    for (Presenter* presenter : presenters) {
        presenter->Finish();
        if (presenter->Failed() && status == 0) {
            status = 1;
        }
    }
    if (keyLog != nullptr) {
        keyLog->Close(session.Presented());
        if (keyLog->Failed() && status == 0) {
            status = 1;
        }
    }
    if (Interruption::Asked()) {
        status = Interruption::ExitCode();
    }
    if (options.stats) {
        const Clock& clock = session.TheClock();
        Statistics::Totals totals{clock.NowMs(), clock.WallMs(), session.TheHeap().LiveBlocks(),
                                  session.Census().LiveObjects()};
        for (const std::string& line : statistics.SceneLines()) {
            std::printf("%s\n", line.c_str());
        }
        std::printf("%s\n", statistics.Line(totals).c_str());
        std::fflush(stdout);
    }
    return status;
}
