// A window's title in UTF-8 for X11's window managers. SDL hands X11 the title through
// the C library's locale, which SDL never sets, so any character past Latin-1 (the title's
// dash) would leave the old title standing (and leak SDL's failed conversion); on X11 the
// title's two properties are set here directly. Elsewhere (Wayland) SDL sets the title.
#ifndef DEMO3D_HOST_X11_TITLE_H
#define DEMO3D_HOST_X11_TITLE_H

#include <string>

struct SDL_Window;

void SetUtf8Title(SDL_Window* window, const std::string& title);

#endif
