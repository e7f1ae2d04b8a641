// EGL 1.0 over the page's one WebGL 2 context, for the applet's EGL interface. The display
// is the page's; its one configuration is the device bitmap's format (RGB565 with a depth
// buffer); a window surface is the canvas, sized to the bitmap behind the native window
// the applet passes; a context is an ES 1.0 state machine of the GL library on the WebGL
// context. Swapping presents the frame: the page is told, and it decides whether to wait
// for the display. Pixmap and pbuffer surfaces are not offered (the applet uses neither).
// The entries take no context, so one WebEgl is active at a time.
#ifndef DEMO3D_WEB_EGL_H
#define DEMO3D_WEB_EGL_H

#include <cstdint>
#include <functional>
#include <vector>

#include "DeviceFramebuffer.h"
#include "InterfaceObject.h"

struct Es1Context;
class Bitmap;

class WebEgl {
public:
    // presented runs at every swap of the window surface, after the frame is complete.
    WebEgl(ObjectCensus& census, std::function<void()> presented);
    ~WebEgl();
    WebEgl(const WebEgl&) = delete;
    WebEgl& operator=(const WebEgl&) = delete;

    static const PlatformEglTable table;
    static WebEgl& Active() { return *active; }

    EGLint GetError();
    EGLDisplay GetDisplay(EGLNativeDisplayType nativeDisplay);
    EGLBoolean Initialize(EGLDisplay display, EGLint* major, EGLint* minor);
    EGLBoolean Terminate(EGLDisplay display);
    const char* QueryString(EGLDisplay display, EGLint name);
    EGLBoolean GetConfigs(EGLDisplay display, EGLConfig* configs, EGLint size, EGLint* count);
    EGLBoolean ChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint size, EGLint* count);
    EGLBoolean GetConfigAttrib(EGLDisplay display, EGLConfig config, EGLint attribute, EGLint* value);
    EGLSurface CreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window, const EGLint* attributes);
    EGLSurface RefuseSurface(EGLDisplay display, EGLConfig config);
    EGLBoolean DestroySurface(EGLDisplay display, EGLSurface surface);
    EGLBoolean QuerySurface(EGLDisplay display, EGLSurface surface, EGLint attribute, EGLint* value);
    EGLContext CreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes);
    EGLBoolean DestroyContext(EGLDisplay display, EGLContext context);
    EGLBoolean MakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context);
    EGLContext CurrentContext() const { return currentContext; }
    EGLSurface CurrentSurface(EGLint which) const;
    EGLDisplay CurrentDisplay() const;
    EGLBoolean QueryContext(EGLDisplay display, EGLContext context, EGLint attribute, EGLint* value);
    EGLBoolean SwapBuffers(EGLDisplay display, EGLSurface surface);
    EGLBoolean CopyBuffers(EGLDisplay display, EGLSurface surface);

    // Once a run has shown its last frame: GL calls do nothing from now on, so that what
    // the applet still draws in its batch does not replace that frame on the canvas.
    void Freeze();
    // Whether the page's WebGL 2 context was ever made (a browser without WebGL 2 refuses it).
    bool MadeWebGl() const { return webGl > 0; }
    // Reads the current surface as 8-bit RGBA, rows bottom-up; false when none is current.
    bool ReadPixels(std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height);
    // Once the applet is gone: no context is current and the display is terminated.
    void Shutdown();
    size_t LiveSurfaces() const { return surfaces.size(); }
    size_t LiveContexts() const { return contexts.size(); }

private:
    struct Surface {
        Bitmap* bitmap;  // holds one reference
        uint32_t width;
        uint32_t height;
        DeviceFramebuffer framebuffer;
    };
    struct Context {
        Es1Context* es1;
    };

    bool CheckDisplay(EGLDisplay display, bool needsInitialized);
    bool CheckConfig(EGLConfig config);
    Surface* FindSurface(EGLSurface surface);
    Context* FindContext(EGLContext context);
    // The page's WebGL 2 context, created once; false when the browser has none.
    bool EnsureWebGl();
    void Fail(EGLint error) { pendingError = error; }
    void Bind();
    void DropSurface(Surface* surface);

    static WebEgl* active;

    ObjectCensus& census;
    std::function<void()> presented;
    EGLint pendingError = EGL_SUCCESS;
    bool initialized = false;
    bool frozen = false;
    intptr_t webGl = 0;  // emscripten's handle, 0 until made
    std::vector<Surface*> surfaces;
    std::vector<Context*> contexts;
    EGLSurface currentDraw = EGL_NO_SURFACE;
    EGLSurface currentRead = EGL_NO_SURFACE;
    EGLContext currentContext = EGL_NO_CONTEXT;
};

#endif
