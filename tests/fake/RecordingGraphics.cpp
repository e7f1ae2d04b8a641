/*
 * Stands in for GL and EGL with functions that log their calls and return values a test can
 * control. The two function-list macros generate a Recording_ function for each entry and fill the
 * interface tables from the same lists. A logged GL call becomes a GraphicsCall, receives copies
 * of the data and vertices it points to, produces its result and is then appended to the log. The
 * generated functions have no context argument and find their recorder through currentGl or
 * currentEgl, so a recorder must exist before any call. Tests read the log through CallLog's
 * searches.
 */
#include "RecordingGraphics.h"

#include <cstring>
#include <type_traits>

namespace {

RecordingGl* currentGl = nullptr;
RecordingEgl* currentEgl = nullptr;

// Brings each argument to one integer type so that any signature fits the same log entry. The
// branch is chosen at compile time because neither cast compiles for both pointers and integers.
template <typename T>
intptr_t AsWord(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<intptr_t>(value);
    } else {
        return static_cast<intptr_t>(value);
    }
}

template <typename... Args>
GraphicsCall MakeCall(const char* name, Args... args)
{
    GraphicsCall call;
    call.name = name;
    // The pack expands from left to right, so args[i] is the call's argument i. The capture code
    // below relies on these positions.
    call.args = {AsWord(args)...};
    return call;
}

// The count is in 32-bit values, not bytes. A null source leaves the call's data empty.
void CopyFixed(GraphicsCall& call, const void* source, size_t count)
{
    if (source == nullptr) {
        return;
    }
    call.data.resize(count);
    std::memcpy(call.data.data(), source, count * sizeof(int32_t));
}

// Copies what a pointer argument points to, for the calls whose data the tests examine.
void CaptureGlData(GraphicsCall& call)
{
    // The copy is made during the call because the caller may reuse or free its memory afterwards,
    // when the logged address alone would be worthless.
    const std::string& n = call.name;
    const auto& a = call.args;
    if (n == "glLightxv" || n == "glMaterialxv") {
        // The parameter name in a[1] decides how much may be read: GL_POSITION copies four values,
        // GL_SPOT_DIRECTION three.
        CopyFixed(call, reinterpret_cast<const void*>(a[2]), GlParameterCount(static_cast<GLenum>(a[1])));
    } else if (n == "glFogxv" || n == "glLightModelxv" || n == "glTexEnvxv") {
        CopyFixed(call, reinterpret_cast<const void*>(a[1]), GlParameterCount(static_cast<GLenum>(a[0])));
    } else if (n == "glLoadMatrixx" || n == "glMultMatrixx") {
        CopyFixed(call, reinterpret_cast<const void*>(a[0]), 16);
    } else if (n == "glDrawElements" && a[2] == GL_UNSIGNED_BYTE && a[3] != 0) {
        // Byte indices are widened to one int32_t each. Short indices aren't kept here, though
        // CaptureArrays follows both kinds to the vertices.
        const auto* bytes = reinterpret_cast<const uint8_t*>(a[3]);
        call.data.assign(bytes, bytes + a[1]);
    } else if (n == "glDeleteTextures" && a[1] != 0) {
        const auto* names = reinterpret_cast<const GLuint*>(a[1]);
        call.data.assign(names, names + a[0]);
    }
}

void CopyVertex(std::vector<int32_t>& out, const RecordingGl::ClientArray& array, intptr_t index)
{
    // Only an enabled array of GL_FIXED values with a pointer is read. Otherwise nothing is
    // appended, and the draw's list stays empty.
    if (!array.enabled || array.pointer == nullptr || array.type != GL_FIXED) {
        return;
    }
    // A stride of 0 means tightly packed in GL. Three components then take 12 bytes, so index 2
    // starts at byte 24; with a stride of 20 it would start at byte 40.
    intptr_t stride = array.stride != 0 ? array.stride : array.size * static_cast<intptr_t>(sizeof(int32_t));
    const auto* first = static_cast<const uint8_t*>(array.pointer) + index * stride;
    for (intptr_t i = 0; i < array.size; ++i) {
        int32_t value;
        // Copied bytewise because a client pointer or stride needn't be aligned for int32_t.
        std::memcpy(&value, first + i * static_cast<intptr_t>(sizeof(int32_t)), sizeof value);
        out.push_back(value);
    }
}

