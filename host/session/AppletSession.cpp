/*
 * Runs one applet from loading its module to counting what it left behind. Start loads the module,
 * creates the applet and sends it the start event; Play then alternates between input and timers
 * until the loop ends or the applet stalls; Finish stops and releases everything, and Status turns
 * the outcome into an exit code. The count of presented frames ties these together: key steps fall
 * due by it, the stall watch looks for it to move, and reports quote it. Finish must come before
 * Status, which reads the leftovers it counted.
 */
#include "AppletSession.h"

#include <cstdarg>

#include "Display.h"
#include "Shell.h"
#include "ThreadMark.h"

namespace {

RandomSource MakeRandom(const AppletSession::Settings& settings)
{
    return settings.seeded ? RandomSource(settings.seed) : RandomSource();
}

const char* Plural(size_t count) { return count == 1 ? "" : "s"; }

}  // namespace

// The initialisers read the member settings, as the parameter has been moved from. The bitmap and
// the shell are made through the census, so they count as live objects until Finish releases them.
AppletSession::AppletSession(Settings settings_, Host& host_)
    : settings(std::move(settings_)),
      host(host_),
      clock(settings.clock, settings.frameMs, settings.uptimeStart),
      heap(failures),
      random(MakeRandom(settings)),
      helpers(heap, random, clock),
      fileLog(settings.out, settings.fileRoot, settings.folderNote),
      deviceBitmap(census.Make<Bitmap>(failures, settings.width, settings.height)),
      shell(census.Make<Shell>(Shell::Services{&failures, &clock, deviceBitmap, settings.fileRoot, settings.glTable,
                                               settings.eglTable, &fileLog}))
{
}

AppletSession::~AppletSession() = default;

// Writes one line, "name: message", and flushes it, so it is already out if the applet's next call
// brings the process down.
void AppletSession::Say(const char* format, ...) const
{
    std::fprintf(settings.out, "%s: ", settings.name.c_str());
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(settings.out, format, arguments);
    va_end(arguments);
    std::fputc('\n', settings.out);
    std::fflush(settings.out);
}

// The first recorded failure wins over the caller's wording, as it is nearer the cause than a bare
// return code.
std::string AppletSession::WhyFailed(const std::string& otherwise) const
{
    return failures.AnyFailure() ? failures.FirstFailure() : otherwise;
}

// On failure, whatever was loaded or created stays in place for Finish to release. started is set
// only once the applet has accepted the start event, and Finish sends the stop event only then.
bool AppletSession::Start(PlatformModuleLoad load)
{
    if (!Load(load) || !Create()) {
        startFailed = true;
        return false;
    }
    if (!SendEvent(PLATFORM_EVENT_APP_START)) {
        Say("the applet did not start: %s", WhyFailed("the applet could not start").c_str());
        startFailed = true;
        return false;
    }
    started = true;
    return true;
}

bool AppletSession::Load(PlatformModuleLoad load)
{
    int result;
    {
        // The mark covers just the call into the module; the inner braces end it before anything
        // is reported.
        ThreadMark::InsideApplet applet_;
        result = load(shell->Face(), helpers.Table(), &module);
    }
    // Has its own message because the general one below would quote a return code that means
    // success.
    if (result == PLATFORM_SUCCESS && module == nullptr) {
        Say("the module did not load: %s returned success without a module object", PLATFORM_MODULE_ENTRY_NAME);
        return false;
    }
    if (result != PLATFORM_SUCCESS || module == nullptr) {
        // A failed load may still have written a pointer; clearing it keeps Finish from calling
        // Release through it.
        module = nullptr;
        Say("the module did not load: %s",
            WhyFailed(std::string(PLATFORM_MODULE_ENTRY_NAME) + " returned " + std::to_string(result)).c_str());
        return false;
    }
    return true;
}

bool AppletSession::Create()
{
    void* object = nullptr;
    int result;
    {
        ThreadMark::InsideApplet inModule;
        result = module->table->CreateInstance(module, shell->Face(), PLATFORM_CLASS_DEMO3D_APPLET, &object);
    }
    // The object is stored only on success, so after a failure Finish has just the module to
    // release.
    if (result != PLATFORM_SUCCESS || object == nullptr) {
        Say("the applet could not be created: %s",
            WhyFailed("the module's create-instance returned " + std::to_string(result)).c_str());
        return false;
    }
    applet = static_cast<PlatformApplet*>(object);
    return true;
}

