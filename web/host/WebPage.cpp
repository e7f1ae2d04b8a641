#include "WebPage.h"

#include <emscripten.h>

#include <vector>

// The JavaScript side lives in page.js (Module.demo3dPage); these are its doors.
EM_JS(int, page_fragment_length, (), { return lengthBytesUTF8(location.hash) + 1; });
EM_JS(void, page_fragment, (char* out, int size), { stringToUTF8(location.hash, out, size); });
EM_JS(void, page_layout, (int width, int height, int screenOnly), { Module.demo3dPage.layout(width, height, screenOnly); });
EM_JS(void, page_wait, (int kind, int ms), {
    Asyncify.handleSleep(function(wakeUp) { Module.demo3dPage.wait(kind, ms, wakeUp); });
});
EM_JS(int, page_leaving, (), { return Module.demo3dPage.leaving ? 1 : 0; });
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
EM_JS(void, page_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, page_say_error, (const char* text), { Module.demo3dPage.sayError(UTF8ToString(text)); });
EM_JS(void, page_add_shot, (double frame, const uint8_t* rgba, int width, int height), {
    Module.demo3dPage.addShot(frame, HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(double, page_now, (), { return performance.now(); });
EM_JS(void, page_hide_between, (double from, double until), {
    setTimeout(function() { Module.demo3dPage.visibility(true); }, from);
    setTimeout(function() { Module.demo3dPage.visibility(false); }, until);
});
EM_JS(void, page_leave_after, (double ms), {
    setTimeout(function() { window.dispatchEvent(new PageTransitionEvent("pagehide", {persisted: false})); }, ms);
});

namespace Page {

namespace {
enum WaitKind { kDisplay = 0, kTime = 1, kEvent = 2 };
}

std::string Fragment()
{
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

bool Leaving() { return page_leaving() != 0; }

bool TakeEvent(PageEvent* event)
{
    int numbers[4] = {0, 0, 0, 0};
    char code[64];
    char key[64];
    if (page_take_event(numbers, code, key, sizeof code) == 0) {
        return false;
    }
    *event = PageEvent{};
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

void AddShot(uint64_t frame, const uint8_t* rgba, uint32_t width, uint32_t height)
{
    page_add_shot(static_cast<double>(frame), rgba, static_cast<int>(width), static_cast<int>(height));
}

double NowMs() { return page_now(); }

void LeaveAfter(uint64_t ms) { page_leave_after(static_cast<double>(ms)); }

void HideBetween(uint64_t fromMs, uint64_t untilMs)
{
    page_hide_between(static_cast<double>(fromMs), static_cast<double>(untilMs));
}

}  // namespace Page
