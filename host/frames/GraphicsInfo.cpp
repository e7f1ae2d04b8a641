/*
 * Describes the drawing set-up as lines of text, read from the EGL display, surface and context
 * current on the calling thread. The GL strings and the surface's configuration are asked for only
 * when all three are there; otherwise a single line stands in for them. The bitmap's line is added
 * in both cases, as it needs no context.
 */
#include "GraphicsInfo.h"

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <cstdio>

#include "Display.h"

namespace {

std::string GlString(GLenum name)
{
    // glGetString gives null on an error, and a std::string must not be built from null.
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "(not given)";
}

std::string ConfigLine(EGLDisplay display, EGLSurface surface)
{
    EGLint id = 0;
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &id)) {
        return "EGL config: (the applet's surface does not say)";
    }
    // EGL ignores other attributes once EGL_CONFIG_ID is given, so at most the one configuration
    // with that id matches and room for one is enough.
    const EGLint query[] = {EGL_CONFIG_ID, id, EGL_NONE};
    if (!eglChooseConfig(display, query, &config, 1, &found) || found < 1) {
        return "EGL config: id " + std::to_string(id) + " (not found)";
    }
    auto attribute = [&](EGLint name) {
        // A failed query leaves this 0 in place, and the line then shows 0 for that attribute.
        EGLint value = 0;
        eglGetConfigAttrib(display, config, name, &value);
        return value;
    };
    char line[160];
    std::snprintf(line, sizeof line, "EGL config: id %d, colour %d bits (red %d, green %d, blue %d, alpha %d), depth %d, stencil %d",
                  id, attribute(EGL_BUFFER_SIZE), attribute(EGL_RED_SIZE), attribute(EGL_GREEN_SIZE),
                  attribute(EGL_BLUE_SIZE), attribute(EGL_ALPHA_SIZE), attribute(EGL_DEPTH_SIZE),
                  attribute(EGL_STENCIL_SIZE));
    return line;
}

}  // namespace

std::vector<std::string> GraphicsInfo::Lines(const Bitmap& deviceBitmap)
{
    std::vector<std::string> lines;
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || eglGetCurrentContext() == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE) {
        lines.push_back("GL: the applet has no current context");
    } else {
        lines.push_back("GL vendor: " + GlString(GL_VENDOR));
        lines.push_back("GL renderer: " + GlString(GL_RENDERER));
        lines.push_back("GL version: " + GlString(GL_VERSION));
        lines.push_back(ConfigLine(display, surface));
    }
    char bitmap[160];
    std::snprintf(bitmap, sizeof bitmap,
                  "Device bitmap: %ux%u, %u bits per pixel, RGB565 (red %d, green %d, blue %d bits), rows top-down",
                  deviceBitmap.Width(), deviceBitmap.Height(), Bitmap::kDepth, Bitmap::kRedBits, Bitmap::kGreenBits,
                  Bitmap::kBlueBits);
    lines.push_back(bitmap);
    return lines;
}
