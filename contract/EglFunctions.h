// The EGL 1.0 functions in the order of the platform's EGL interface table.
// X(return type, name, (parameters), (argument names))
#ifndef DEMO3D_EGL_FUNCTIONS_H
#define DEMO3D_EGL_FUNCTIONS_H

#ifndef __ASSEMBLER__
#include "GraphicsApi.h"
#endif

// Each entry becomes one call of whatever macro is passed as X, so declarations, table slots and
// wrappers can come from one list. Parameters and arguments stay in their own parentheses so that
// their commas do not split the entry: "ret name params" gives a prototype and "name args" a
// forwarding call. Position is binary contract. PlatformEglTable puts three base pointers first,
// so eglGetError is slot 3 counting from 0 and eglCopyBuffers slot 27; inserting, removing or
// swapping an entry shifts the slots after it. The empty line after the last backslash ends the
// macro.
#define DEMO3D_EGL_FUNCTIONS(X) \
    X(EGLint, eglGetError, (), ()) \
    X(EGLDisplay, eglGetDisplay, (EGLNativeDisplayType display_id), (display_id)) \
    X(EGLBoolean, eglInitialize, (EGLDisplay dpy, EGLint *major, EGLint *minor), (dpy, major, minor)) \
    X(EGLBoolean, eglTerminate, (EGLDisplay dpy), (dpy)) \
    X(const char *, eglQueryString, (EGLDisplay dpy, EGLint name), (dpy, name)) \
    X(__eglMustCastToProperFunctionPointerType, eglGetProcAddress, (const char *procname), (procname)) \
    X(EGLBoolean, eglGetConfigs, (EGLDisplay dpy, EGLConfig *configs, EGLint config_size, EGLint *num_config), (dpy, configs, config_size, num_config)) \
    X(EGLBoolean, eglChooseConfig, (EGLDisplay dpy, const EGLint *attrib_list, EGLConfig *configs, EGLint config_size, EGLint *num_config), (dpy, attrib_list, configs, config_size, num_config)) \
    X(EGLBoolean, eglGetConfigAttrib, (EGLDisplay dpy, EGLConfig config, EGLint attribute, EGLint *value), (dpy, config, attribute, value)) \
    X(EGLSurface, eglCreateWindowSurface, (EGLDisplay dpy, EGLConfig config, EGLNativeWindowType win, const EGLint *attrib_list), (dpy, config, win, attrib_list)) \
    X(EGLSurface, eglCreatePixmapSurface, (EGLDisplay dpy, EGLConfig config, EGLNativePixmapType pixmap, const EGLint *attrib_list), (dpy, config, pixmap, attrib_list)) \
    X(EGLSurface, eglCreatePbufferSurface, (EGLDisplay dpy, EGLConfig config, const EGLint *attrib_list), (dpy, config, attrib_list)) \
    X(EGLBoolean, eglDestroySurface, (EGLDisplay dpy, EGLSurface surface), (dpy, surface)) \
    X(EGLBoolean, eglQuerySurface, (EGLDisplay dpy, EGLSurface surface, EGLint attribute, EGLint *value), (dpy, surface, attribute, value)) \
    X(EGLContext, eglCreateContext, (EGLDisplay dpy, EGLConfig config, EGLContext share_context, const EGLint *attrib_list), (dpy, config, share_context, attrib_list)) \
    X(EGLBoolean, eglDestroyContext, (EGLDisplay dpy, EGLContext ctx), (dpy, ctx)) \
    X(EGLBoolean, eglMakeCurrent, (EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx), (dpy, draw, read, ctx)) \
    X(EGLContext, eglGetCurrentContext, (), ()) \
    X(EGLSurface, eglGetCurrentSurface, (EGLint readdraw), (readdraw)) \
    X(EGLDisplay, eglGetCurrentDisplay, (), ()) \
    X(EGLBoolean, eglQueryContext, (EGLDisplay dpy, EGLContext ctx, EGLint attribute, EGLint *value), (dpy, ctx, attribute, value)) \
    X(EGLBoolean, eglWaitGL, (), ()) \
    X(EGLBoolean, eglWaitNative, (EGLint engine), (engine)) \
    X(EGLBoolean, eglSwapBuffers, (EGLDisplay dpy, EGLSurface surface), (dpy, surface)) \
    X(EGLBoolean, eglCopyBuffers, (EGLDisplay dpy, EGLSurface surface, EGLNativePixmapType target), (dpy, surface, target)) \

// The functions whose parameters carry a native platform type; each is exported
// under a second name that is the same function.
#define DEMO3D_EGL_SECOND_NAMES(Y) \
    Y(eglGetDisplay, _eglGetDisplay) \
    Y(eglCreateWindowSurface, _eglCreateWindowSurface) \
    Y(eglCreatePixmapSurface, _eglCreatePixmapSurface) \
    Y(eglCopyBuffers, _eglCopyBuffers)

// The number of X entries above, without the three base functions, so PlatformEglTable holds 25 +
// 3 = 28 pointers. The preprocessor does not derive it from the list, so both must change
// together. A bare literal also works in assembly, where the include of the EGL types is skipped;
// there X may use an entry's name but must drop its types. DEMO3D_EGL_SECOND_NAMES does not add to
// the count, since its four names are aliases and take no slots.
#define DEMO3D_EGL_FUNCTION_COUNT 25

#endif
