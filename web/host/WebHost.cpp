#include "WebHost.h"

#include <cstdio>
#include <vector>

#include "Display.h"
#include "Es1OnWebGl.h"
#include "GlInterface.h"
#include "Shell.h"
#include "StallWatch.h"

extern "C" int AEEMod_Load(PlatformShell* shell, const PlatformHelpers* helpers, PlatformModule** module);

namespace {

RandomSource MakeRandom(const WebOptions& options)
{
    return options.seeded ? RandomSource(options.seed) : RandomSource();
}

#define DEMO3D_ES1_ENTRY(ret, name, params, args) &es1_##name,
const PlatformGlTable kEs1Table = {FacetAddRef<PlatformGl>, FacetRelease<PlatformGl>, FacetQueryNothing<PlatformGl>,
                                   DEMO3D_GL_FUNCTIONS(DEMO3D_ES1_ENTRY)};
#undef DEMO3D_ES1_ENTRY

// With draw=shots, the frames nobody looks at keep every call that changes GL's state
// and lose those that only make pixels.
bool drawing = true;
void GL_APIENTRY GatedClear(GLbitfield mask)
{
    if (drawing) {
        es1_glClear(mask);
    }
}
void GL_APIENTRY GatedDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (drawing) {
        es1_glDrawArrays(mode, first, count);
    }
}
void GL_APIENTRY GatedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (drawing) {
        es1_glDrawElements(mode, count, type, indices);
    }
}

PlatformGlTable MakeGatedTable()
{
    PlatformGlTable table = kEs1Table;
    table.glClear = GatedClear;
    table.glDrawArrays = GatedDrawArrays;
    table.glDrawElements = GatedDrawElements;
    return table;
}
const PlatformGlTable kGatedTable = MakeGatedTable();

}  // namespace

WebHost::WebHost(WebOptions options_)
    : options(std::move(options_)),
      clock(options.clock, WebOptions::kFrameMs),
      heap(failures),
      random(MakeRandom(options)),
      helpers(heap, random, clock),
      egl(census, [this] { FramePresented(); }),
      deviceBitmap(census.Make<Bitmap>(failures, kWidth, kHeight)),
      shell(census.Make<Shell>(Shell::Services{&failures, &clock, deviceBitmap, kModuleFolder,
                                          options.drawShotsOnly ? &kGatedTable : &kEs1Table, &WebEgl::table}))
{
    drawing = !options.drawShotsOnly || options.shots.count(1) > 0;
}

WebHost::~WebHost() = default;

bool WebHost::SendEvent(uint16_t event, uint16_t wordParam)
{
    return applet->table->HandleEvent(applet, event, wordParam, 0) != 0;
}

bool WebHost::Start()
{
    int result = AEEMod_Load(shell->Face(), helpers.Table(), &module);
    if (result != PLATFORM_SUCCESS || module == nullptr) {
        module = nullptr;
        std::fprintf(stderr, "demo3d: the module did not load (%d)\n", result);
        return false;
    }
    void* object = nullptr;
    result = module->table->CreateInstance(module, shell->Face(), PLATFORM_CLASS_DEMO3D_APPLET, &object);
    if (result != PLATFORM_SUCCESS || object == nullptr) {
        std::fprintf(stderr, "demo3d: the applet could not be created (%d)\n", result);
        return false;
    }
    applet = static_cast<PlatformApplet*>(object);
    if (!SendEvent(PLATFORM_EVENT_APP_START)) {
        std::fprintf(stderr, "demo3d: the applet did not start: %s\n",
                     failures.AnyFailure() ? failures.FirstFailure().c_str() : "it refused the start event");
        return false;
    }
    return true;
}

void WebHost::FramePresented()
{
    ++presented;
    clock.FramePresented();
    if (options.shots.count(presented) > 0) {
        std::vector<uint8_t> rgba;
        uint32_t width = 0;
        uint32_t height = 0;
        if (egl.ReadPixels(&rgba, &width, &height)) {
            Page::AddShot(presented, rgba.data(), width, height);
        }
    }
    if (presented == options.leaveAtFrame) {
        Page::LeaveSoon();
    }
    if (presented == options.hideAtFrame) {
        Page::HideFor(options.hiddenMs);
    }
    bool last = presented >= options.frames;
    drawing = !options.drawShotsOnly || options.shots.count(presented + 1) > 0;
    if (options.paced && !Page::Leaving()) {
        Page::WaitForDisplay();
        turnStartedMs = Page::NowMs();
    } else if (!last && !Page::Leaving() &&
               (Page::NowMs() - turnStartedMs > kLongestTurnMs || presented - turnStartedFrame >= kMostFramesPerTurn)) {
        Page::WaitForMs(0);
        turnStartedMs = Page::NowMs();
        turnStartedFrame = presented;
    }
    if (last) {
        // The rest of the batch draws nothing, so the last frame stays on the canvas.
        finished = true;
        egl.Freeze();
    }
}

void WebHost::Deliver(const KeyScript::Step& step)
{
    if (step.action == KeyScript::Action::Suspend || step.action == KeyScript::Action::Resume) {
        // In the handset's key-script words, so that a run can be replayed there.
        std::printf("demo3d: frame %llu: %s\n", static_cast<unsigned long long>(presented),
                    step.action == KeyScript::Action::Suspend ? "suspend" : "resume");
        std::fflush(stdout);
    }
    KeyScript::Event events[2];
    for (size_t i = 0, count = KeyScript::EventsOf(step, events); i < count; ++i) {
        SendEvent(events[i].event, events[i].wordParam);
    }
}