// The host hears of the event before and after the applet handles it, outside the applet's mark.
// Returns whether the applet said it handled the event.
bool AppletSession::SendEvent(uint16_t event, uint16_t wordParam)
{
    host.EventSending(event, wordParam);
    bool handled;
    {
        ThreadMark::InsideApplet inApplet;
        handled = applet->table->HandleEvent(applet, event, wordParam, 0) != 0;
    }
    host.EventHandled(event, wordParam);
    return handled;
}

void AppletSession::Deliver(const KeyScript::Step& step, bool scripted)
{
    const bool suspendOrResume = step.action == KeyScript::Action::Suspend || step.action == KeyScript::Action::Resume;
    if (scripted) {
        if (suspendOrResume) {
            // Keeps the latest scripted state: a suspend at frame 40 and a resume at frame 60
            // leave it false, so ReportScriptSuspension stays silent. Steps that are not scripted
            // do not touch it.
            scriptSuspended = step.action == KeyScript::Action::Suspend;
            suspendedAt = presented;
        }
    }
    host.StepDelivering(step, scripted);
    // One step can stand for two events, sent in the order EventsOf gives them.
    KeyScript::Event events[2];
    for (size_t i = 0, count = KeyScript::EventsOf(step, events); i < count; ++i) {
        SendEvent(events[i].event, events[i].wordParam);
    }
}

// Returns false only for a stall; every other way out is a normal end. Each turn asks the loop
// whether to go on, delivers due key steps, takes input, and only then waits for one timer, so
// input is seen before the applet's next callback.
bool AppletSession::Play(Loop& loop)
{
    TimerQueue& timers = shell->Timers();
    StallWatch stallWatch(presented);
    for (;;) {
        if (!loop.TurnBegins()) {
            return true;
        }
        if (stallWatch.Stalled(presented)) {
            Say("the applet fired %llu timers in a row without presenting a frame; stopping",
                static_cast<unsigned long long>(StallWatch::kTurnsWithoutFrames));
            stalled = true;
            return false;
        }
        // Keys and the person's doings are taken only here, between timer callbacks.
        while (const KeyScript::Step* step = settings.keys.Take(presented)) {
            // Several steps can be due at the same frame; they are all delivered before any timer
            // fires.
            Deliver(*step, true);
        }
        if (!loop.TakeInput()) {
            return true;
        }
        if (!timers.Empty()) {
            // A wait that ended early (the host heard something) fires nothing; the next
            // turn takes what it heard first.
            if (timers.FireNext()) {
                host.TimerFired();
            }
            // While a timer is armed, frames may still come, so steps meant for later frames keep
            // waiting.
            continue;
        }
        // Nothing is armed, so no frame can come; the next scripted step is all that can
        // still happen (a resume after a suspend, say), unless a person suspended the
        // applet: then they say when it goes on.
        if (!(loop.PersonPresent() && control.Suspended())) {
            // Passing true takes the next step ahead of its frame. If the applet was suspended at
            // frame 50 with nothing armed, a resume written for frame 60 is delivered at 50, as
            // frame 60 would never arrive without it.
            if (const KeyScript::Step* step = settings.keys.Take(presented, true)) {
                Deliver(*step, true);
                continue;
            }
        }
        // Neither a timer nor a script step is left to move the applet, so only a person can; when
        // the loop expects none, the run is over.
        if (!loop.AwaitPerson()) {
            return true;
        }
    }
}

// Moves the count that Play reads on its next turn: steps for the new frame become due and the
// stall watch sees progress.
void AppletSession::FramePresented()
{
    ++presented;
    clock.FramePresented();
}

void AppletSession::ReportUndelivered()
{
    size_t left = settings.keys.Left();
    if (left == 0) {
        return;
    }
    Say("%zu key step%s after frame %llu %s not delivered", left, Plural(left),
        static_cast<unsigned long long>(presented), left == 1 ? "was" : "were");
}

// Returns the line it printed, or an empty string when the script did not leave the applet
// suspended.
std::string AppletSession::ReportScriptSuspension()
{
    if (!scriptSuspended) {
        return "";
    }
    std::string line = "the key script suspended the applet at frame " + std::to_string(suspendedAt) +
                       " and never resumed it; the run ends there";
    Say("%s", line.c_str());
    return line;
}

