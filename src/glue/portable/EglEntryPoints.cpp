#include "../EntryPoint.h"
#include "../GraphicsBinding.h"

// Portable form for targets without the hand-written entry points; the compiler may
// add argument extensions that the assembly form avoids.
extern "C" PlatformEgl* demo3d_currentEgl __attribute__((visibility("hidden")));
PlatformEgl* demo3d_currentEgl = nullptr;

extern "C" {

#define DEMO3D_EGL_ENTRY_POINT(ret, name, params, args) \
    DEMO3D_EXPORT ret EGLAPIENTRY name params { return demo3d_currentEgl->table->name args; }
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
