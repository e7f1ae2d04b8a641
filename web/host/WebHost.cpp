/*
 * Runs the applet in a browser page and reports how the run ended. SessionSettings picks the GL
 * and EGL tables the applet calls, and every swap comes back to FramePresented, which counts the
 * frame, takes screenshots, gives the browser its turns and ends the run at the asked frame. Run
 * passes the host to Play; TakeInput turns page events into steps for the session, while
 * TurnBegins and AwaitPerson say whether to go on. The gate for drawing and the heap panel's
 * pointers live at file scope, shared with plain functions, so one WebHost is in use at a time.
 */
#include "WebHost.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <emscripten.h>

#include "Es1OnWebGl.h"
#include "Display.h"
#include "HeapPanel.h"
#include "InterfaceObject.h"
#include "PageJson.h"
#include "Shell.h"

// Declared by hand with C linkage: the linker matches the name alone, so a change to the
// parameters here would not be checked against the applet's definition.
extern "C" int AEEMod_Load(PlatformShell* shell, const PlatformHelpers* helpers, PlatformModule** module);

namespace {

// Only the name is used: each entry of the function list becomes the address of its es1_ function.
// The list's order must therefore match the order of the fields in PlatformGlTable.
#define DEMO3D_ES1_ENTRY(ret, name, params, args) &es1_##name,
const PlatformGlTable kEs1Table = {FacetAddRef<PlatformGl>, FacetRelease<PlatformGl>, FacetQueryNothing<PlatformGl>,
                                   DEMO3D_GL_FUNCTIONS(DEMO3D_ES1_ENTRY)};
#undef DEMO3D_ES1_ENTRY

// With draw=shots, the frames nobody looks at keep every call that changes GL's state
// and lose those that only make pixels.
bool drawing = true;
// The flag changes only between frames, so a frame is either drawn whole or skipped whole. A frame
// to be shot runs its own clear and does not depend on what the skipped ones would have left.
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
    // Starts from the full table so that all other entries, the state calls among them, stay the
    // same. kEs1Table has to be defined above kGatedTable, because objects in one file are
    // initialised in order of definition.
    PlatformGlTable table = kEs1Table;
    table.glClear = GatedClear;
    table.glDrawArrays = GatedDrawArrays;
    table.glDrawElements = GatedDrawElements;
    return table;
}
const PlatformGlTable kGatedTable = MakeGatedTable();

// The run on show, for the heap panel that page.js asks for; none between runs. Kept
// out of WebHost, all of whose functions the build makes resumable for the page's waits.
const AppletSession* panelSession = nullptr;
// Points at the host's sceneShown. It is set and cleared together with panelSession, so a test of
// that one pointer covers both.
const int* panelScene = nullptr;

// Takes the options by non-const reference because the key script is moved out of them:
// options.keys must not be read afterwards.
AppletSession::Settings SessionSettings(WebOptions& options)
{
    AppletSession::Settings settings;
    settings.name = "demo3d";
    settings.out = stderr;
    settings.clock = options.clock;
    settings.frameMs = WebOptions::kFrameMs;
    settings.seeded = options.seeded;
    settings.seed = options.seed;
    settings.width = WebHost::kWidth;
    settings.height = WebHost::kHeight;
    settings.fileRoot = WebHost::kModuleFolder;
    // The tables are static, so the pointers stay good for as long as the session may call through
    // them.
    settings.glTable = options.drawShotsOnly ? &kGatedTable : &kEs1Table;
    settings.eglTable = &WebEgl::table;
    settings.keys = std::move(options.keys);
    return settings;
}

}  // namespace

// The session is built from options, and egl from the session's census. Members are initialised in
// the order the class declares them, so that order must stay options, session, egl.
WebHost::WebHost(WebOptions options_)
    : options(std::move(options_)),
      session(SessionSettings(options), *this),
      egl(session.Census(), [this] { FramePresented(); })
{
    // Frames count from 1 and none has been presented yet, so this decides for the first one.
    // FramePresented decides for each later frame.
    drawing = !options.drawShotsOnly || options.shots.count(1) > 0;
    // The page must not block: a wait for a timer lets the browser turn, and ends early
    // when the page hears something, which the loop then takes first.
    session.TheClock().SetWait([this](uint64_t ms) { WaitForTimer(ms); });
}