// Follows the client array pointers and switches; true when the call was one of those.
bool TrackClientArrays(const char* name, const intptr_t* a, RecordingGl& gl)
{
    // Takes plain words instead of a GraphicsCall, so GlRecorder can also use it when no log entry
    // is built.
    const bool vertices = std::strcmp(name, "glVertexPointer") == 0;
    if (vertices || std::strcmp(name, "glTexCoordPointer") == 0) {
        RecordingGl::ClientArray& array = vertices ? gl.vertexArray : gl.texCoordArray;
        // Both pointer calls take size, type, stride and pointer in this order. Only the address
        // is kept; the vertices are read at the draw, as GL does with client arrays.
        array.size = a[0];
        array.type = a[1];
        array.stride = a[2];
        array.pointer = reinterpret_cast<const void*>(a[3]);
        return true;
    }
    const bool enable = std::strcmp(name, "glEnableClientState") == 0;
    if (enable || std::strcmp(name, "glDisableClientState") == 0) {
        if (a[0] == GL_VERTEX_ARRAY || a[0] == GL_TEXTURE_COORD_ARRAY) {
            RecordingGl::ClientArray& array = a[0] == GL_VERTEX_ARRAY ? gl.vertexArray : gl.texCoordArray;
            array.enabled = enable;
        }
        // Switches for other arrays also count as handled, although nothing is stored for them.
        return true;
    }
    return false;
}

// Follows the client arrays and, at each draw, copies the drawn vertices.
void CaptureArrays(GraphicsCall& call, RecordingGl& gl)
{
    const std::string& n = call.name;
    const auto& a = call.args;
    // Tracking comes before the test of recording, so the array state is already right if a test
    // turns the log on later.
    if (TrackClientArrays(n.c_str(), a.data(), gl)) {
        return;
    }
    if (!gl.recording) {
        return;
    }
    std::vector<intptr_t> indices;
    if (n == "glDrawArrays") {
        for (intptr_t i = 0; i < a[2]; ++i) {
            // A first vertex of 4 and a count of 3 give the indices 4, 5 and 6.
            indices.push_back(a[1] + i);
        }
    } else if (n == "glDrawElements" && a[3] != 0) {
        // Other index types add nothing, so such a draw is logged without vertices.
        for (intptr_t i = 0; i < a[1]; ++i) {
            if (a[2] == GL_UNSIGNED_BYTE) {
                indices.push_back(reinterpret_cast<const uint8_t*>(a[3])[i]);
            } else if (a[2] == GL_UNSIGNED_SHORT) {
                indices.push_back(reinterpret_cast<const uint16_t*>(a[3])[i]);
            }
        }
    }
    // Values are laid end to end in drawing order, and a vertex used twice is copied twice. Three
    // indices into an array of three components give nine values.
    for (intptr_t index : indices) {
        CopyVertex(call.vertices, gl.vertexArray, index);
        CopyVertex(call.texCoords, gl.texCoordArray, index);
    }
}

template <typename R>
R GlResult(GraphicsCall& call, RecordingGl& gl)
{
    const std::string& n = call.name;
    // These two calls answer through the caller's memory, so they must be carried out even when
    // the log is off.
    if (n == "glGenTextures") {
        auto* names = reinterpret_cast<GLuint*>(call.args[1]);
        for (intptr_t i = 0; i < call.args[0]; ++i) {
            names[i] = gl.nextTextureName++;
        }
    } else if (n == "glGetIntegerv") {
        *reinterpret_cast<GLint*>(call.args[1]) = 0;
    }
    if constexpr (std::is_same_v<R, void>) {
        return;
    } else if constexpr (std::is_same_v<R, GLenum>) {
        // An error is reported once and then cleared, as glGetError does. A test sets pendingError
        // beforehand.
        GLenum error = gl.pendingError;
        gl.pendingError = GL_NO_ERROR;
        return error;
    } else {
        // Static, so the returned pointer stays valid after the call.
        static const GLubyte text[] = "recording";
        return text;
    }
}

