#include "XConnectionWatch.h"

#include <unistd.h>

#include <cstring>

#include "AbruptEnd.h"

#ifdef DEMO3D_HAVE_XLIB
#include <X11/Xlib.h>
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
    return true;
#else
    (void)lost;
    return false;
#endif
}