// The panel can be asked for after the run, so its pointers must not outlive the session and scene
// they point into.
WebHost::~WebHost()
{
    panelSession = nullptr;
    panelScene = nullptr;
}

void WebHost::WaitForTimer(uint64_t ms)
{
    // Clamped before narrowing: a wait of 4294967296 ms would otherwise become 0 and return at
    // once.
    Page::WaitForMs(static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX)));
    // The browser has just had its turn, so both limits that FramePresented checks, time and
    // frames, start again from here.
    turnStartedMs = Page::NowMs();
    turnStartedFrame = session.Presented();
}

void WebHost::FramePresented()
{
    playlist.FrameDrawn(session.TheClock().Uptime());
    int scene = playlist.Scene();
    // A scene number outside the table is never used as an index, and leaves the last name shown.
    // The page is told only when the scene changes.
    if (scene != sceneShown && scene >= 0 && scene < PlaylistClock::kScenes) {
        sceneShown = scene;
        Page::ShowScene(PlaylistClock::kSceneNames[scene]);
    }
    session.FramePresented();
    // Read after the session has counted this frame, so it is this frame's own number, and the
    // shots, leave and hide options below compare against it.
    const uint64_t presented = session.Presented();
    Page::FramePresented(presented);
    // Read before the waits below return to the browser and before Freeze. If no surface is
    // current there is nothing to read and the shot is left out.
    if (options.shots.count(presented) > 0) {
        std::vector<uint8_t> rgba;
        uint32_t width = 0;
        uint32_t height = 0;
        if (egl.ReadPixels(&rgba, &width, &height)) {
            Page::AddShot(presented, rgba.data(), width, height);
        }
    }
    // Tested for equality, so this happens at one frame only, and not at all if the run ends
    // earlier.
    if (presented == options.leaveAtFrame) {
        Page::LeaveSoon();
    }
    if (presented == options.hideAtFrame) {
        Page::HideFor(options.hiddenMs);
    }
    bool last = presented >= options.frames;
    // Looks one frame ahead, since the applet's next GL calls belong to the next frame. With shots
    // at 1 and 5, presenting frame 4 turns drawing on and presenting frame 5 turns it off.
    drawing = !options.drawShotsOnly || options.shots.count(presented + 1) > 0;
    // A paced run gives way to the display at each frame. An unpaced one runs on until its turn is
    // longer than kLongestTurnMs or holds kMostFramesPerTurn frames, then waits 0 ms so the
    // browser can act. A page that is leaving is not waited for.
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

// The frame printed is the count at delivery, not the one stored in the step. Suspend and resume
// are printed for scripted steps too; other scripted steps print nothing.
void WebHost::StepDelivering(const KeyScript::Step& step, bool scripted)
{
    if (step.action == KeyScript::Action::Suspend || step.action == KeyScript::Action::Resume) {
        // In the handset's key-script words, so that a run can be replayed there.
        std::printf("demo3d: frame %llu: %s\n", static_cast<unsigned long long>(session.Presented()),
                    step.action == KeyScript::Action::Suspend ? "suspend" : "resume");
        std::fflush(stdout);
    } else if (!scripted) {
        // What the person pressed, as a step of the handset's --keys.
        std::printf("demo3d: key step %s\n",
                    KeyScript::Format(KeyScript::Step{session.Presented(), step.action, step.code}).c_str());
        std::fflush(stdout);
    }
}

void WebHost::EventSending(uint16_t event, uint16_t) { playlist.EventSending(event, session.TheClock().Uptime()); }

void WebHost::EventHandled(uint16_t event, uint16_t wordParam)
{
    playlist.EventHandled(event, wordParam, session.TheClock().Uptime());
    if (event == PLATFORM_EVENT_APP_SUSPEND || event == PLATFORM_EVENT_APP_RESUME) {
        ShowSuspended();
    }
}

void WebHost::TimerFired() { playlist.ControlReturned(session.TheClock().Uptime()); }

void WebHost::ShowSuspended()
{
    // This is the control's own state, which AwaitPerson tests apart from a suspension by the
    // script. Remembering what was shown keeps the page from being told the same state twice.
    bool suspended = session.Control().Suspended();
    if (suspended != shownSuspended) {
        shownSuspended = suspended;
        Page::ShowState(suspended ? Page::RunState::Paused : Page::RunState::Running);
    }
}

// Empties the page's queue and returns false when the run should end, either because a stop was
// asked for or because the page is leaving.
bool WebHost::TakeInput()
{
    WindowControl& control = session.Control();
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
                // Goes on to the next page event. A break here would leave only the inner switch,
                // and the event would be handled as the Stop that user starts with.
                continue;
            }
            break;
        }
        case PageEvent::Kind::PadPress:
            // Pad events already carry a key code, so they skip the keyboard mapping.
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
        case PageEvent::Kind::Pause:
            user = UserEvent{UserEvent::Kind::TogglePause};
            break;
        case PageEvent::Kind::Reload:  // the page starts the next run
        case PageEvent::Kind::Stop:
        case PageEvent::Kind::None:
            user = UserEvent{UserEvent::Kind::Stop};
            break;
        }
        // One event can give several steps, or none. All of them are delivered before the stop is
        // looked at, so those that come with a stop still reach the applet.
        for (const KeyScript::Step& step : control.Handle(user, session.Presented())) {
            session.Deliver(step, false);
        }
        if (control.StopAsked()) {
            // Remembered so that Run does not report the script's remaining steps as undelivered.
            // Events still queued after the stop are left unread.
            stopAsked = true;
            return false;
        }
    }
    return !Page::Leaving();
}

