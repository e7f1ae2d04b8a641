// The window backend on SDL2. The window is drawn through its plain (software) surface:
// an OpenGL renderer would make its own context current on the applet's thread and take
// the applet's GL calls away from its EGL context.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "Controls.h"
#include "Display.h"
#include "DisplayProbe.h"
#include "FramePacer.h"
#include "ThreadMark.h"
#include "KeyboardMap.h"
#include "LeakChecked.h"
#include "PngSnapshots.h"
#include "SkinComposer.h"
#include "FrameRateGauge.h"
#include "Window.h"
#include "WindowLayout.h"
#include "WindowText.h"
#include "X11Title.h"
#include "XConnectionWatch.h"

namespace {

constexpr char kTitle[] = "demo3d";
constexpr auto kTitleEvery = std::chrono::milliseconds(500);
// Around the picture when the window is larger than it: the colour behind the skin.
constexpr const uint8_t* kBackground = SkinComposer::kBackground;
// How long a window manager may take to put its frame around a new window.
constexpr auto kFramePatience = std::chrono::milliseconds(400);

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

void ConfigureSdl()
{
    // The window's surface must never be one that SDL draws with OpenGL behind the scenes.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl-C and SIGTERM are the handset's (Interruption), not a quit event of SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

bool Named(const char* value) { return value != nullptr && *value != '\0'; }

// NAME=value as it can be shown on one line: at most a few dozen characters, control
// bytes and other bytes than printable ASCII escaped.
std::string Setting(const char* name, const char* value)
{
    constexpr size_t kShown = 60;
    std::string shown = std::string(name) + "=";
    size_t length = std::strlen(value);
    for (size_t i = 0; i < length && i < kShown; ++i) {
        auto byte = static_cast<unsigned char>(value[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
    }
    return shown + (length > kShown ? "..." : "");
}

// Starts SDL's video on a driver that shows windows (x11, wayland), trying only those
// whose display is named. SDL would otherwise fall back to its offscreen driver when the
// named display is not there, and a window that nobody sees would pass for one.
// "DISPLAY=:0 or WAYLAND_DISPLAY=wayland-0", as far as they are set.
std::string DisplaysNamed()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string displays = Named(x11) ? Setting("DISPLAY", x11) : "";
    if (Named(wayland)) {
        displays += (displays.empty() ? "" : " or ") + Setting("WAYLAND_DISPLAY", wayland);
    }
    return displays;
}

bool StartVideo(std::string* why)
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!Named(x11) && !Named(wayland)) {
        *why = "no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    ConfigureSdl();
    // A driver chosen in SDL_VIDEODRIVER stands, and is held to the same rule below.
    if (!Named(std::getenv("SDL_VIDEODRIVER"))) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, Named(x11) && Named(wayland) ? "x11,wayland" : Named(x11) ? "x11" : "wayland");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = "no display answers at " + DisplaysNamed() + " (SDL: " + SDL_GetError() + ")";
        SDL_Quit();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        *why = "SDL's video driver " + std::string(driver != nullptr ? driver : "(none)") + " shows no window (" +
               Setting("SDL_VIDEODRIVER", chosen != nullptr ? chosen : "") + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return false;
    }
    return true;
}

class SdlWindow : public Window {
public:
    SdlWindow(const WindowSettings& settings_, std::unique_ptr<SkinComposer> composer_, SDL_Window* window_,
              std::unique_ptr<WindowText> text_)
        : settings(settings_),
          composer(std::move(composer_)),
          text(std::move(text_)),
          window(window_),
          picture{static_cast<int32_t>(composer != nullptr ? composer->Width() : settings.width),
                  static_cast<int32_t>(composer != nullptr ? composer->Height() : settings.height)},
          layout(picture, picture, 1),
          pacer(settings_.fps),
          rateStart(std::chrono::steady_clock::now())
    {
        settings.skin = nullptr;  // the composer holds its own copy
        Relayout();
        ShowTitle();
    }

    ~SdlWindow() override
    {
        text.reset();
        SDL_FreeSurface(scaled);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }

    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void Present(const Bitmap& bitmap, uint64_t frame) override
    {
        lastBitmap = &bitmap;
        lastFrame = frame;
        FramePacer::Clock::duration hold = pacer.Hold(FramePacer::Clock::now());
        if (hold > FramePacer::Clock::duration::zero()) {
            ThreadMark::Waiting idle;
            std::this_thread::sleep_for(hold);
        }
        Redraw();
        CountFrame();
    }

