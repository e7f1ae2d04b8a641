// The page around the run (page.js holds its side): the address's fragment, waiting
// without blocking the browser, what the person did, the title and the test shots.
// Waiting suspends the run (Asyncify) and lets the browser turn; whatever the page hears
// meanwhile (keys, the tab hidden or shown, the page going away) is queued, and the run
// takes it between timer callbacks, so nothing runs while a batch of frames is suspended.
#ifndef DEMO3D_WEB_PAGE_H
#define DEMO3D_WEB_PAGE_H

#include <cstdint>
#include <string>

struct PageEvent {
    enum class Kind {
        None,
        KeyDown,     // a keyboard key: DOM code and key, shift, repeat
        KeyUp,       // the same, released
        PadPress,    // an on-screen keypad button, with the platform's code
        PadRelease,
        Hidden,      // the tab went out of sight
        Shown,       // and came back
        Stop,        // the page is going away
        Pause,       // the page's pause button, or a tap on the pause overlay
        Reload,      // the address's options changed: this run stops, another begins
    };

    Kind kind = Kind::None;
    uint16_t code = 0;  // PadPress, PadRelease
    bool shift = false;
    bool repeat = false;
    std::string domCode;  // KeyDown, KeyUp: KeyboardEvent.code
    std::string domKey;   // and KeyboardEvent.key
};

namespace Page {

std::string Fragment();
// Lays the page out for the device's screen: the canvas at that size, with or without
// the keypad and the words around it.
void Layout(uint32_t width, uint32_t height, bool screenOnly);
// Until the display's next refresh, or the page's going away.
void WaitForDisplay();
// Until ms have passed or the page heard something, whichever comes first; 0 just lets
// the browser turn.
void WaitForMs(uint32_t ms);
// Until the page hears something.
void WaitForEvent();
// After a run: until the person asks for another (the restart button, or a changed
// address); false when the page is going away instead. What was queued for the last run
// is dropped.
bool WaitForRestart();
bool TakeEvent(PageEvent* event);
// True once the page is going away: nothing may wait any more.
bool Leaving();
void SetTitle(const std::string& title);
// What the page shows of the run: running, paused, or stopped with why (the text in the
// page's words); an error stops the run too and is shown over the screen.
enum class RunState { Running, Paused, Stopped, Error };
void ShowState(RunState state, const std::string& text = "");
void SayError(const std::string& text);
// The scene on show, by name.
void ShowScene(const char* name);
// The frame rate the page shows counts these.
void FramePresented(uint64_t frame);
// Keeps a frame's pixels (8-bit RGBA, rows bottom-up) in the page for tests to read.
void AddShot(uint64_t frame, const uint8_t* rgba, uint32_t width, uint32_t height);
double NowMs();
// At the browser's next turn the page hears that it is being left (pagehide), as when
// the person goes.
void LeaveSoon();
// The page hears now that the tab is hidden, and that it is shown again ms later.
void HideFor(uint64_t ms);

}  // namespace Page

#endif
