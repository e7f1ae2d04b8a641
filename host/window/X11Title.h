// A window's title in UTF-8 for X11's window managers. SDL hands X11 the title through
// the C library's locale, which SDL never sets, so any character past Latin-1 (the title's
// dash) would leave the old title standing; the window manager's own UTF-8 property is set
// here directly. Elsewhere (Wayland) SDL's own title stands.
#ifndef DEMO3D_HOST_X11_TITLE_H
#define DEMO3D_HOST_X11_TITLE_H

#include <string>

struct SDL_Window;

void SetUtf8Title(SDL_Window* window, const std::string& title);

#endif
