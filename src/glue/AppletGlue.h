// The generic applet record: the header the glue owns, ahead of the application's
// own fields. The glue counts references, creates the applet's display, routes events
// to the handler and, on the last release, calls the free callback before tearing the
// record down.
#ifndef DEMO3D_APPLET_GLUE_H
#define DEMO3D_APPLET_GLUE_H

#include <cstdint>

#include "PlatformContract.h"

struct AppletHeader;

using AppletEventHandler = bool (*)(AppletHeader* applet, uint16_t event, uint16_t wordParam, uint32_t dwordParam);
using AppletFreeFunction = void (*)(AppletHeader* applet);

struct AppletHeader {
    PlatformApplet base;  // the applet interface; its table pointer comes first
    uint32_t references;
    PlatformClassId classId;
    PlatformShell* shell;
    PlatformModule* module;
    PlatformDisplay* display;
    AppletEventHandler handleEvent;
    AppletFreeFunction freeApplet;
};

// Allocates a zero-filled record of recordSize bytes (at least the header) and stores
// it through out. False, with out null and nothing held, when it cannot be made.
bool CreateAppletRecord(PlatformClassId classId, PlatformShell* shell, PlatformModule* module, uint32_t recordSize,
                        AppletEventHandler handleEvent, AppletFreeFunction freeApplet, void** out);

#endif
