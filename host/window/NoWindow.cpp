// The window backend of a handset built without SDL2: there is never a window.
#include "Window.h"

namespace {
const char kWhy[] = "this handset was built without SDL2 (install libsdl2-dev and build again)";
}

bool Window::Built() { return false; }

bool Window::Available(std::string* why)
{
    *why = kWhy;
    return false;
}

std::unique_ptr<Window> Window::Open(const WindowSettings&, std::string* error)
{
    *error = kWhy;
    return nullptr;
}
