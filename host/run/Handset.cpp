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
#include "GlInterface.h"
#include "MesaGlTable.h"
#include "GraphicsInfo.h"
#include "Interruption.h"
#include "ProgressLine.h"
#include "SharedObjectCheck.h"
#include "Shell.h"
#include "SkinnedFrames.h"
#include "StallWatch.h"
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

RandomSource MakeRandom(const HandsetOptions& options)
{
    return options.seeded ? RandomSource(options.seed) : RandomSource();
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
      clock(options.clock, options.frameMs, options.uptimeStart),
      heap(failures),
      random(MakeRandom(options)),
      helpers(heap, random, clock),
      fileLog(stderr, ModuleFolder(options.modulePath), FolderNote(options.modulePath)),
      statistics(options.stats),
      egl(census, failures, *this),
      deviceBitmap(census.Make<Bitmap>(failures, options.width, options.height)),
      shell(census.Make<Shell>(Shell::Services{&failures, &clock, deviceBitmap, ModuleFolder(options.modulePath),
                                               options.stats ? &GlAccounting::countingTable : &MesaGlTable::table,
                                               &EglAdapter::table, &fileLog}))
{
    // The --stats sampler counts a sleep of the clock as nobody's time.
    clock.SetWait([](uint64_t ms) {
        ThreadMark::Waiting idle;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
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

std::string Handset::WhyFailed(const std::string& otherwise) const
{
    return failures.AnyFailure() ? failures.FirstFailure() : otherwise;
}

bool Handset::LoadModule()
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
    auto load = reinterpret_cast<PlatformModuleLoad>(entry);
    int result;
    {
        ThreadMark::InsideApplet applet;
        result = load(shell->Face(), helpers.Table(), &module);
    }
    if (result == PLATFORM_SUCCESS && module == nullptr) {
        std::fprintf(stderr, "handset: the module did not load: %s returned success without a module object\n",
                     PLATFORM_MODULE_ENTRY_NAME);
        return false;
    }
    if (result != PLATFORM_SUCCESS || module == nullptr) {
        module = nullptr;
        std::fprintf(stderr, "handset: the module did not load: %s\n",
                     WhyFailed(std::string(PLATFORM_MODULE_ENTRY_NAME) + " returned " + std::to_string(result)).c_str());
        return false;
    }
    return true;
}

bool Handset::CreateApplet()
{
    void* object = nullptr;
    int result;
    {
        ThreadMark::InsideApplet inModule;
        result = module->table->CreateInstance(module, shell->Face(), PLATFORM_CLASS_DEMO3D_APPLET, &object);
    }
    if (result != PLATFORM_SUCCESS || object == nullptr) {
        std::fprintf(stderr, "handset: the applet could not be created: %s\n",
                     WhyFailed("the module's create-instance returned " + std::to_string(result)).c_str());
        return false;
    }
    applet = static_cast<PlatformApplet*>(object);
    return true;
}

bool Handset::StartApplet()
{
    if (!SendEvent(PLATFORM_EVENT_APP_START)) {
        std::fprintf(stderr, "handset: the applet did not start: %s\n", WhyFailed("the applet could not start").c_str());
        return false;
    }
    return true;
}

bool Handset::SendEvent(uint16_t event, uint16_t wordParam)
{
    if (event == PLATFORM_EVENT_APP_START) {
        playlist.Start(clock.Uptime());
    }
    bool handled;
    {
        ThreadMark::InsideApplet inApplet;
        handled = applet->table->HandleEvent(applet, event, wordParam, 0) != 0;
    }
    if (event == PLATFORM_EVENT_KEY_PRESS) {
        playlist.KeyPressed(wordParam, clock.Uptime());
    }
    // Starting and resuming draw a batch at once.
    playlist.ControlReturned(clock.Uptime());
    return handled;
}

void Handset::Deliver(const KeyScript::Step& step, bool scripted)
{
    if (options.logKeys) {
        std::fprintf(stderr, "handset: frame %llu: %s\n", static_cast<unsigned long long>(presented),
                     KeyScript::Describe(step).c_str());
    }
    if (keyLog != nullptr) {
        keyLog->Note(KeyScript::Step{presented, step.action, step.code});
    }
    const bool suspendOrResume = step.action == KeyScript::Action::Suspend || step.action == KeyScript::Action::Resume;
    if (scripted) {
        control.Scripted(step);
        if (suspendOrResume) {
            scriptSuspended = step.action == KeyScript::Action::Suspend;
            suspendedAt = presented;
        }
    }
    if (suspendOrResume && window != nullptr) {
        window->ShowSuspended(step.action == KeyScript::Action::Suspend);
    }
    KeyScript::Event events[2];
    for (size_t i = 0, count = KeyScript::EventsOf(step, events); i < count; ++i) {
        SendEvent(events[i].event, events[i].wordParam);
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
    while (got) {
        for (const KeyScript::Step& step : control.Handle(event, presented)) {
            Deliver(step, false);
        }
        if (control.StopAsked()) {
            return false;
        }
        got = window->Poll(&event);
    }
    return true;
}

void Handset::PlayFrames()
{
    TimerQueue& timers = shell->Timers();
    StallWatch stallWatch(presented);
    for (;;) {
        // Control is back in the loop.
        statistics.ControlReturned();
        ReportCycle();
        if (presented >= options.frames) {
            return;
        }
        if (EndsForInterruption()) {
            return;
        }
        if (stallWatch.Stalled(presented)) {
            std::fprintf(stderr, "handset: the applet fired %llu timers in a row without presenting a frame; stopping\n",
                         static_cast<unsigned long long>(StallWatch::kTurnsWithoutFrames));
            stalled = true;
            return;
        }
        while (const KeyScript::Step* step = options.keys.Take(presented)) {
            Deliver(*step, true);
        }
        if (window != nullptr && !TakeUserInput(false)) {
            return;
        }
        if (timers.FireNext()) {
            // The applet's timer drew a batch and checked its scene clock last.
            playlist.ControlReturned(clock.Uptime());
            continue;
        }
        // Nothing is armed, so no frame can come; the next scripted step is all that can
        // still happen (a resume after a suspend, say). In a window where the applet is
        // suspended, the person says when it goes on.
        bool personDecides = window != nullptr && control.Suspended();
        if (!personDecides) {
            if (const KeyScript::Step* step = options.keys.Take(presented, true)) {
                Deliver(*step, true);
                continue;
            }
        }
        if (window == nullptr) {
            if (!EndsForInterruption() && scriptSuspended) {
                std::fprintf(stderr,
                             "handset: the key script suspended the applet at frame %llu and never resumed it; the "
                             "run ends there\n",
                             static_cast<unsigned long long>(suspendedAt));
            }
            return;
        }
        if (!TakeUserInput(true)) {
            EndsForInterruption();
            return;
        }
    }
}

void Handset::ReportUndelivered()
{
    size_t left = options.keys.Left();
    // An interrupted run ends early on purpose; that it did is said already.
    if (left == 0 || Interruption::Asked()) {
        return;
    }
    std::fprintf(stderr, "handset: %zu key step%s after frame %llu %s not delivered\n", left, left == 1 ? "" : "s",
                 static_cast<unsigned long long>(presented), left == 1 ? "was" : "were");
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
                 Interruption::SignalName().c_str(), static_cast<unsigned long long>(presented));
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
                static_cast<unsigned long long>(cyclesReported), static_cast<unsigned long long>(presented),
                heap.LiveBlocks(), census.LiveObjects(), StatusKilobytes("VmRSS"), StatusKilobytes("VmHWM"));
    std::fflush(stdout);
}

bool Handset::WantsPixels(Bitmap& bitmap)
{
    if (&bitmap != deviceBitmap) {
        return true;  // the applet's own pixmap: it asked for the pixels
    }
    for (const Presenter* presenter : presenters) {
        if (presenter->WantsPixels(presented + 1)) {
            return true;
        }
    }
    return false;
}

void Handset::BitmapUpdated(Bitmap& bitmap)
{
    if (&bitmap != deviceBitmap) {
        return;
    }
    ++presented;
    playlist.FrameDrawn(clock.Uptime());
    statistics.FrameDrawn(playlist.Scene());
    clock.FramePresented();
    if (window != nullptr && playlist.Scene() != sceneShown && playlist.Scene() >= 0 &&
        playlist.Scene() < PlaylistClock::kScenes) {
        sceneShown = playlist.Scene();
        window->ShowScene(Statistics::kSceneNames[sceneShown]);
    }
    for (Presenter* presenter : presenters) {
        presenter->Present(bitmap, presented);
    }
}

void Handset::TearDown()
{
    if (applet != nullptr) {
        PlatformApplet* held = applet;
        applet = nullptr;
        ThreadMark::InsideApplet inApplet;
        held->table->Release(held);
    }
    if (module != nullptr) {
        PlatformModule* held = module;
        module = nullptr;
        ThreadMark::InsideApplet inModule;
        held->table->Release(held);
    }
    // Whatever the applet left armed belongs to memory it has given back.
    timersLeft = shell->Timers().Size();
    shell->Timers().Forget();
    if (library != nullptr) {
        dlclose(library);
        library = nullptr;
    }
    surfacesLeft = egl.TiedSurfaces();
    egl.Shutdown();
    shell->Release();
    deviceBitmap->Release();
}

bool Handset::ReportLeftovers()
{
    bool leaked = false;
    for (const std::string& line : heap.LiveReport()) {
        std::fprintf(stderr, "handset: live platform block: %s\n", line.c_str());
        leaked = true;
    }
    for (const std::string& line : census.LiveReport()) {
        std::fprintf(stderr, "handset: live interface object: %s\n", line.c_str());
        leaked = true;
    }
    if (surfacesLeft > 0) {
        std::fprintf(stderr, "handset: the applet left %zu EGL surface%s undestroyed\n", surfacesLeft,
                     surfacesLeft == 1 ? "" : "s");
        leaked = true;
    }
    if (timersLeft > 0) {
        std::fprintf(stderr, "handset: the applet left %zu timer%s armed after it was released\n", timersLeft,
                     timersLeft == 1 ? "" : "s");
        leaked = true;
    }
    return leaked || heap.Misuses() > 0 || census.StaleUses() > 0;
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
    int status = 0;
    // Mesa reads its settings when the applet first initialises EGL.
    tuning.Apply();
    if (!PreparePresenters()) {
        status = 1;
    } else if (!LoadModule()) {
        status = 1;
    } else if (!CreateApplet()) {
        status = 1;
    } else if (!StartApplet()) {
        status = 1;
    } else {
        if (options.info) {
            for (const std::string& line : GraphicsInfo::Lines(*deviceBitmap)) {
                std::printf("%s\n", line.c_str());
            }
            for (const std::string& line : tuning.InfoLines()) {
                std::printf("%s\n", line.c_str());
            }
            std::fflush(stdout);
        }
        statistics.LoopStarted();
        PlayFrames();
        statistics.LoopEnded();
        ReportUndelivered();
        SendEvent(PLATFORM_EVENT_APP_STOP);
        if (stalled) {
            status = 1;
        }
    }
    TearDown();
    if (!heap.FailedAllocation().empty()) {
        std::fprintf(stderr, "handset: --fail-alloc %llu failed platform allocation %s\n",
                     static_cast<unsigned long long>(failures.FailingAllocation()), heap.FailedAllocation().c_str());
    } else if (failures.FailingAllocation() > failures.Allocations()) {
        // Not an error of the applet's, but the run did not test what was asked for.
        std::fprintf(stderr, "handset: --fail-alloc %llu never came: the run made %llu platform allocations\n",
                     static_cast<unsigned long long>(failures.FailingAllocation()),
                     static_cast<unsigned long long>(failures.Allocations()));
    }
    bool leftovers = ReportLeftovers();
    if (leftovers && options.strict && status == 0) {
        std::fprintf(stderr, "handset: --strict: the run left blocks or objects behind\n");
        status = 1;
    }
    if (fileLog.Refusals() > 0 && options.strict && status == 0) {
        std::fprintf(stderr, "handset: --strict: the handset refused %zu of the applet's file opens\n",
                     fileLog.Refusals());
        status = 1;
    }
    for (Presenter* presenter : presenters) {
        presenter->Finish();
        if (presenter->Failed() && status == 0) {
            status = 1;
        }
    }
    if (keyLog != nullptr) {
        keyLog->Close(presented);
        if (keyLog->Failed() && status == 0) {
            status = 1;
        }
    }
    if (Interruption::Asked()) {
        status = Interruption::ExitCode();
    }
    if (options.stats) {
        Statistics::Totals totals{clock.NowMs(), clock.WallMs(), heap.LiveBlocks(), census.LiveObjects()};
        for (const std::string& line : statistics.SceneLines()) {
            std::printf("%s\n", line.c_str());
        }
        std::printf("%s\n", statistics.Line(totals).c_str());
        std::fflush(stdout);
    }
    return status;
}