    bool Poll(UserEvent* event) override
    {
        SDL_Event happened;
        while (SDL_PollEvent(&happened) != 0) {
            if (Translate(happened, event)) {
                return true;
            }
        }
        return false;
    }

    bool Wait(UserEvent* event, int patienceMs) override
    {
        SDL_Event happened;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
        for (;;) {
            ThreadMark::Waiting idle;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || SDL_WaitEventTimeout(&happened, static_cast<int>(left.count())) == 0) {
                return false;
            }
            if (Translate(happened, event)) {
                return true;
            }
        }
    }

    // A screenshot asked for and not written fails the run, as a snapshot does.
    bool Failed() const override { return screenshotFailed; }

    void ShowSuspended(bool suspended_) override
    {
        suspended = suspended_;
        if (!suspended) {
            ResetRate();
        }
        gauge.Forget();
        ShowTitle();
        Redraw();
    }

    void ShowScene(const std::string& scene_) override
    {
        scene = scene_;
        ShowTitle();
    }


private:
    // What changes first, as a window manager cuts a long title at its end: the scene and
    // the frame rate, or that the applet is paused; then the program and the skin.
    void ShowTitle()
    {
        std::string status = scene;
        std::string state = suspended ? "paused" : gauge.Known() ? std::to_string(gauge.Shown()) + " fps" : "";
        if (!state.empty()) {
            status += (status.empty() ? "" : " \u00b7 ") + state;
        }
        std::string title = status.empty() ? std::string(kTitle) : status + " \u2014 " + kTitle;
        if (composer != nullptr) {
            title += " (" + composer->Shown().name + ")";
        }
        SetUtf8Title(window, title);
    }

    // Where the pointer is, in the skin's picture.
    const KeyRegion* KeyUnder(int32_t x, int32_t y) const
    {
        int32_t pictureX = 0;
        int32_t pictureY = 0;
        if (composer == nullptr || !layout.PictureAt(x, y, &pictureX, &pictureY)) {
            return nullptr;
        }
        return composer->Shown().KeyAt(pictureX, pictureY);
    }

    // The key the mouse holds is let go: the person released the button, or the
    // pointer left the key or the window.
    bool LetGoOfMouseKey(UserEvent* event)
    {
        if (!mouseHolds) {
            return false;
        }
        mouseHolds = false;
        *event = UserEvent{UserEvent::Kind::KeyRelease, mouseKey};
        Redraw();
        return true;
    }

    bool TranslateMouse(const SDL_Event& happened, UserEvent* event)
    {
        switch (happened.type) {
        case SDL_MOUSEBUTTONDOWN: {
            if (happened.button.button != SDL_BUTTON_LEFT || mouseHolds) {
                return false;
            }
            const KeyRegion* key = KeyUnder(happened.button.x, happened.button.y);
            if (key == nullptr) {
                return false;
            }
            mouseHolds = true;
            mouseKey = key->Code();
            *event = UserEvent{UserEvent::Kind::KeyPress, mouseKey};
            Redraw();
            return true;
        }
        case SDL_MOUSEBUTTONUP:
            return happened.button.button == SDL_BUTTON_LEFT && LetGoOfMouseKey(event);
        case SDL_MOUSEMOTION: {
            if (!mouseHolds) {
                return false;
            }
            const KeyRegion* key = KeyUnder(happened.motion.x, happened.motion.y);
            return (key == nullptr || key->Code() != mouseKey) && LetGoOfMouseKey(event);
        }
        default:
            return false;
        }
    }

    void KeyboardHolds(uint16_t code, bool down)
    {
        if (down) {
            keyboardHeld.push_back(code);
        } else {
            auto found = std::find(keyboardHeld.begin(), keyboardHeld.end(), code);
            if (found != keyboardHeld.end()) {
                keyboardHeld.erase(found);
            }
        }
        if (composer != nullptr && composer->Shown().KeyWithCode(code) != nullptr) {
            Redraw();
        }
    }

    bool Translate(const SDL_Event& happened, UserEvent* event)
    {
        switch (happened.type) {
        case SDL_QUIT:
            *event = UserEvent{UserEvent::Kind::Stop};
            return true;
        case SDL_WINDOWEVENT:
            switch (happened.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                *event = UserEvent{UserEvent::Kind::FocusLost};
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                *event = UserEvent{UserEvent::Kind::FocusGained};
                return true;
            case SDL_WINDOWEVENT_CLOSE:
                *event = UserEvent{UserEvent::Kind::Stop};
                return true;
            case SDL_WINDOWEVENT_LEAVE:
                return LetGoOfMouseKey(event);
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Relayout();
                Redraw();
                return false;
            case SDL_WINDOWEVENT_EXPOSED:
                Redraw();
                return false;
            default:
                return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyboardCommand command = keyboard.Handle(happened.key);
            switch (command.kind) {
            case KeyboardCommand::Kind::Press:
                KeyboardHolds(command.code, true);
                *event = UserEvent{UserEvent::Kind::KeyPress, command.code};
                return true;
            case KeyboardCommand::Kind::Release:
                KeyboardHolds(command.code, false);
                *event = UserEvent{UserEvent::Kind::KeyRelease, command.code};
                return true;
            case KeyboardCommand::Kind::Stop:
                *event = UserEvent{UserEvent::Kind::Stop};
                return true;
            case KeyboardCommand::Kind::TogglePause:
                *event = UserEvent{UserEvent::Kind::TogglePause};
                return true;
            case KeyboardCommand::Kind::Screenshot:
                TakeScreenshot();
                return false;
            case KeyboardCommand::Kind::ToggleFullScreen:
                ToggleFullScreen();
                return false;
            case KeyboardCommand::Kind::ToggleHelp:
                helpShown = !helpShown;
                Redraw();
                return false;
            case KeyboardCommand::Kind::ToggleHeapPanel:
                ToggleHeapPanel();
                return false;
            case KeyboardCommand::Kind::None:
                return false;
            }
            return false;
        }
        default:
            return TranslateMouse(happened, event);
        }
    }

    // The last frame again, in the handset's picture with the keys held now lit.
    void Redraw()
    {
        if (lastBitmap == nullptr) {
            return;
        }
        if (composer == nullptr) {
            Draw(*lastBitmap, layout.Scale());
            return;
        }
        std::vector<uint16_t> held = keyboardHeld;
        if (mouseHolds) {
            held.push_back(mouseKey);
        }
        // Composed at the window's scale from the skin's own rendering at that size.
        Draw(composer->Compose(*lastBitmap, held), 1);
    }

    // Desktop full screen: the display's own mode stays, the picture is laid out on it as
    // in a window of that size.
    void ToggleFullScreen()
    {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "handset: %s\n", SdlError("cannot switch full screen").c_str());
            return;
        }
        Relayout();
        Redraw();
    }

    bool FullScreen() const
    {
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    // The heap panel stands beside the picture in a window, which grows to make room for
    // it; in full screen it lies over the device's screen.
    bool PanelBeside() const { return heapShown && !FullScreen(); }

    void ToggleHeapPanel()
    {
        heapShown = !heapShown;
        if (!FullScreen()) {
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window, &width, &height);
            int panel = kPanelWidth * static_cast<int>(layout.Scale());
            SDL_SetWindowMinimumSize(window, picture.width + (heapShown ? kPanelWidth : 0), picture.height);
            SDL_SetWindowSize(window, heapShown ? width + panel : std::max(picture.width, width - panel), height);
        }
        Relayout();
        Redraw();
    }

    // The picture's scale and place for the window's size now.
    void Relayout()
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        AreaSize shown = PanelBeside() ? AreaSize{picture.width + kPanelWidth, picture.height} : picture;
        layout = WindowLayout(shown, AreaSize{width, height}, Window::kLargestScale);
        if (composer != nullptr) {
            composer->SetScale(layout.Scale());
        }
        int32_t scaledWidth = picture.width * static_cast<int32_t>(layout.Scale());
        int32_t scaledHeight = picture.height * static_cast<int32_t>(layout.Scale());
        if (scaled != nullptr && scaled->w == scaledWidth && scaled->h == scaledHeight) {
            return;
        }
        SDL_FreeSurface(scaled);
        scaled = SDL_CreateRGBSurfaceWithFormat(0, scaledWidth, scaledHeight, 32, SDL_PIXELFORMAT_RGB888);
        if (scaled == nullptr) {
            std::fprintf(stderr, "handset: %s\n", SdlError("SDL cannot make the window's picture").c_str());
            return;
        }
        // Until the first frame comes, the picture is black rather than whatever was there.
        SDL_FillRect(scaled, nullptr, 0);
    }

    // Nearest-neighbour by a whole factor (1 for the composed picture, which is at the
    // window's scale already), from the same 8-bit RGB that snapshots hold, so that the
    // window shows exactly the snapshot's pixels, only larger.
    void Draw(const Bitmap& bitmap, uint32_t scale)
    {
        if (scaled == nullptr || (SDL_MUSTLOCK(scaled) && SDL_LockSurface(scaled) != 0)) {
            return;
        }
        uint32_t width = std::min(bitmap.Width(), static_cast<uint32_t>(scaled->w) / scale);
        uint32_t height = std::min(bitmap.Height(), static_cast<uint32_t>(scaled->h) / scale);
        rgbRow.resize(static_cast<size_t>(bitmap.Width()) * 3);
        auto* pixels = static_cast<uint8_t*>(scaled->pixels);
        for (uint32_t row = 0; row < height; ++row) {
            bitmap.RowAsRgb8(row, rgbRow.data());
            auto* first = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(row) * scale * scaled->pitch);
            uint32_t* out = first;
            for (uint32_t column = 0; column < width; ++column) {
                const uint8_t* rgb = rgbRow.data() + column * 3;
                uint32_t pixel = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
                for (uint32_t copy = 0; copy < scale; ++copy) {
                    *out++ = pixel;
                }
            }
            for (uint32_t copy = 1; copy < scale; ++copy) {
                std::memcpy(pixels + (static_cast<size_t>(row) * scale + copy) * scaled->pitch, first,
                            static_cast<size_t>(width) * scale * 4);
            }
        }
        if (SDL_MUSTLOCK(scaled)) {
            SDL_UnlockSurface(scaled);
        }
        DrawOverlays();
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (target == nullptr || !Show(target) || SDL_UpdateWindowSurface(window) != 0) {
            if (!drawFailed) {
                std::fprintf(stderr, "handset: %s\n", SdlError("cannot draw into the window").c_str());
                drawFailed = true;
            }
        }
    }

    // The device's screen in the picture at the window's scale.
    TextBox ScreenBox() const
    {
        if (composer == nullptr) {
            return TextBox{0, 0, scaled->w, scaled->h};
        }
        int scale = static_cast<int>(layout.Scale());
        const SkinRect& screen = composer->Shown().screen;
        return TextBox{screen.x * scale, screen.y * scale, screen.width * scale, screen.height * scale};
    }

    // What the window says over the picture: that the applet is paused, and the controls
    // (from the one table of them) while h or F1 shows them.
    void DrawOverlays()
    {
        if (text == nullptr) {
            return;
        }
        int scale = static_cast<int>(layout.Scale());
        if (suspended && !helpShown) {
            // A band across the screen's last eighth, the frame left to see above it.
            TextBox screen = ScreenBox();
            TextBox band{screen.x, screen.y + screen.height - screen.height / 8, screen.width, screen.height / 8};
            text->DrawBox(scaled, band, {TextLine{"Paused \u2014 p to resume", true, false}},
                          std::max(10, std::min(band.height / 2, screen.width / 15)), true);
        }
        if (heapShown && !PanelBeside() && !helpShown) {
            text->DrawBox(scaled, ScreenBox(), PanelLines(),
                          PanelTextSize(), false);
        }
        if (helpShown) {
            std::vector<TextLine> lines = {{"Controls (h or F1 hides this)", true, false}};
            for (const Control& control : Controls()) {
                lines.push_back(TextLine{control.keyboard, true, false});
                lines.push_back(TextLine{control.action, false, true});
            }
            lines.push_back(TextLine{"", false, false});
            lines.push_back(TextLine{Controls::Note(), false, false});
            TextBox whole{0, 0, scaled->w, scaled->h};
            text->DrawBox(scaled, whole, lines, std::max(8, std::min(11 * scale, whole.height / 40)), false);
        }
    }

    int PanelTextSize() const { return 10 * static_cast<int>(layout.Scale()); }

    std::vector<TextLine> PanelLines() const
    {
        return WindowText::OfPanel(HeapPanel::Lines(settings.figures ? settings.figures() : PanelFigures{}, scene,
                                                     gauge.Known(), gauge.Shown()));
    }

    // The picture in its place on the window's surface, the background around it, and
    // the heap panel beside it when there.
    bool Show(SDL_Surface* target)
    {
        if (PanelBeside() && text != nullptr) {
            Uint32 background = SDL_MapRGB(target->format, kBackground[0], kBackground[1], kBackground[2]);
            SDL_Rect place{layout.Left(), layout.Top(), scaled->w, scaled->h};
            int scale = static_cast<int>(layout.Scale());
            TextBox panel{layout.Left() + scaled->w, layout.Top(), kPanelWidth * scale, scaled->h};
            if (SDL_FillRect(target, nullptr, background) != 0 || SDL_BlitSurface(scaled, nullptr, target, &place) != 0) {
                return false;
            }
            text->DrawBox(target, panel, PanelLines(),
                          PanelTextSize(), false);
            return true;
        }
        Uint32 background = SDL_MapRGB(target->format, kBackground[0], kBackground[1], kBackground[2]);
        int left = layout.Left();
        int top = layout.Top();
        int right = left + scaled->w;
        int bottom = top + scaled->h;
        SDL_Rect margins[4] = {{0, 0, target->w, top},
                               {0, bottom, target->w, target->h - bottom},
                               {0, top, left, scaled->h},
                               {right, top, target->w - right, scaled->h}};
        for (const SDL_Rect& margin : margins) {
            if (margin.w > 0 && margin.h > 0 && SDL_FillRect(target, &margin, background) != 0) {
                return false;
            }
        }
        SDL_Rect place{left, top, scaled->w, scaled->h};
        return SDL_BlitSurface(scaled, nullptr, target, &place) == 0;
    }

    void ResetRate()
    {
        rateStart = std::chrono::steady_clock::now();
        rateFrames = 0;
    }

    void CountFrame()
    {
        auto now = std::chrono::steady_clock::now();
        ++rateFrames;
        auto elapsed = now - rateStart;
        if (elapsed < kTitleEvery || suspended) {
            return;
        }
        double seconds = std::chrono::duration<double>(elapsed).count();
        if (gauge.Measure(rateFrames, seconds)) {
            ShowTitle();
        }
        rateStart = now;
        rateFrames = 0;
    }

    void TakeScreenshot()
    {
        if (lastBitmap == nullptr) {
            std::fprintf(stderr, "handset: no frame has been presented yet, so there is no screenshot to take\n");
            return;
        }
        char name[64];
        std::snprintf(name, sizeof name, "screenshot-%06llu", static_cast<unsigned long long>(lastFrame));
        std::error_code error;
        std::filesystem::path path = std::filesystem::current_path(error) / (std::string(name) + ".png");
        for (int other = 2; std::filesystem::exists(path, error); ++other) {
            path.replace_filename(std::string(name) + "-" + std::to_string(other) + ".png");
        }
        std::string problem;
        if (!PngSnapshots::Write(*lastBitmap, path.string(), &problem)) {
            std::fprintf(stderr, "handset: cannot write the screenshot %s: %s\n", path.c_str(), problem.c_str());
            screenshotFailed = true;
            return;
        }
        std::fprintf(stderr, "handset: screenshot of frame %llu written to %s\n",
                     static_cast<unsigned long long>(lastFrame), path.c_str());
    }

    WindowSettings settings;
    std::unique_ptr<SkinComposer> composer;  // null: the bare screen
    std::unique_ptr<WindowText> text;        // null: no font, so no overlays
    bool helpShown = false;
    bool heapShown = false;
    static constexpr int32_t kPanelWidth = 200;  // beside the picture, in its pixels at scale 1
    SDL_Window* window;
    AreaSize picture;  // the composed picture's size (or the bare screen's)
    WindowLayout layout;
    SDL_Surface* scaled = nullptr;  // the picture at the layout's scale
    FramePacer pacer;
    FrameRateGauge gauge;
    KeyboardMap keyboard;
    std::vector<uint8_t> rgbRow;
    const Bitmap* lastBitmap = nullptr;  // the device bitmap, which outlives the frame loop
    uint64_t lastFrame = 0;
    bool suspended = false;
    bool drawFailed = false;
    std::string scene;
    std::vector<uint16_t> keyboardHeld;  // keypad keys held on the keyboard, by code
    bool mouseHolds = false;
    uint16_t mouseKey = 0;
    bool screenshotFailed = false;
    std::chrono::steady_clock::time_point rateStart;
    uint64_t rateFrames = 0;
};

}  // namespace