bool WebHost::TakePageEvents()
{
    PageEvent event;
    while (Page::TakeEvent(&event)) {
        UserEvent user{UserEvent::Kind::Stop};
        switch (event.kind) {
        case PageEvent::Kind::KeyDown:
        case PageEvent::Kind::KeyUp: {
            KeyboardCommand command = keyboard.Handle(event.domCode, event.domKey, event.shift, event.repeat,
                                                      event.kind == PageEvent::Kind::KeyDown);
            switch (command.kind) {
            case KeyboardCommand::Kind::Press:
                user = UserEvent{UserEvent::Kind::KeyPress, command.code};
                break;
            case KeyboardCommand::Kind::Release:
                user = UserEvent{UserEvent::Kind::KeyRelease, command.code};
                break;
            case KeyboardCommand::Kind::TogglePause:
                user = UserEvent{UserEvent::Kind::TogglePause};
                break;
            case KeyboardCommand::Kind::Stop:
                user = UserEvent{UserEvent::Kind::Stop};
                break;
            case KeyboardCommand::Kind::None:
            case KeyboardCommand::Kind::Screenshot:  // the browser takes those
            case KeyboardCommand::Kind::ToggleFullScreen:
            case KeyboardCommand::Kind::ToggleHelp:  // the handset's window's own panels
            case KeyboardCommand::Kind::ToggleHeapPanel:
                continue;
            }
            break;
        }
        case PageEvent::Kind::PadPress:
            user = UserEvent{UserEvent::Kind::KeyPress, event.code};
            break;
        case PageEvent::Kind::PadRelease:
            user = UserEvent{UserEvent::Kind::KeyRelease, event.code};
            break;
        case PageEvent::Kind::Hidden:
            user = UserEvent{UserEvent::Kind::FocusLost};
            break;
        case PageEvent::Kind::Shown:
            user = UserEvent{UserEvent::Kind::FocusGained};
            break;
        case PageEvent::Kind::Stop:
        case PageEvent::Kind::None:
            user = UserEvent{UserEvent::Kind::Stop};
            break;
        }
        for (const KeyScript::Step& step : control.Handle(user, presented)) {
            Deliver(step);
        }
        if (control.StopAsked()) {
            stopAsked = true;
            return false;
        }
    }
    return !Page::Leaving();
}

void WebHost::PlayFrames()
{
    TimerQueue& timers = shell->Timers();
    StallWatch stallWatch(presented);
    turnStartedMs = Page::NowMs();
    turnStartedFrame = presented;
    for (;;) {
        if (finished || presented >= options.frames) {
            return;
        }
        if (stallWatch.Stalled(presented)) {
            std::fprintf(stderr, "demo3d: the applet fired %llu timers in a row without presenting a frame; stopping\n",
                         static_cast<unsigned long long>(StallWatch::kTurnsWithoutFrames));
            stalled = true;
            return;
        }
        // Keys and the tab's state are taken only here, between timer callbacks.
        while (const KeyScript::Step* step = options.keys.Take(presented)) {
            Deliver(*step);
        }
        if (!TakePageEvents()) {
            return;
        }
        uint64_t dueMs = 0;
        if (timers.NextDueMs(&dueMs)) {
            uint64_t now = clock.NowMs();
            if (clock.Mode() == ClockMode::Real && dueMs > now) {
                // Waiting for a timer lets the browser turn; what it brings is taken first.
                Page::WaitForMs(static_cast<uint32_t>(dueMs - now));
                turnStartedMs = Page::NowMs();
                turnStartedFrame = presented;
                continue;
            }
            timers.FireNext();
            continue;
        }
        // Nothing is armed, so no frame can come: the script's next step, unless the
        // person suspended the applet (the tab is hidden, or paused by hand), then
        // whatever the page hears next.
        if (!control.Suspended()) {
            if (const KeyScript::Step* step = options.keys.Take(presented, true)) {
                Deliver(*step);
                continue;
            }
        }
        if (Page::Leaving()) {
            return;
        }
        Page::WaitForEvent();
    }
}

void WebHost::TearDown()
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
    shell->Timers().Forget();
    egl.Shutdown();
    shell->Release();
    deviceBitmap->Release();
}

size_t WebHost::ReportLeftovers()
{
    for (const std::string& line : heap.LiveReport()) {
        std::printf("demo3d: live platform block: %s\n", line.c_str());
    }
    for (const std::string& line : census.LiveReport()) {
        std::printf("demo3d: live interface object: %s\n", line.c_str());
    }
    std::printf("demo3d: stopped after %llu frames; %zu live platform blocks, %zu live interface objects\n",
                static_cast<unsigned long long>(presented), heap.LiveBlocks(), census.LiveObjects());
    std::fflush(stdout);
    return heap.LiveBlocks();
}

int WebHost::Run()
{
    Page::Layout(kWidth, kHeight, options.screenOnly);
    int status = 0;
    if (!Start()) {
        status = 1;
    } else {
        PlayFrames();
        SendEvent(PLATFORM_EVENT_APP_STOP);
        if (stalled) {
            status = 1;
        }
    }
    TearDown();
    size_t live = ReportLeftovers();
    if (status != 0) {
        Page::SayError("The applet did not run; the console says why.");
    }
    Page::SetTitle("done frames=" + std::to_string(presented) + " live_blocks=" + std::to_string(live));
    return status;
}
