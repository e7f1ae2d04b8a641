// The applet's entry code: the creator the module glue calls, the event handler and
// the free callback the applet glue calls.
#ifndef DEMO3D_APPLET_ENTRY_H
#define DEMO3D_APPLET_ENTRY_H

#include <cstdint>

#include "AppletGlue.h"

class DemoApp;

struct AppletRecord : AppletHeader {
    DemoApp* app;  // null until the start event has created it
};

// 0 when the record was made for the demo's class, 1 otherwise; *out is null on failure.
int CreateApplet(PlatformClassId classId, PlatformShell* shell, PlatformModule* module, void** out);
bool HandleEvent(AppletRecord* applet, uint16_t event, uint16_t wordParam, uint32_t dwordParam);
void DestroyApp(AppletRecord* applet);

#endif
