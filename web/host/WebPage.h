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
bool TakeEvent(PageEvent* event);
// True once the page is going away: nothing may wait any more.
bool Leaving();
void SetTitle(const std::string& title);
void SayError(const std::string& text);
// Keeps a frame's pixels (8-bit RGBA, rows bottom-up) in the page for tests to read.
void AddShot(uint64_t frame, const uint8_t* rgba, uint32_t width, uint32_t height);
double NowMs();
// The page hears that it is being left (pagehide) after ms, as when the person goes.
void LeaveAfter(uint64_t ms);
// The page hears that the tab is hidden at fromMs and shown again at untilMs.
void HideBetween(uint64_t fromMs, uint64_t untilMs);

}  // namespace Page

#endif