// What a call does besides being logged, told by its name at compile time.
enum class GlEffect { None, ClientArray, Result };

// Needed because std::strcmp can't be used in a constant expression.
constexpr bool SameName(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // True only if both strings ended together. "glFog" against "glFogxv" stops at the terminator
    // and 'x', which differ.
    return *a == *b;
}

// Must name every void function that TrackClientArrays or GlResult acts on. One left out would be
// skipped entirely while the log is off.
constexpr GlEffect EffectOf(const char* name)
{
    if (SameName(name, "glVertexPointer") || SameName(name, "glTexCoordPointer") ||
        SameName(name, "glEnableClientState") || SameName(name, "glDisableClientState")) {
        return GlEffect::ClientArray;
    }
    if (SameName(name, "glGenTextures") || SameName(name, "glGetIntegerv")) {
        return GlEffect::Result;
    }
    return GlEffect::None;
}

template <typename R>
struct GlRecorder {
    const char* name;
    GlEffect effect;
    template <typename... Args>
    R operator()(Args... args) const;
};

template <typename R>
template <typename... Args>
R GlRecorder<R>::operator()(Args... args) const
{
    // Counts calls made while no reference to the interface is held. The call itself still goes
    // ahead.
    if (currentGl->references <= 0) {
        ++currentGl->unheldCalls;
    }
    // With the log off, calls without results or side effects cost next to nothing,
    // so that long runs (benchmarks, storms) measure the applet rather than the fake.
    if constexpr (std::is_same_v<R, void>) {
        if (!currentGl->recording && effect == GlEffect::None) {
            return;
        }
        // The array state is updated without building a GraphicsCall, which spares the log entry's
        // allocations.
        if (!currentGl->recording && effect == GlEffect::ClientArray) {
            const intptr_t words[] = {AsWord(args)...};
            TrackClientArrays(name, words, *currentGl);
            return;
        }
    }
    GraphicsCall call = MakeCall(name, args...);
    RecordingGl& gl = *currentGl;
    if (gl.recording) {
        CaptureGlData(call);
    }
    // Runs with the log off too, and decides for itself how much to do.
    CaptureArrays(call, gl);
    // A void result can't be held in a variable, so the two cases are written separately. In both,
    // the entry is moved into the log last, after the steps that read it.
    if constexpr (std::is_same_v<R, void>) {
        GlResult<R>(call, gl);
        if (gl.recording) {
            gl.calls.push_back(std::move(call));
        }
    } else {
        R result = GlResult<R>(call, gl);
        if (gl.recording) {
            gl.calls.push_back(std::move(call));
        }
        return result;
    }
}

