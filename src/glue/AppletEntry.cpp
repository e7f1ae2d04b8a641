/*
 * Creates the demo's applet record and turns platform events into the life of one DemoApp.
 * CreateApplet gives the generic glue two thunks, which cast the header they get back to the full
 * record. The start event builds the app, suspend, resume and key presses are passed on to it, and
 * DestroyApp deletes it when the glue frees the record.
 */
#include "AppletEntry.h"

#include <new>

#include "DemoApp.h"

namespace {

bool HandleEventThunk(AppletHeader* header, uint16_t event, uint16_t wordParam, uint32_t dwordParam)
{
    return HandleEvent(static_cast<AppletRecord*>(header), event, wordParam, dwordParam);
}

void DestroyAppThunk(AppletHeader* header) { DestroyApp(static_cast<AppletRecord*>(header)); }

}  // namespace

int CreateApplet(PlatformClassId classId, PlatformShell* shell, PlatformModule* module, void** out)
{
    if (out == nullptr) {
        return PLATFORM_FAILURE;
    }
    *out = nullptr;
    if (classId != PLATFORM_CLASS_DEMO3D_APPLET) {
        return PLATFORM_FAILURE;
    }
    // The size makes room for app behind the header, and the glue's zero fill leaves it null,
    // which the tests in HandleEvent and DestroyApp depend on.
    bool made = CreateAppletRecord(classId, shell, module, sizeof(AppletRecord), HandleEventThunk, DestroyAppThunk, out);
    return made ? PLATFORM_SUCCESS : PLATFORM_FAILURE;
}

bool HandleEvent(AppletRecord* applet, uint16_t event, uint16_t wordParam, uint32_t)
{
    switch (event) {
    case PLATFORM_EVENT_APP_START: {
        // A repeated start keeps the running app and reports success.
        if (applet->app != nullptr) {
            return true;
        }
        DemoApp* app = new (std::nothrow) DemoApp(applet);
        if (app == nullptr) {
            return false;
        }
        // A start-up that could not complete has already torn itself down; the applet
        // then refuses to start rather than run with nothing to show.
        if (!app->Started()) {
            // The record's app is still null here, so later events and DestroyApp find nothing to
            // use.
            delete app;
            return false;
        }
        applet->app = app;
        return true;
    }
    case PLATFORM_EVENT_APP_SUSPEND:
        if (applet->app != nullptr) {
            applet->app->Suspend();
        }
        return true;
    case PLATFORM_EVENT_APP_RESUME:
        if (applet->app != nullptr) {
            applet->app->Resume();
        }
        return true;
    case PLATFORM_EVENT_KEY:
        return false;
    case PLATFORM_EVENT_KEY_PRESS:
        if (applet->app != nullptr) {
            return applet->app->HandleKey(wordParam);
        }
        return true;
    default:
        return true;
    }
}

void DestroyApp(AppletRecord* applet)
{
    if (applet->app != nullptr) {
        AppBase* app = applet->app;
        // Cleared before the delete, so the record no longer points at the app while its
        // destructor runs, and a second call does nothing.
        applet->app = nullptr;
        delete app;
    }
}