// Plants the leftovers named in the options once the applet is gone, so that the counts in the
// final report can be seen to rise.
void WebHost::AppletReleased()
{
    if (options.leftovers.count("timer") > 0) {
        // Never fired: the queue forgets it once it is counted.
        static PlatformCallback planted{};
        // The queue keeps the callback's address after this function returns, which is why the
        // callback is static.
        session.TheShell().Timers().Arm(1000, &planted);
    }
    if (options.leftovers.count("block") > 0) {
        Heap& heap = session.TheHeap();
        heap.Tag(heap.Allocate(32), "leftover", 1);
    }
    if (options.leftovers.count("surface") > 0) {
        // The applet has terminated its display; a surface needs it initialised again.
        EGLDisplay display = egl.GetDisplay(EGL_DEFAULT_DISPLAY);
        EGLConfig config = nullptr;
        EGLint count = 0;
        void* window = nullptr;
        PlatformBitmap* bitmap = session.DeviceBitmap().Face();
        if (egl.Initialize(display, nullptr, nullptr) && egl.GetConfigs(display, &config, 1, &count) && count == 1 &&
            bitmap->table->QueryInterface(bitmap, PLATFORM_INTERFACE_NATIVE_WINDOW, &window) == PLATFORM_SUCCESS) {
            egl.CreateWindowSurface(display, config, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
            auto* object = static_cast<PlatformInterface*>(window);
            // Gives back the reference that QueryInterface returned. The surface holds its own
            // reference to the bitmap, and is deliberately not destroyed.
            object->table->Release(object);
        }
    }
}

// The frame count is tested as well as finished, because finished is set only by a swap: with
// frames at 0 no turn begins at all.
bool WebHost::TurnBegins() { return !finished && session.Presented() < options.frames; }

bool WebHost::AwaitPerson()
{
    if (Page::Leaving()) {
        return false;
    }
    // The script suspended the applet and has nothing more to say: the run ends there, as
    // on the handset (unless the person paused it too, who then says when it goes on).
    if (session.ScriptSuspended() && !session.Control().Suspended()) {
        // The reason is kept for Run, which shows it instead of the plain frame count.
        endedBecause = session.ReportScriptSuspension();
        return false;
    }
    Page::WaitForEvent();
    return true;
}

// Blocks are always listed, the other counts only when above zero. 300 frames with one timer left
// give "done frames=300 live_blocks=0 timers=1".
std::string WebHost::DoneTitle(uint64_t frames, const AppletSession::Leftovers& left)
{
    std::string title = "done frames=" + std::to_string(frames) + " live_blocks=" + std::to_string(left.blocks);
    const std::pair<const char*, uint64_t> others[] = {
        {"live_objects", left.objects}, {"surfaces", left.surfaces},   {"contexts", left.contexts},
        {"timers", left.timers},        {"misuses", left.misuses},     {"stale_uses", left.staleUses}};
    for (const auto& other : others) {
        if (other.second > 0) {
            title += " " + std::string(other.first) + "=" + std::to_string(other.second);
        }
    }
    return title;
}

int WebHost::Run()
{
    Page::Layout(kWidth, kHeight, options.screenOnly);
    panelSession = &session;
    panelScene = &sceneShown;
    Page::ShowState(Page::RunState::Running);
    turnStartedMs = Page::NowMs();
    if (session.Start(&AEEMod_Load)) {
        session.Play(*this);
        // A page left early ends its run on purpose.
        if (!Page::Leaving() && !stopAsked) {
            session.ReportUndelivered();
        }
    }
    // Runs even when Start failed, and comes before the leftovers and the status are read.
    session.Finish();
    const AppletSession::Leftovers& left = session.Left();
    std::printf("demo3d: stopped after %llu frames; %zu live platform blocks, %zu live interface objects\n",
                static_cast<unsigned long long>(session.Presented()), left.blocks, left.objects);
    std::fflush(stdout);
    int status = session.Status(false);
    const std::string frames = std::to_string(session.Presented());
    // The order of these tests matters: a failure is shown before any reason for stopping, and a
    // start that failed before a run that stalled. MadeWebGl tells a browser without WebGL 2 from
    // an applet that failed for another reason.
    if (status != 0 && !session.Started()) {
        Page::ShowState(Page::RunState::Error, egl.MadeWebGl() ? "The applet did not start; the console says why."
                                                               : "This browser gives the page no WebGL 2 context, "
                                                                 "which the applet draws with.");
    } else if (status != 0) {
        Page::ShowState(Page::RunState::Error, "The applet stopped drawing frames after " + frames +
                                                   " of them, so the run was stopped; the console says more.");
    } else if (!endedBecause.empty()) {
        Page::ShowState(Page::RunState::Stopped, "Stopped: " + endedBecause + ".");
    } else if (finished) {
        Page::ShowState(Page::RunState::Stopped, "Stopped after the " + frames + " frames asked for.");
    } else {
        Page::ShowState(Page::RunState::Stopped, "Stopped after " + frames + " frames.");
    }
    // Set last, so by the time the title says done the console line is flushed and the page shows
    // its final state.
    Page::SetTitle(DoneTitle(session.Presented(), left));
    return status;
}

// For page.js while the heap panel (F2, the Heap button) is open: its lines now, from the
// session's figures, as PageJson gives them; an empty array between runs, when the page
// keeps the last.
extern "C" EMSCRIPTEN_KEEPALIVE const char* demo3d_heap_panel()
{
    // Static because the page reads the text after this returns. The pointer holds only until the
    // next call, which replaces the string.
    static std::string json;
    std::vector<PanelLine> lines;
    if (panelSession != nullptr) {
        PanelFigures figures;
        // Assigns only the session's part of the figures; the panel's own fields are filled in
        // separately below.
        static_cast<SessionFigures&>(figures) = panelSession->Figures();
        figures.glCountable = false;  // the page's GL table does not count
        figures.nowMs = panelSession->TheClock().NowMs();
        const int scene = *panelScene;
        // Before a scene is known, or for a number outside the table, the panel gets an empty
        // name.
        const bool known = scene >= 0 && scene < PlaylistClock::kScenes;
        lines = HeapPanel::Lines(figures, known ? PlaylistClock::kSceneNames[scene] : "", false, 0);
    }
    json = PageJson::Panel(lines);
    return json.c_str();
}