// The args parameter is a parenthesised list, so placing it after the braces calls the recorder
// with it. The constexpr variable makes the name comparison happen at compile time, not on each
// call.
#define DEMO3D_RECORDING_GL(ret, name, params, args) \
    ret GL_APIENTRY Recording_##name params                \
    {                                                        \
        static constexpr GlEffect kEffect = EffectOf(#name); \
        return GlRecorder<ret>{#name, kEffect} args;         \
    }
DEMO3D_GL_FUNCTIONS(DEMO3D_RECORDING_GL)
#undef DEMO3D_RECORDING_GL

uint32_t AddRefGl(PlatformGl*) { return ++currentGl->references; }
// Only the count changes. The recorder isn't destroyed when it reaches 0, but later calls are then
// counted as unheld.
uint32_t ReleaseGl(PlatformGl*) { return --currentGl->references; }
int QueryGl(PlatformGl*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

#define DEMO3D_TABLE_ENTRY(ret, name, params, args) Recording_##name,
// Entries are matched by position: the three reference functions first, then the functions in the
// list's own order.
const PlatformGlTable recordingGlTable = {AddRefGl, ReleaseGl, QueryGl, DEMO3D_GL_FUNCTIONS(DEMO3D_TABLE_ENTRY)};
#undef DEMO3D_TABLE_ENTRY

// EGL: failure values and the handles a test can recognise.
template <typename R>
R EglValue(intptr_t word)
{
    // EGL results are either handles or integers, and each needs its own cast from the common
    // word.
    if constexpr (std::is_pointer_v<R>) {
        return reinterpret_cast<R>(word);
    } else {
        return static_cast<R>(word);
    }
}

template <typename R>
R EglResult(GraphicsCall& call, RecordingEgl& egl)
{
    const std::string& n = call.name;
    // Handled before the failure check, so reading the error can't itself be made to fail. Reading
    // resets it to EGL_SUCCESS.
    if (n == "eglGetError") {
        EGLint error = egl.lastError;
        egl.lastError = EGL_SUCCESS;
        return EglValue<R>(error);
    }
    // A test makes a function fail by putting its name in failing. Success doesn't clear
    // lastError, so an earlier failure stays readable until eglGetError is called.
    bool fails = egl.failing.count(n) != 0;
    if (fails) {
        egl.lastError = egl.failureError;
    }
    if (n == "eglGetConfigs") {
        auto* configs = reinterpret_cast<EGLConfig*>(call.args[1]);
        auto* count = reinterpret_cast<EGLint*>(call.args[3]);
        // The reported count is the smaller of configCount and the caller's array size: 3 offered
        // with room for 1 reports 1. A failure offers none.
        EGLint offered = fails ? 0 : egl.configCount;
        if (count != nullptr) {
            *count = offered < static_cast<EGLint>(call.args[2]) ? offered : static_cast<EGLint>(call.args[2]);
        }
        if (configs != nullptr && offered > 0 && call.args[2] > 0) {
            // Only the first element is written, whatever the count says.
            configs[0] = reinterpret_cast<EGLConfig>(RecordingEgl::kConfig);
        }
        return EglValue<R>(fails ? EGL_FALSE : EGL_TRUE);
    }
    if (fails) {
        // Zero serves for every return type: EGL_FALSE for a status, and the null handle for a
        // surface or context.
        return EglValue<R>(0);
    }
    if (n == "eglGetDisplay" || n == "eglGetCurrentDisplay") {
        return EglValue<R>(RecordingEgl::kDisplay);
    }
    if (n == "eglCreateWindowSurface" || n == "eglCreatePixmapSurface" || n == "eglCreatePbufferSurface" ||
        n == "eglGetCurrentSurface") {
        return EglValue<R>(RecordingEgl::kSurface);
    }
    if (n == "eglCreateContext" || n == "eglGetCurrentContext") {
        return EglValue<R>(RecordingEgl::kContext);
    }
    if (n == "eglQueryString") {
        static const char text[] = "recording";
        return EglValue<R>(reinterpret_cast<intptr_t>(text));
    }
    if (n == "eglGetProcAddress") {
        return EglValue<R>(0);
    }
    // Functions not named above simply report success.
    return EglValue<R>(EGL_TRUE);
}

template <typename R>
struct EglRecorder {
    const char* name;
    template <typename... Args>
    R operator()(Args... args) const;
};

template <typename R>
template <typename... Args>
R EglRecorder<R>::operator()(Args... args) const
{
    // Built even when the log is off, because EglResult works from the entry's name and arguments.
    GraphicsCall call = MakeCall(name, args...);
    RecordingEgl& egl = *currentEgl;
    if (egl.references <= 0) {
        ++egl.unheldCalls;
    }
    R result = EglResult<R>(call, egl);
    // The hook runs before the swap is logged, so calls it makes appear in the log ahead of that
    // swap. It also runs when the swap was told to fail or the log is off.
    if (egl.onSwap && std::strcmp(name, "eglSwapBuffers") == 0) {
        egl.onSwap();
    }
    if (egl.recording) {
        egl.calls.push_back(std::move(call));
    }
    return result;
}

#define DEMO3D_RECORDING_EGL(ret, name, params, args) \
    ret EGLAPIENTRY Recording_##name params { return EglRecorder<ret>{#name} args; }
DEMO3D_EGL_FUNCTIONS(DEMO3D_RECORDING_EGL)
#undef DEMO3D_RECORDING_EGL

uint32_t AddRefEgl(PlatformEgl*) { return ++currentEgl->references; }
uint32_t ReleaseEgl(PlatformEgl*) { return --currentEgl->references; }
int QueryEgl(PlatformEgl*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

#define DEMO3D_TABLE_ENTRY(ret, name, params, args) Recording_##name,
// Filled by position in the same way as the GL table.
const PlatformEglTable recordingEglTable = {AddRefEgl, ReleaseEgl, QueryEgl,
                                            DEMO3D_EGL_FUNCTIONS(DEMO3D_TABLE_ENTRY)};
#undef DEMO3D_TABLE_ENTRY

}  // namespace

// Tells the capture code how many values it may read behind a parameter pointer. Names not listed
// count as one value, so a new vector parameter must be added here to be captured whole.
size_t GlParameterCount(GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
    case GL_LIGHT_MODEL_AMBIENT:
    case GL_FOG_COLOR:
    case GL_TEXTURE_ENV_COLOR:
        return 4;
    case GL_SPOT_DIRECTION:
        return 3;
    default:
        return 1;
    }
}

size_t CallLog::Count(const std::string& name) const
{
    size_t count = 0;
    for (const auto& call : calls) {
        count += call.name == name ? 1 : 0;
    }
    return count;
}

// Returns copies, so the result stays usable when the log later grows or is cleared.
std::vector<GraphicsCall> CallLog::Named(const std::string& name) const
{
    std::vector<GraphicsCall> named;
    for (const auto& call : calls) {
        if (call.name == name) {
            named.push_back(call);
        }
    }
    return named;
}

// Compares only the first argument, for example the capability given to glEnable. The empty check
// keeps args[0] from being read on calls without arguments.
size_t CallLog::CountWith(const std::string& name, intptr_t first) const
{
    size_t count = 0;
    for (const auto& call : calls) {
        count += (call.name == name && !call.args.empty() && call.args[0] == first) ? 1 : 0;
    }
    return count;
}

// Returns the index of the first match at or after from, or -1. Passing the result plus one finds
// the next match, which lets a test check the order of calls.
long CallLog::Find(const std::string& name, size_t from) const
{
    for (size_t i = from; i < calls.size(); ++i) {
        if (calls[i].name == name) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Keeps the order of the calls, so a whole sequence can be compared at once.
std::vector<std::string> CallLog::Names() const
{
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const auto& call : calls) {
        names.push_back(call.name);
    }
    return names;
}

// The recorder built last receives the calls of all the generated GL functions.
RecordingGl::RecordingGl() : object{&recordingGlTable} { currentGl = this; }

RecordingGl::~RecordingGl()
{
    // Leaves the pointer alone if a newer recorder has taken over.
    if (currentGl == this) {
        currentGl = nullptr;
    }
}

RecordingGl* RecordingGl::Current() { return currentGl; }

// Follows the same rule as the GL recorder but through its own pointer, so the two can be replaced
// independently.
RecordingEgl::RecordingEgl() : object{&recordingEglTable} { currentEgl = this; }

RecordingEgl::~RecordingEgl()
{
    if (currentEgl == this) {
        currentEgl = nullptr;
    }
}

RecordingEgl* RecordingEgl::Current() { return currentEgl; }
