// GL and EGL interfaces for the unit tests: every entry records its name and
// arguments, and returns what the test has arranged.
#ifndef DEMO3D_TESTS_RECORDING_GRAPHICS_H
#define DEMO3D_TESTS_RECORDING_GRAPHICS_H

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PlatformContract.h"

struct GraphicsCall {
    std::string name;
    std::vector<intptr_t> args;  // integers as they are, pointers as addresses
    std::vector<int32_t> data;   // what a pointer argument pointed to, where the fake copies it
    // Draw calls: the GL_FIXED vertex and texture coordinates of each drawn vertex, in
    // draw order, read through the last glVertexPointer / glTexCoordPointer.
    std::vector<int32_t> vertices;
    std::vector<int32_t> texCoords;
};

// How many values the vector of a parameter call (glLightxv, glMaterialxv, glFogxv,
// glLightModelxv, glTexEnvxv) holds for this parameter name: what is read behind its pointer.
size_t GlParameterCount(GLenum pname);

class CallLog {
public:
    std::vector<GraphicsCall> calls;

    void Clear() { calls.clear(); }
    size_t Count(const std::string& name) const;
    std::vector<GraphicsCall> Named(const std::string& name) const;
    // Count of calls named `name` whose first argument is `first`.
    size_t CountWith(const std::string& name, intptr_t first) const;
    // Index of the first call named `name` at or after `from`, or -1.
    long Find(const std::string& name, size_t from = 0) const;
    std::vector<std::string> Names() const;
};

// The one recording GL interface of a test. Its table functions reach the instance that
// is current, since the platform's GL functions receive no object.
class RecordingGl : public CallLog {
public:
    RecordingGl();
    ~RecordingGl();
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    PlatformGl* Interface() { return &object; }
    static RecordingGl* Current();

    GLenum pendingError = GL_NO_ERROR;  // returned and cleared by the next glGetError
    GLuint nextTextureName = 1;
    int references = 1;
    // Calls made while no reference is held: after the last release, or before the
    // first create-instance (tests that draw without the start-up do so on purpose).
    size_t unheldCalls = 0;
    bool recording = true;  // benchmarks switch the log off

    // The client arrays as last pointed at, and whether each is switched on: a draw
    // reads only the arrays that are, as GL does.
    struct ClientArray {
        intptr_t size = 0;
        intptr_t type = 0;
        intptr_t stride = 0;
        const void* pointer = nullptr;
        bool enabled = false;
    };
    ClientArray vertexArray;
    ClientArray texCoordArray;

private:
    PlatformGl object;
};

class RecordingEgl : public CallLog {
public:
    RecordingEgl();
    ~RecordingEgl();
    RecordingEgl(const RecordingEgl&) = delete;
    RecordingEgl& operator=(const RecordingEgl&) = delete;

    PlatformEgl* Interface() { return &object; }
    static RecordingEgl* Current();

    // Names of functions that fail: they return their failure value and set the error.
    std::set<std::string> failing;
    EGLint failureError = EGL_BAD_ALLOC;
    EGLint configCount = 1;  // configurations that eglGetConfigs offers
    std::function<void()> onSwap;  // runs at every eglSwapBuffers, e.g. to advance a clock
    int references = 1;
    // Calls made while no reference is held: after the last release, or before the
    // first create-instance (tests that draw without the start-up do so on purpose).
    size_t unheldCalls = 0;
    bool recording = true;

    static constexpr intptr_t kDisplay = 0xD15;
    static constexpr intptr_t kConfig = 0xC0F;
    static constexpr intptr_t kSurface = 0x5AF;
    static constexpr intptr_t kContext = 0xC07;

    EGLint lastError = EGL_SUCCESS;

private:
    PlatformEgl object;
};

#endif