#ifdef DEMO3D_LEAK_CHECKED
// SDL opens D-Bus (for input methods) and leaves libdbus's own state for the process's
// end; this SDL cannot be told to shut it down. It is no leak of the handset's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// Nor is it worth a report on stderr, where the handset's own lines are counted.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

struct Frame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The window manager's frame around the window, once it has put one there; none at all
// without a window manager.
Frame FrameAround(SDL_Window* window)
{
    Frame frame;
    auto until = std::chrono::steady_clock::now() + kFramePatience;
    do {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
            (frame.top > 0 || frame.left > 0 || frame.bottom > 0 || frame.right > 0)) {
            return frame;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return Frame{};
}

// The window at the scale asked for (0: the largest that fits), never larger than fits
// the display's usable area with its frame, in the middle of that area.
void PlaceWindow(SDL_Window* window, AreaSize picture, uint32_t asked)
{
    Frame frame = FrameAround(window);
    SDL_Rect usable{0, 0, picture.width, picture.height};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        std::fprintf(stderr, "handset: %s; the window opens at scale %u\n",
                     SdlError("the display's size is not known").c_str(), asked > 0 ? asked : 1);
        SDL_SetWindowSize(window, picture.width * static_cast<int>(std::max(asked, 1u)),
                          picture.height * static_cast<int>(std::max(asked, 1u)));
        return;
    }
    AreaSize room{usable.w - frame.left - frame.right, usable.h - frame.top - frame.bottom};
    uint32_t fits = WindowLayout::LargestFit(picture, room, Window::kLargestScale);
    uint32_t scale = asked == 0 ? fits : std::min(asked, fits);
    if (asked > fits) {
        std::fprintf(stderr,
                     "handset: --scale %u does not fit the display (%dx%d usable, %dx%d of it inside the window's "
                     "frame); the window opens at scale %u\n",
                     asked, usable.w, usable.h, room.width, room.height, scale);
    }
    int width = picture.width * static_cast<int>(scale);
    int height = picture.height * static_cast<int>(scale);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, usable.x + frame.left + std::max(0, (room.width - width) / 2),
                          usable.y + frame.top + std::max(0, (room.height - height) / 2));
}

}  // namespace

