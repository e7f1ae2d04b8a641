/*
 * Runs OpenGL ES 1 scenes on Mesa without a window, through EGL. Open fills the table of GL entry
 * points, then picks a display, a configuration and one pbuffer, which later contexts reuse.
 * WithFreshContext then goes through BeginContext, the caller's work, an optional ReadTile and
 * EndContext, so GL state does not carry over between runs. Open has to succeed before the first
 * context is made.
 */
#include "MesaTiles.h"

#include <EGL/eglext.h>
#include <GLES/gl.h>

#include "MesaDrivers.h"

MesaTiles::~MesaTiles()
{
    // Open can stop at any step, so the display and the surface are each checked before being
    // released.
    if (display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglTerminate(display);
}

std::string MesaTiles::Open()
{
#define DEMO3D_MESA_ENTRY(ret, name, params, args) gl.name = &::name;
    DEMO3D_GL_FUNCTIONS(DEMO3D_MESA_ENTRY)
#undef DEMO3D_MESA_ENTRY
    display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return "Mesa has no surfaceless display";
    if (!eglInitialize(display, nullptr, nullptr)) return "eglInitialize failed";
    KeepMesaDriversLoaded();
    // Eight bits a channel, depth and stencil: what the WebGL side asks of its canvas.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                             EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    // A search that matches nothing still succeeds with a count of zero, so both results are
    // tested.
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
        return "no RGBA8 depth and stencil configuration for OpenGL ES 1 pbuffers";
    }
    const EGLint size[] = {EGL_WIDTH, kTileSize, EGL_HEIGHT, kTileSize, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) return "eglCreatePbufferSurface failed";
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return "eglBindAPI failed";
    return "";
}

bool MesaTiles::BeginContext()
{
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return false;
    // WithFreshContext skips EndContext when this fails, so the new context is destroyed here.
    if (!eglMakeCurrent(display, surface, surface, context)) {
        eglDestroyContext(display, context);
        context = EGL_NO_CONTEXT;
        return false;
    }
    return true;
}

void MesaTiles::ReadTile(std::vector<unsigned char>& pixels)
{
    pixels.assign(static_cast<size_t>(kTileSize) * kTileSize * 4, 0);
    // The work may have changed the packing; rows of four-byte pixels need no padding at this
    // alignment.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kTileSize, kTileSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

void MesaTiles::EndContext()
{
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    context = EGL_NO_CONTEXT;
}
