#include "XConnectionWatch.h"

#include <unistd.h>

#include <cstring>

#include "AbruptEnd.h"

#ifdef DEMO3D_HAVE_XLIB
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace {

std::function<void()>* whenLost = nullptr;  // never freed: Xlib may call at any time

#ifdef DEMO3D_HAVE_XLIB
int ConnectionLost(Display*)
{
    if (whenLost != nullptr && *whenLost) {
        (*whenLost)();
    }
    const char line[] = "handset: the connection to the X server was lost; ending\n";
    (void)!write(STDERR_FILENO, line, std::strlen(line));
    AbruptEnd::CleanUp();
    _exit(1);
}

XErrorHandler handlerBefore = nullptr;

// SDL wakes its waiting event loop by sending the window an event over a second
// connection. One sent as the window closes can reach the server after the window is gone,
// and its BadWindow then surfaces at SDL's XCloseDisplay of that connection, where Xlib's
// own handler would end a finished run with exit 1. An event to a window that no longer
// exists is lost to no one; every other error is answered as before.
int ProtocolError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}
#endif

}  // namespace

bool XConnectionWatch::Start(std::function<void()> lost)
{
#ifdef DEMO3D_HAVE_XLIB
    if (whenLost == nullptr) {
        whenLost = new std::function<void()>;
    }
    *whenLost = std::move(lost);
    XSetIOErrorHandler(ConnectionLost);
    XErrorHandler before = XSetErrorHandler(ProtocolError);
    if (before != ProtocolError) {
        handlerBefore = before;
    }
    return true;
#else
    (void)lost;
    return false;
#endif
}
