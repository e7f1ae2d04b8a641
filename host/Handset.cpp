/*
 * Runs one applet from a shared library from start to finish. Run loads the module, creates the
 * applet, sends the start event and lets PlayFrames alternate between scripted keys and timers
 * until enough frames are presented. Frames come back through BitmapUpdated, which advances the
 * count and the clock and feeds the presenters. TearDown then releases everything in dependency
 * order, and only after it can ReportLeftovers tell a leak from an object still in use.
 */
#include "Handset.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Display.h"
#include "Shell.h"

namespace {

// A separate flag decides, so 0 is a usable seed.
RandomSource MakeRandom(const HandsetOptions& options)
{
    return options.seeded ? RandomSource(options.seed) : RandomSource();
}

// A bare file name has an empty parent path, so the path is made absolute first: "demo.so" started
// from /work gives /work. If that fails, the path is used as given.
std::string ModuleFolder(const std::string& modulePath)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(modulePath, error);
    if (error) {
        absolute = modulePath;
    }
    return absolute.parent_path().string();
}

}  // namespace

Handset::Handset(HandsetOptions options_)
    : options(std::move(options_)),
      clock(options.clock, options.frameMs),
      heap(failures),
      random(MakeRandom(options)),
      helpers(heap, random, clock),
      egl(census, failures, *this),
      deviceBitmap(census.Make<Bitmap>(failures, options.width, options.height)),
      shell(census.Make<Shell>(Shell::Services{&failures, &clock, deviceBitmap, ModuleFolder(options.modulePath)}))
{
    // Refusals are set once the members are built, so the handset's own device bitmap and shell
    // are made before any is in force.
    for (Refusal what : options.refusals) {
        failures.Refuse(what);
    }
    failures.FailAllocation(options.failAllocation);
    presenters.push_back(&statistics);
    if (!options.shotsFolder.empty()) {
        snapshots = std::make_unique<PngSnapshots>(options.shotsFolder, options.shotEvery);
        presenters.push_back(snapshots.get());
    }
}

Handset::~Handset()
{
    if (library != nullptr) {
        dlclose(library);
    }
}

// An injected failure is the likelier root cause, so the first one recorded takes precedence over
// the symptom the caller saw.
std::string Handset::WhyFailed(const std::string& otherwise) const
{
    return failures.AnyFailure() ? failures.FirstFailure() : otherwise;
}