bool Window::Built() { return true; }

bool Window::Available(std::string* why)
{
    // Asked aside: SDL waits for ever on a display that takes the connection and never replies.
    auto opens = [](std::string* answer) {
        if (!StartVideo(answer)) {
            return false;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return true;
    };
    return DisplayProbe::Ask(opens, DisplaysNamed(), why);
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error)
{
    if (!StartVideo(error)) {
        return nullptr;
    }
    if (settings.displayLost && std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        XConnectionWatch::Start(settings.displayLost);
    }
    std::unique_ptr<SkinComposer> composer;
    uint32_t frameWidth = settings.width;
    uint32_t frameHeight = settings.height;
    if (settings.skin != nullptr) {
        composer = std::make_unique<SkinComposer>(*settings.skin, settings.width, settings.height);
        frameWidth = composer->Width();
        frameHeight = composer->Height();
    }
    AreaSize picture{static_cast<int32_t>(frameWidth), static_cast<int32_t>(frameHeight)};
    // Hidden at scale 1 first: the scale that fits is known only once the window manager
    // has framed the window.
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture.width,
                                          picture.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        *error = SdlError("SDL cannot make the window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, picture.width, picture.height);
    SDL_ShowWindow(window);
    PlaceWindow(window, picture, settings.scale);
    std::string noText;
    std::unique_ptr<WindowText> text = WindowText::Open(&noText);
    if (text == nullptr) {
        std::fprintf(stderr, "handset: the window shows no help, pause or heap panel: %s\n", noText.c_str());
    }
    return std::make_unique<SdlWindow>(settings, std::move(composer), window, std::move(text));
}
