/*
 * Defines the exported EGL functions, each passing its arguments unchanged to the entry of the
 * same name in the table of the interface last given to SetEglInterface. That call has to come
 * before any EGL call, as the pointer starts null and is used untested.
 */
#include "EntryPoint.h"
#include "GraphicsBinding.h"

namespace {
PlatformEgl* currentEgl = nullptr;
}

void SetEglInterface(PlatformEgl* egl) { currentEgl = egl; }

extern "C" {

// Both params and args bring their own parentheses, so name params forms the signature and name
// args the call.
#define DEMO3D_EGL_ENTRY_POINT(ret, name, params, args) \
    DEMO3D_EXPORT ret EGLAPIENTRY name params { return currentEgl->table->name args; }
DEMO3D_EGL_FUNCTIONS(DEMO3D_EGL_ENTRY_POINT)
#undef DEMO3D_EGL_ENTRY_POINT

// The second names are the same functions, not copies.
EGLDisplay _eglGetDisplay(EGLNativeDisplayType display) DEMO3D_EXPORT __attribute__((alias("eglGetDisplay")));
EGLSurface _eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window,
                                   const EGLint* attributes) DEMO3D_EXPORT __attribute__((alias("eglCreateWindowSurface")));
EGLSurface _eglCreatePixmapSurface(EGLDisplay display, EGLConfig config, EGLNativePixmapType pixmap,
                                   const EGLint* attributes) DEMO3D_EXPORT __attribute__((alias("eglCreatePixmapSurface")));
EGLBoolean _eglCopyBuffers(EGLDisplay display, EGLSurface surface, EGLNativePixmapType target) DEMO3D_EXPORT
    __attribute__((alias("eglCopyBuffers")));

}