bool Handset::LoadModule()
{
    // Clears any older error, so that the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves every function symbol here, so a missing one is reported as a load failure
    // instead of ending the run at its first call.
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
    int result = load(shell->Face(), helpers.Table(), &module);
    if (result != PLATFORM_SUCCESS || module == nullptr) {
        // TearDown releases any module that is not null, so a pointer left by a failed load must
        // not survive. The library stays set and is closed there.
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
    int result = module->table->CreateInstance(module, shell->Face(), PLATFORM_CLASS_DEMO3D_APPLET, &object);
    if (result != PLATFORM_SUCCESS || object == nullptr) {
        std::fprintf(stderr, "handset: the applet could not be created: %s\n",
                     WhyFailed("the module's create-instance returned " + std::to_string(result)).c_str());
        return false;
    }
    applet = static_cast<PlatformApplet*>(object);
    return true;
}

// Needs a created applet. Run looks at the result for the start event only.
bool Handset::SendEvent(uint16_t event, uint16_t wordParam)
{
    return applet->table->HandleEvent(applet, event, wordParam, 0) != 0;
}

void Handset::Deliver(const KeyScript::Step& step)
{
    switch (step.action) {
    case KeyScript::Action::Key:
        SendEvent(PLATFORM_EVENT_KEY_PRESS, step.code);
        SendEvent(PLATFORM_EVENT_KEY_RELEASE, step.code);
        break;
    case KeyScript::Action::Suspend:
        SendEvent(PLATFORM_EVENT_APP_SUSPEND);
        break;
    case KeyScript::Action::Resume:
        SendEvent(PLATFORM_EVENT_APP_RESUME);
        break;
    }
}

void Handset::PlayFrames()
{
    TimerQueue& timers = shell->Timers();
    uint64_t framesBefore = presented;
    uint64_t turnsWithoutFrames = 0;
    for (;;) {
        // Control is back in the loop.
        statistics.ControlReturned();
        // Checked between turns only, so a callback that presents several frames can carry the
        // count past the limit. With a limit of 0 no key or timer is handled at all.
        if (presented >= options.frames) {
            return;
        }
        // Counts turns since the last new frame: the first turn makes it 1, each further one
        // without a frame adds 1, and a new frame sets it back to 0. This stops an applet that
        // keeps rearming timers but never presents.
        turnsWithoutFrames = presented > framesBefore ? 0 : turnsWithoutFrames + 1;
        framesBefore = presented;
        if (turnsWithoutFrames >= kTurnsWithoutFrames) {
            std::fprintf(stderr, "handset: the applet fired %llu timers in a row without presenting a frame; stopping\n",
                         static_cast<unsigned long long>(kTurnsWithoutFrames));
            stalled = true;
            return;
        }
        // Delivers every step due by now before the next timer fires, so several steps for one
        // frame all arrive ahead of the next callback.
        while (const KeyScript::Step* step = options.keys.Take(presented)) {
            Deliver(*step);
        }
        if (timers.FireNext()) {
            continue;
        }
        // Nothing is armed, so no frame can come; the next scripted step is all that can
        // still happen (a resume after a suspend, say).
        const KeyScript::Step* step = options.keys.Take(presented, true);
        if (step == nullptr) {
            return;
        }
        Deliver(*step);
    }
}

void Handset::BitmapUpdated(Bitmap& bitmap)
{
    // Updates of bitmaps other than the screen's do not count as frames.
    if (&bitmap != deviceBitmap) {
        return;
    }
    // Frames are numbered from 1. The count and the clock move first, so presenters see both with
    // this frame included.
    ++presented;
    clock.FramePresented();
    for (Presenter* presenter : presenters) {
        presenter->Present(bitmap, presented);
    }
}

// Copes with a run that stopped at any stage, since whatever was not reached is still null. The
// applet goes before the module and both before dlclose, because their Release functions live in
// the library. Each field is cleared before its Release call.
void Handset::TearDown()
{
    if (applet != nullptr) {
        PlatformApplet* held = applet;
        applet = nullptr;
        held->table->Release(held);
    }
    if (module != nullptr) {
        PlatformModule* held = module;
        module = nullptr;
        held->table->Release(held);
    }
    // Whatever the applet left armed belongs to memory it has given back.
    timersLeft = shell->Timers().Size();
    shell->Timers().Forget();
    if (library != nullptr) {
        dlclose(library);
        library = nullptr;
    }
    // Read before Shutdown, so that it counts what the applet left behind.
    surfacesLeft = egl.TiedSurfaces();
    egl.Shutdown();
    // These are the handset's own references. Kept any longer, they would show up as live objects
    // in ReportLeftovers.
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
    // Misuses and stale uses count as well, even when nothing is left alive.
    return leaked || heap.Misuses() > 0 || census.StaleUses() > 0;
}

// Each stage runs only if the one before it succeeded, and the first failure fixes the status.
// TearDown and the reports follow in every case. The stop event is sent only to an applet that
// accepted the start.
int Handset::Run()
{
    int status = 0;
    if (snapshots != nullptr && !snapshots->Prepare()) {
        status = 1;
    } else if (!LoadModule()) {
        status = 1;
    } else if (!CreateApplet()) {
        status = 1;
    } else if (!SendEvent(PLATFORM_EVENT_APP_START)) {
        std::fprintf(stderr, "handset: the applet did not start: %s\n", WhyFailed("the applet could not start").c_str());
        status = 1;
    } else {
        PlayFrames();
        SendEvent(PLATFORM_EVENT_APP_STOP);
        if (stalled) {
            status = 1;
        }
    }
    TearDown();
    // A setting of 0 means no failing allocation and can never exceed the count, so an ordinary
    // run prints nothing here.
    if (failures.FailingAllocation() > failures.Allocations()) {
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
    for (Presenter* presenter : presenters) {
        if (presenter->Failed() && status == 0) {
            status = 1;
        }
    }
    if (options.stats) {
        // Taken after TearDown, so both live counts show leftovers.
        Statistics::Totals totals{clock.NowMs(), clock.WallMs(), heap.LiveBlocks(), census.LiveObjects()};
        std::printf("%s\n", statistics.Line(totals).c_str());
        std::fflush(stdout);
    }
    return status;
}
