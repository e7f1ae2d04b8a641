// The window presenter: shows every presented frame of the device bitmap (inside the
// handset's picture when it has a skin) at the largest whole-number scale that fits the
// window, centred, resizable and in full screen; holds presented frames to a steady rate
// as a display's refresh would, and turns the keyboard, and the mouse on the skin's keys,
// into the keypad; a held key is drawn lit. Built with SDL2 (SdlWindow.cpp) when the build
// finds it, otherwise NoWindow.cpp stands in and no window can be opened.
#ifndef DEMO3D_HOST_WINDOW_H
#define DEMO3D_HOST_WINDOW_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "HeapPanel.h"
#include "Presenter.h"
#include "Skin.h"
#include "UserInput.h"

struct WindowSettings {
    uint32_t width;   // the device bitmap's size
    uint32_t height;
    uint32_t scale;   // the window's first scale; 0: the largest at which it fits the display
    uint32_t fps;     // presented frames per second, at most
    const Skin* skin = nullptr;  // the handset around the screen; null: the bare screen
    // Called when the display server goes away under the window; it ends the run and
    // does not return.
    std::function<void()> displayLost;
    // What the heap panel (F2) shows, asked for whenever the panel is drawn: with each
    // frame presented, and on a redraw while the applet is paused, so that a panel turned
    // on then shows that moment's figures at once.
    std::function<PanelFigures()> figures;
};

class Window : public Presenter {
public:
    static constexpr uint32_t kLargestScale = 16;
    static constexpr uint32_t kDefaultFps = 60;
    static constexpr uint32_t kLargestFps = 1000;

    // False when this handset was built without a window backend.
    static bool Built();
    // Whether a window could be opened: a display is named (DISPLAY or WAYLAND_DISPLAY)
    // and the backend opens it with a video driver that shows windows (x11 or wayland,
    // not SDL's offscreen or dummy ones); otherwise why not.
    static bool Available(std::string* why);
    // The open window, or null with the reason in error.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string* error);

    // The next thing the person did, when there is one; Wait blocks until there is, or
    // for at most the time given (false then), so that the caller can look at its own
    // reasons to stop.
    virtual bool Poll(UserEvent* event) = 0;
    virtual bool Wait(UserEvent* event, int patienceMs) = 0;
    // Shown in the title, so that a paused window says why nothing moves.
    virtual void ShowSuspended(bool suspended) = 0;
    // The scene on show, for the title.
    virtual void ShowScene(const std::string& scene) = 0;
};

#endif