// Takes things down in reverse order of creation; a second call does nothing.
void AppletSession::Finish()
{
    if (finished) {
        return;
    }
    finished = true;
    if (started) {
        SendEvent(PLATFORM_EVENT_APP_STOP);
    }
    if (applet != nullptr) {
        PlatformApplet* held = applet;
        // Cleared before the call, so that anything running during Release no longer finds the
        // applet; the module is treated likewise.
        applet = nullptr;
        ThreadMark::InsideApplet inApplet;
        held->table->Release(held);
    }
    // Goes after the applet, whose Release runs code from the module.
    if (module != nullptr) {
        PlatformModule* held = module;
        module = nullptr;
        ThreadMark::InsideApplet inModule;
        held->table->Release(held);
    }
    host.AppletReleased();
    // Whatever the applet left armed belongs to memory it has given back.
    leftovers.timers = shell->Timers().Size();
    shell->Timers().Forget();
    // Surfaces and contexts are counted before the graphics shut down, and so are the ones the
    // applet failed to destroy.
    leftovers.surfaces = host.LiveSurfaces();
    leftovers.contexts = host.LiveContexts();
    host.ShutDownGraphics();
    // The session's own references go before the report, or the shell and the bitmap would be
    // listed among the applet's leftovers.
    shell->Release();
    deviceBitmap->Release();

    if (!heap.FailedAllocation().empty()) {
        Say("--fail-alloc %llu failed platform allocation %s",
            static_cast<unsigned long long>(failures.FailingAllocation()), heap.FailedAllocation().c_str());
    } else if (failures.FailingAllocation() > failures.Allocations()) {
        // Not an error of the applet's, but the run did not test what was asked for.
        Say("--fail-alloc %llu never came: the run made %llu platform allocations",
            static_cast<unsigned long long>(failures.FailingAllocation()),
            static_cast<unsigned long long>(failures.Allocations()));
    }
    ReportLeftovers();
}

void AppletSession::ReportLeftovers()
{
    for (const std::string& line : heap.LiveReport()) {
        Say("live platform block: %s", line.c_str());
    }
    for (const std::string& line : census.LiveReport()) {
        Say("live interface object: %s", line.c_str());
    }
    // Read after the session's references are gone; Status and its strict test rely on these
    // counts.
    leftovers.blocks = heap.LiveBlocks();
    leftovers.objects = census.LiveObjects();
    leftovers.misuses = heap.Misuses();
    leftovers.staleUses = census.StaleUses();
    if (leftovers.surfaces > 0) {
        Say("the applet left %zu EGL surface%s undestroyed", leftovers.surfaces, Plural(leftovers.surfaces));
    }
    if (leftovers.contexts > 0) {
        Say("the applet left %zu EGL context%s undestroyed", leftovers.contexts, Plural(leftovers.contexts));
    }
    if (leftovers.timers > 0) {
        Say("the applet left %zu timer%s armed after it was released", leftovers.timers, Plural(leftovers.timers));
    }
}

// A failed start or a stall fails the run with or without strict. Strict adds leftovers and
// refused file opens, and reports only the first of the two that applies.
int AppletSession::Status(bool strict) const
{
    if (startFailed || stalled) {
        return 1;
    }
    if (strict && leftovers.Any()) {
        Say("--strict: the run left blocks or objects behind");
        return 1;
    }
    if (strict && fileLog.Refusals() > 0) {
        Say("--strict: the handset refused %zu of the applet's file opens", fileLog.Refusals());
        return 1;
    }
    return 0;
}

SessionFigures AppletSession::Figures() const
{
    SessionFigures figures;
    figures.frame = presented;
    figures.uptimeMs = clock.Uptime();
    figures.heapInUse = heap.BytesInUse();
    figures.heapPeak = heap.PeakBytes();
    figures.blocks = heap.LiveBlocks();
    figures.byTag = heap.ByTag();
    figures.objects = census.LiveObjects();
    // Finish releases the shell, so its timers can be read only before that; afterwards the timer
    // figures keep their defaults.
    if (!finished) {
        const TimerQueue& timers = shell->Timers();
        figures.timersArmed = timers.Size();
        figures.timerDue = timers.NextDueMs(&figures.nextDueMs);
        figures.timerFiring = timers.Firing();
    }
    figures.suspended = control.Suspended();
    figures.stalled = stalled;
    return figures;
}
