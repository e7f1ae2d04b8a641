// The EGL interface and the adapter behind it. Its entries are Mesa's EGL functions,
// except where a native type of the platform crosses: the display object becomes Mesa's
// surfaceless display, a window or pixmap (a bitmap) becomes a pbuffer of its size tied
// to it, and swapping or copying such a surface reads the frame back into its bitmap.
// The entries take no context, so one adapter is active at a time.
#ifndef DEMO3D_HOST_EGL_ADAPTER_H
#define DEMO3D_HOST_EGL_ADAPTER_H

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "InterfaceObject.h"

class Bitmap;
class FailureInjection;

// Told whenever a bitmap has received a finished frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Asked at a swap: whether anyone will look at the frame's pixels in the bitmap.
    // When not, the frame is rendered all the same but not read back (nor waited for).
    virtual bool WantsPixels(Bitmap& bitmap)
    {
        (void)bitmap;
        return true;
    }
    virtual void BitmapUpdated(Bitmap& bitmap) = 0;
};

class EglAdapter {
public:
    EglAdapter(ObjectCensus& census, FailureInjection& failures, FrameSink& sink);
    ~EglAdapter();
    EglAdapter(const EglAdapter&) = delete;
    EglAdapter& operator=(const EglAdapter&) = delete;

    static EglAdapter& Active() { return *active; }
    static const PlatformEglTable table;

    // The adapted entries; each behaves as the EGL function of the same name.
    EGLint GetError();
    EGLDisplay GetDisplay(EGLNativeDisplayType nativeDisplay);
    EGLBoolean Initialize(EGLDisplay display, EGLint* major, EGLint* minor);
    EGLBoolean Terminate(EGLDisplay display);
    EGLBoolean GetConfigs(EGLDisplay display, EGLConfig* configs, EGLint size, EGLint* count);
    EGLSurface CreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window,
                                   const EGLint* attributes);
    EGLSurface CreatePixmapSurface(EGLDisplay display, EGLConfig config, EGLNativePixmapType pixmap,
                                   const EGLint* attributes);
    EGLBoolean DestroySurface(EGLDisplay display, EGLSurface surface);
    EGLContext CreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes);
    EGLBoolean DestroyContext(EGLDisplay display, EGLContext context);
    EGLBoolean MakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context);
    EGLBoolean SwapBuffers(EGLDisplay display, EGLSurface surface);
    EGLBoolean CopyBuffers(EGLDisplay display, EGLSurface surface, EGLNativePixmapType target);

    // Window and pixmap surfaces not yet destroyed or terminated.
    size_t TiedSurfaces() const { return surfaces.size(); }
    // Contexts of the adapter's display not yet destroyed or terminated.
    size_t LiveContexts() const { return contexts.size(); }
    // Once the applet is gone: nothing of Mesa's stays current, initialised or bound.
    void Shutdown();

private:
    struct TiedSurface {
        Bitmap* bitmap;  // holds one reference
        // The pixel format Mesa reads this surface in without converting; 0 until asked.
        GLint readFormat = 0;
        GLint readType = 0;
    };

    // The first of the configurations that suit a window, preferring the bitmap's format.
    static EGLConfig PreferredConfig(EGLDisplay display);
    EGLSurface CreateTiedSurface(EGLDisplay display, EGLConfig config, Bitmap& bitmap, const char* kind);
    // Reads the current surface into the bitmap; false when it is not current.
    bool ReadBack(EGLDisplay display, EGLSurface surface, Bitmap& bitmap);
    // Hands a frame that nobody looks at to the renderer; false when it is not current.
    bool Submit(EGLSurface surface);
    void Fail(EGLint error) { pendingError = error; }
    // Keeps Mesa's error for the applet and names the failure.
    void NoteMesaFailure(const char* what);
    void DropSurfaces();

    static EglAdapter* active;

    ObjectCensus& census;
    FailureInjection& failures;
    FrameSink& sink;
    EGLint pendingError = EGL_SUCCESS;  // an error of the adapter's own, for the next eglGetError
    EGLDisplay mesaDisplay = EGL_NO_DISPLAY;
    std::map<EGLSurface, TiedSurface> surfaces;
    std::set<EGLContext> contexts;
    std::vector<uint8_t> readBuffer;
};

#endif
