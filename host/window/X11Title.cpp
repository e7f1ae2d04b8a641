#include "X11Title.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The title as Latin-1, for WM_NAME, which older tools read: a dash for the em dash,
// a question mark for whatever else Latin-1 lacks.
std::string Latin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        uint32_t code = byte;
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
        if (length > 1 && i + length <= utf8.size()) {
            code = byte & (0x7Fu >> length);
            for (size_t k = 1; k < length; ++k) {
                code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
            }
        }
        out += code == 0x2014 ? '-' : code < 0x100 ? static_cast<char>(code) : '?';
        i += length;
    }
    return out;
}
#endif

}  // namespace

void SetUtf8Title(SDL_Window* window, const std::string& title)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        // Not through SDL: in the C locale it would also leak the text it failed to convert.
        Display* display = info.info.x11.display;
        ::Window xwindow = info.info.x11.window;
        std::string latin1 = Latin1(title);
        XChangeProperty(display, xwindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
        XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        XFlush(display);
        return;
    }
#endif
    SDL_SetWindowTitle(window, title.c_str());
}
