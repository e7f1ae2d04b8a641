/*
 * Carries calls between the C++ run and the page's JavaScript object. Each Page function converts
 * its arguments to plain ints, doubles and C strings and calls an EM_JS function, which forwards
 * them to Module.demo3dPage or the browser. The waits suspend the C++ stack through Asyncify, and
 * what the page queued meanwhile is then fetched one event at a time with TakeEvent. The two
 * exported functions at the end go the other way, from the page into C++.
 */
#include "WebPage.h"

#include <emscripten.h>

#include <vector>

#include "DomKeyboard.h"
#include "PageHelp.h"

// The JavaScript side lives in page.js (Module.demo3dPage); these are its doors.
EM_JS(int, page_fragment_length, (), { return lengthBytesUTF8(location.hash) + 1; });
// stringToUTF8 writes at most size bytes including the terminator, and cuts a longer text short.
EM_JS(void, page_fragment, (char* out, int size), { stringToUTF8(location.hash, out, size); });
EM_JS(void, page_layout, (int width, int height, int screenOnly), { Module.demo3dPage.layout(width, height, screenOnly); });
// handleSleep unwinds the C++ stack and resumes it when the page calls wakeUp, so a wait lasts
// until that call.
EM_JS(void, page_wait, (int kind, int ms), {
    Asyncify.handleSleep(function(wakeUp) { Module.demo3dPage.wait(kind, ms, wakeUp); });
});
EM_JS(int, page_leaving, (), { return Module.demo3dPage.leaving ? 1 : 0; });
// Takes the oldest queued event, or returns 0 when there is none. The four ints are kind, value,
// shift and repeat, in the order TakeEvent reads them; the shift by 2 turns a byte address into an
// index of 32-bit words.
EM_JS(int, page_take_event, (int* numbers, char* code, char* key, int size), {
    var event = Module.demo3dPage.events.shift();
    if (!event) return 0;
    HEAP32[numbers >> 2] = event.kind;
    HEAP32[(numbers >> 2) + 1] = event.value || 0;
    HEAP32[(numbers >> 2) + 2] = event.shift ? 1 : 0;
    HEAP32[(numbers >> 2) + 3] = event.repeat ? 1 : 0;
    stringToUTF8(event.code || "", code, size);
    stringToUTF8(event.key || "", key, size);
    return 1;
});
EM_JS(void, page_set_title, (const char* title), { Module.demo3dPage.done(UTF8ToString(title)); });
EM_JS(void, page_say_error, (const char* text), { Module.demo3dPage.sayError(UTF8ToString(text)); });
EM_JS(void, page_show_state, (const char* state, const char* text), {
    Module.demo3dPage.state(UTF8ToString(state), UTF8ToString(text));
});
EM_JS(void, page_show_scene, (const char* name), { Module.demo3dPage.scene(UTF8ToString(name)); });
EM_JS(void, page_frame_presented, (double frame), { Module.demo3dPage.framePresented(frame); });
// Leaving is looked at after the wait has ended, because the page's going away can end it as well
// as a restart.
EM_JS(int, page_take_restart, (), {
    if (Module.demo3dPage.leaving) return 0;
    Module.demo3dPage.takeRestart();
    return 1;
});
// subarray is a view of the program's memory, not a copy, so rgba must hold width * height * 4
// bytes throughout the call: 307200 for 240 by 320.
EM_JS(void, page_add_shot, (double frame, const uint8_t* rgba, int width, int height), {
    Module.demo3dPage.addShot(frame, HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(double, page_now, (), { return performance.now(); });
// Hidden takes effect before this returns; the timer that shows the tab again needs the browser to
// get a turn.
EM_JS(void, page_hide_for, (double ms), {
    Module.demo3dPage.visibility(true);
    setTimeout(function() { Module.demo3dPage.visibility(false); }, ms);
});
// The zero timeout puts the event off until the run next yields to the browser, so the caller
// finishes its own step first.
EM_JS(void, page_leave_soon, (), {
    setTimeout(function() { window.dispatchEvent(new PageTransitionEvent("pagehide", {persisted: false})); }, 0);
});

namespace Page {

namespace {
// These numbers cross to page.js as bare ints, so a change here needs the same change there.
enum WaitKind { kDisplay = 0, kTime = 1, kEvent = 2, kRestart = 3 };
}

std::string Fragment()
{
    // The length already counts the terminator; the 4 more bytes are slack. With no fragment the
    // result is an empty string.
    int size = page_fragment_length() + 4;
    std::vector<char> text(static_cast<size_t>(size), '\0');
    page_fragment(text.data(), size);
    return std::string(text.data());
}

void Layout(uint32_t width, uint32_t height, bool screenOnly)
{
    page_layout(static_cast<int>(width), static_cast<int>(height), screenOnly ? 1 : 0);
}

void WaitForDisplay() { page_wait(kDisplay, 0); }

void WaitForMs(uint32_t ms) { page_wait(kTime, static_cast<int>(ms)); }

void WaitForEvent() { page_wait(kEvent, 0); }

bool WaitForRestart()
{
    page_wait(kRestart, 0);
    return page_take_restart() != 0;
}

bool Leaving() { return page_leaving() != 0; }

bool TakeEvent(PageEvent* event)
{
    int numbers[4] = {0, 0, 0, 0};
    char code[64];
    char key[64];
    // One size serves both buffers, so they must stay equally long. Names beyond 63 bytes are cut,
    // still terminated.
    if (page_take_event(numbers, code, key, sizeof code) == 0) {
        return false;
    }
    *event = PageEvent{};
    // The page sends the enumerator's position, for example 1 for KeyDown and 5 for Hidden, so
    // reordering PageEvent::Kind changes what its numbers mean.
    event->kind = static_cast<PageEvent::Kind>(numbers[0]);
    event->code = static_cast<uint16_t>(numbers[1]);
    event->shift = numbers[2] != 0;
    event->repeat = numbers[3] != 0;
    event->domCode = code;
    event->domKey = key;
    return true;
}

void SetTitle(const std::string& title) { page_set_title(title.c_str()); }

void SayError(const std::string& text) { page_say_error(text.c_str()); }

void ShowState(RunState state, const std::string& text)
{
    // Indexed by RunState, so the names must keep the enum's order: Stopped is 2 and gives
    // "stopped". A new state needs a name here too.
    const char* names[] = {"running", "paused", "stopped", "error"};
    page_show_state(names[static_cast<int>(state)], text.c_str());
}

void ShowScene(const char* name) { page_show_scene(name); }

// The frame number travels as a double, which is exact up to 2^53.
void FramePresented(uint64_t frame) { page_frame_presented(static_cast<double>(frame)); }

void AddShot(uint64_t frame, const uint8_t* rgba, uint32_t width, uint32_t height)
{
    page_add_shot(static_cast<double>(frame), rgba, static_cast<int>(width), static_cast<int>(height));
}

double NowMs() { return page_now(); }

void LeaveSoon() { page_leave_soon(); }

void HideFor(uint64_t ms) { page_hide_for(static_cast<double>(ms)); }

}  // namespace Page

// For page.js, called while the run waits: the keypad key a keyboard key stands for (its
// platform code, 0 for none), by the handset's own keyboard map, so that the page lights
// the key the run will hear.
extern "C" EMSCRIPTEN_KEEPALIVE int demo3d_keypad_code(const char* code, const char* key, int shift)
{
    // This only looks the key up and delivers no press. Commands of other kinds than Press answer
    // 0, so no keypad key lights for them.
    KeyboardCommand command = KeyboardMap::Translate(DomKeyboard::KeycodeOf(code, key), shift != 0 ? KMOD_LSHIFT : 0);
    return command.kind == KeyboardCommand::Kind::Press ? command.code : 0;
}

// For page.js: the help panel's rows (PageHelp), worded for touch when touch is not 0.
extern "C" EMSCRIPTEN_KEEPALIVE const char* demo3d_controls(int touch)
{
    // Static so that the returned pointer outlives the call. The next call replaces the text, so
    // the page has to copy it before asking again.
    static std::string rows;
    rows = PageHelp::Json(touch != 0);
    return rows.c_str();
}
