/*
 * Answers the platform's EGL calls with one WebGL 2 context on the page's canvas. A call goes from
 * the function table through a free function in entries to the active WebEgl, which checks
 * display, configuration and handles before acting, and leaves an error for GetError if a check
 * fails. Surfaces and contexts are heap objects whose addresses serve as handles and which stay in
 * two lists until destroyed. MakeCurrent records the current handles and Bind carries them over to
 * the ES 1 library; SwapBuffers sends out pending draws and copies the surface's framebuffer to
 * the canvas.
 */
#include "WebEgl.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <new>

#include "Display.h"
#include "Es1OnWebGl.h"

// The instance that the table's functions serve: the one constructed last, until it is destroyed.
WebEgl* WebEgl::active = nullptr;

namespace {

// The display and the one configuration are tokens: only their addresses matter.
int displayToken;
int configToken;
EGLDisplay const kDisplay = &displayToken;
EGLConfig const kConfig = &configToken;

// One attribute of the configuration. GetConfigAttrib searches the list below, and an attribute
// missing from it is an error for ChooseConfig too.
struct ConfigValue {
    EGLint attribute;
    EGLint value;
};

// The device bitmap's format; a depth buffer, no stencil, one sample, as the handset's
// preferred configuration.
const ConfigValue kConfigValues[] = {
    {EGL_BUFFER_SIZE, 16},      {EGL_RED_SIZE, 5},          {EGL_GREEN_SIZE, 6},
    {EGL_BLUE_SIZE, 5},         {EGL_ALPHA_SIZE, 0},        {EGL_DEPTH_SIZE, 16},
    {EGL_STENCIL_SIZE, 0},      {EGL_CONFIG_CAVEAT, EGL_NONE}, {EGL_CONFIG_ID, 1},
    {EGL_LEVEL, 0},             {EGL_MAX_PBUFFER_WIDTH, 0}, {EGL_MAX_PBUFFER_HEIGHT, 0},
    {EGL_MAX_PBUFFER_PIXELS, 0}, {EGL_NATIVE_RENDERABLE, EGL_FALSE}, {EGL_NATIVE_VISUAL_ID, 0},
    {EGL_NATIVE_VISUAL_TYPE, EGL_NONE}, {EGL_SAMPLES, 0},   {EGL_SAMPLE_BUFFERS, 0},
    {EGL_SURFACE_TYPE, EGL_WINDOW_BIT}, {EGL_TRANSPARENT_TYPE, EGL_NONE},
    {EGL_TRANSPARENT_RED_VALUE, 0}, {EGL_TRANSPARENT_GREEN_VALUE, 0}, {EGL_TRANSPARENT_BLUE_VALUE, 0},
    {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT},
};

namespace entries {

// The table holds plain function pointers, which carry no object, so each of these finds the
// instance through Active.
EGLint EGLAPIENTRY eglGetError() { return WebEgl::Active().GetError(); }
EGLDisplay EGLAPIENTRY eglGetDisplay(EGLNativeDisplayType d) { return WebEgl::Active().GetDisplay(d); }
EGLBoolean EGLAPIENTRY eglInitialize(EGLDisplay d, EGLint* major, EGLint* minor) { return WebEgl::Active().Initialize(d, major, minor); }
EGLBoolean EGLAPIENTRY eglTerminate(EGLDisplay d) { return WebEgl::Active().Terminate(d); }
const char* EGLAPIENTRY eglQueryString(EGLDisplay d, EGLint name) { return WebEgl::Active().QueryString(d, name); }
__eglMustCastToProperFunctionPointerType EGLAPIENTRY eglGetProcAddress(const char*) { return nullptr; }
EGLBoolean EGLAPIENTRY eglGetConfigs(EGLDisplay d, EGLConfig* c, EGLint size, EGLint* n) { return WebEgl::Active().GetConfigs(d, c, size, n); }
EGLBoolean EGLAPIENTRY eglChooseConfig(EGLDisplay d, const EGLint* a, EGLConfig* c, EGLint size, EGLint* n)
{
    return WebEgl::Active().ChooseConfig(d, a, c, size, n);
}
EGLBoolean EGLAPIENTRY eglGetConfigAttrib(EGLDisplay d, EGLConfig c, EGLint a, EGLint* v) { return WebEgl::Active().GetConfigAttrib(d, c, a, v); }
EGLSurface EGLAPIENTRY eglCreateWindowSurface(EGLDisplay d, EGLConfig c, EGLNativeWindowType w, const EGLint* a)
{
    return WebEgl::Active().CreateWindowSurface(d, c, w, a);
}
// Pixmap and pbuffer surfaces go to one refusal, which still reports a bad display or
// configuration first.
EGLSurface EGLAPIENTRY eglCreatePixmapSurface(EGLDisplay d, EGLConfig c, EGLNativePixmapType, const EGLint*) { return WebEgl::Active().RefuseSurface(d, c); }
EGLSurface EGLAPIENTRY eglCreatePbufferSurface(EGLDisplay d, EGLConfig c, const EGLint*) { return WebEgl::Active().RefuseSurface(d, c); }
EGLBoolean EGLAPIENTRY eglDestroySurface(EGLDisplay d, EGLSurface s) { return WebEgl::Active().DestroySurface(d, s); }
EGLBoolean EGLAPIENTRY eglQuerySurface(EGLDisplay d, EGLSurface s, EGLint a, EGLint* v) { return WebEgl::Active().QuerySurface(d, s, a, v); }
EGLContext EGLAPIENTRY eglCreateContext(EGLDisplay d, EGLConfig c, EGLContext share, const EGLint* a)
{
    return WebEgl::Active().CreateContext(d, c, share, a);
}
EGLBoolean EGLAPIENTRY eglDestroyContext(EGLDisplay d, EGLContext c) { return WebEgl::Active().DestroyContext(d, c); }
EGLBoolean EGLAPIENTRY eglMakeCurrent(EGLDisplay d, EGLSurface draw, EGLSurface read, EGLContext c)
{
    return WebEgl::Active().MakeCurrent(d, draw, read, c);
}
EGLContext EGLAPIENTRY eglGetCurrentContext() { return WebEgl::Active().CurrentContext(); }
EGLSurface EGLAPIENTRY eglGetCurrentSurface(EGLint which) { return WebEgl::Active().CurrentSurface(which); }
EGLDisplay EGLAPIENTRY eglGetCurrentDisplay() { return WebEgl::Active().CurrentDisplay(); }
EGLBoolean EGLAPIENTRY eglQueryContext(EGLDisplay d, EGLContext c, EGLint a, EGLint* v) { return WebEgl::Active().QueryContext(d, c, a, v); }
EGLBoolean EGLAPIENTRY eglWaitGL() { return EGL_TRUE; }
EGLBoolean EGLAPIENTRY eglWaitNative(EGLint) { return EGL_TRUE; }
EGLBoolean EGLAPIENTRY eglSwapBuffers(EGLDisplay d, EGLSurface s) { return WebEgl::Active().SwapBuffers(d, s); }
EGLBoolean EGLAPIENTRY eglCopyBuffers(EGLDisplay d, EGLSurface s, EGLNativePixmapType) { return WebEgl::Active().CopyBuffers(d, s); }

}  // namespace entries

}  // namespace

// Expands to one function name per entry of DEMO3D_EGL_FUNCTIONS, so the table follows that list's
// order, and an entry without a function here does not compile.
#define DEMO3D_WEB_EGL_ENTRY(ret, name, params, args) entries::name,
const PlatformEglTable WebEgl::table = {FacetAddRef<PlatformEgl>, FacetRelease<PlatformEgl>, FacetQueryNothing<PlatformEgl>,
                                        DEMO3D_EGL_FUNCTIONS(DEMO3D_WEB_EGL_ENTRY)};
#undef DEMO3D_WEB_EGL_ENTRY

// The callback runs after each frame copied to the canvas, so it must hold something callable
// before the first swap.
WebEgl::WebEgl(ObjectCensus& census_, std::function<void()> presented_) : census(census_), presented(std::move(presented_))
{
    active = this;
}

WebEgl::~WebEgl()
{
    Shutdown();
    // A newer instance may have taken over; it must stay active when this one goes.
    if (active == this) {
        active = nullptr;
    }
}

// Reading the error clears it, so a second call straight after returns EGL_SUCCESS.
EGLint WebEgl::GetError()
{
    EGLint error = pendingError;
    pendingError = EGL_SUCCESS;
    return error;
}

// Records the error itself, so callers only return their failure value. The handle is tested
// before the state: a wrong display gives EGL_BAD_DISPLAY even when nothing is initialised.
// Initialize and Terminate pass false because they must work on a display that is not initialised.
bool WebEgl::CheckDisplay(EGLDisplay display, bool needsInitialized)
{
    if (display != kDisplay) {
        Fail(EGL_BAD_DISPLAY);
        return false;
    }
    if (needsInitialized && !initialized) {
        Fail(EGL_NOT_INITIALIZED);
        return false;
    }
    return true;
}

bool WebEgl::CheckConfig(EGLConfig config)
{
    if (config != kConfig) {
        Fail(EGL_BAD_CONFIG);
        return false;
    }
    return true;
}

EGLDisplay WebEgl::GetDisplay(EGLNativeDisplayType nativeDisplay)
{
    // The native display arrives as an integer and is looked up among the live Display objects. An
    // unknown one yields EGL_NO_DISPLAY with no error recorded.
    if (nativeDisplay != EGL_DEFAULT_DISPLAY && census.FindLive<Display>(reinterpret_cast<const void*>(static_cast<intptr_t>(nativeDisplay))) == nullptr) {
        return EGL_NO_DISPLAY;
    }
    return kDisplay;
}

// May be repeated: a second call only sets the flag again and reports version 1.0. Either pointer
// may be null.
EGLBoolean WebEgl::Initialize(EGLDisplay display, EGLint* major, EGLint* minor)
{
    if (!CheckDisplay(display, false)) {
        return EGL_FALSE;
    }
    initialized = true;
    if (major != nullptr) {
        *major = 1;
    }
    if (minor != nullptr) {
        *minor = 0;
    }
    return EGL_TRUE;
}

EGLBoolean WebEgl::Terminate(EGLDisplay display)
{
    if (!CheckDisplay(display, false)) {
        return EGL_FALSE;
    }
    // Terminating lets every surface and context go, except what is still current.
    initialized = false;
    // This loop frees the objects but leaves their pointers in the list; the erase after it only
    // compares pointer values, so it does not touch freed memory. The contexts are handled in the
    // same two steps. A current surface or context stays listed and can still be found by its
    // handle.
    for (Surface* surface : surfaces) {
        if (surface != currentDraw && surface != currentRead) {
            DropSurface(surface);
        }
    }
    surfaces.erase(std::remove_if(surfaces.begin(), surfaces.end(),
                                  [this](Surface* s) { return s != currentDraw && s != currentRead; }),
                   surfaces.end());
    for (Context* context : contexts) {
        if (context != currentContext) {
            es1DestroyContext(context->es1);
            delete context;
        }
    }
    contexts.erase(std::remove_if(contexts.begin(), contexts.end(), [this](Context* c) { return c != currentContext; }),
                   contexts.end());
    return EGL_TRUE;
}

const char* WebEgl::QueryString(EGLDisplay display, EGLint name)
{
    if (!CheckDisplay(display, true)) {
        return nullptr;
    }
    switch (name) {
    case EGL_VENDOR:
        return "demo3d web page";
    case EGL_VERSION:
        return "1.0 WebGL 2";
    case EGL_EXTENSIONS:
        return "";
    case EGL_CLIENT_APIS:
        return "OpenGL_ES";
    default:
        Fail(EGL_BAD_PARAMETER);
        return nullptr;
    }
}

// With configs null, count is the number available, 1; otherwise it is the number written, so a
// size of 0 gives 0.
EGLBoolean WebEgl::GetConfigs(EGLDisplay display, EGLConfig* configs, EGLint size, EGLint* count)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    if (count == nullptr) {
        Fail(EGL_BAD_PARAMETER);
        return EGL_FALSE;
    }
    *count = 1;
    if (configs != nullptr) {
        *count = size > 0 ? 1 : 0;
        if (size > 0) {
            configs[0] = kConfig;
        }
    }
    return EGL_TRUE;
}

EGLBoolean WebEgl::ChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint size, EGLint* count)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    if (count == nullptr) {
        Fail(EGL_BAD_PARAMETER);
        return EGL_FALSE;
    }
    // The one configuration matches when every size asked for is at most its own and
    // every bit mask asked for is within its own.
    bool matches = true;
    // The list is attribute and value pairs ended by EGL_NONE; a null list asks for nothing and so
    // matches.
    for (const EGLint* pair = attributes; pair != nullptr && pair[0] != EGL_NONE; pair += 2) {
        EGLint have = 0;
        // Looked up before EGL_DONT_CARE is considered, so an unknown attribute fails the call
        // whatever value comes with it. GetConfigAttrib has already recorded the error.
        if (!GetConfigAttrib(display, kConfig, pair[0], &have)) {
            return EGL_FALSE;
        }
        EGLint want = pair[1];
        if (want == EGL_DONT_CARE) {
            continue;
        }
        if (pair[0] == EGL_SURFACE_TYPE || pair[0] == EGL_RENDERABLE_TYPE) {
            // Each bit asked for must be present: window and pbuffer together fail, since only the
            // window bit is left after the mask.
            matches = matches && (have & want) == want;
        } else if (pair[0] == EGL_CONFIG_ID || pair[0] == EGL_CONFIG_CAVEAT || pair[0] == EGL_NATIVE_RENDERABLE ||
                   pair[0] == EGL_TRANSPARENT_TYPE || pair[0] == EGL_LEVEL) {
            // These are identities or kinds, not amounts, so only an equal value will do.
            matches = matches && have == want;
        } else {
            // Sizes are minimums: a depth of 16 satisfies a request for 16 or less, while 24 finds
            // no match.
            matches = matches && have >= want;
        }
    }
    *count = matches && (configs == nullptr || size > 0) ? 1 : 0;
    // No match is still a successful call, told by a count of 0 and configs left untouched.
    if (matches && configs != nullptr && size > 0) {
        configs[0] = kConfig;
    }
    return EGL_TRUE;
}

EGLBoolean WebEgl::GetConfigAttrib(EGLDisplay display, EGLConfig config, EGLint attribute, EGLint* value)
{
    if (!CheckDisplay(display, true) || !CheckConfig(config)) {
        return EGL_FALSE;
    }
    for (const ConfigValue& entry : kConfigValues) {
        if (entry.attribute == attribute) {
            // A null value turns the call into a test of whether the attribute exists.
            if (value != nullptr) {
                *value = entry.value;
            }
            return EGL_TRUE;
        }
    }
    Fail(EGL_BAD_ATTRIBUTE);
    return EGL_FALSE;
}

// Steps run from checks to allocation, and each failure undoes what was made before it. The
// surface takes its size from the window's bitmap here and keeps it.
EGLSurface WebEgl::CreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window, const EGLint*)
{
    if (!CheckDisplay(display, true) || !CheckConfig(config)) {
        return EGL_NO_SURFACE;
    }
    // The handle is an integer from the caller, so it is matched against the live windows before
    // being used as a pointer.
    NativeWindow* native = census.FindLive<NativeWindow>(reinterpret_cast<const void*>(static_cast<intptr_t>(window)));
    if (native == nullptr) {
        Fail(EGL_BAD_NATIVE_WINDOW);
        return EGL_NO_SURFACE;
    }
    // One canvas: one window surface at a time.
    if (!surfaces.empty()) {
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_SURFACE;
    }
    // Must precede the framebuffer, whose creation needs a current WebGL context.
    if (!EnsureWebGl()) {
        Fail(EGL_BAD_NATIVE_WINDOW);
        return EGL_NO_SURFACE;
    }
    Bitmap& bitmap = native->Target();
    // The nothrow form gives null when memory runs out, which becomes an EGL error instead of an
    // exception.
    auto* surface = new (std::nothrow) Surface{&bitmap, bitmap.Width(), bitmap.Height(), DeviceFramebuffer()};
    if (surface == nullptr) {
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_SURFACE;
    }
    // The canvas takes the surface's size, so that the one-to-one copy at each swap covers it
    // exactly.
    emscripten_set_canvas_element_size("#canvas", static_cast<int>(surface->width), static_cast<int>(surface->height));
    if (!surface->framebuffer.Create(surface->width, surface->height)) {
        delete surface;
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_SURFACE;
    }
    // Taken only once nothing more can fail, so the failure paths above have no reference to give
    // back. DropSurface releases it.
    bitmap.AddRef();
    surfaces.push_back(surface);
    return surface;
}

EGLSurface WebEgl::RefuseSurface(EGLDisplay display, EGLConfig config)
{
    if (CheckDisplay(display, true) && CheckConfig(config)) {
        Fail(EGL_BAD_MATCH);  // the one configuration is for windows only
    }
    return EGL_NO_SURFACE;
}

// The handle is compared with the listed pointers and not followed, so a handle already destroyed
// or made up gives null.
WebEgl::Surface* WebEgl::FindSurface(EGLSurface surface)
{
    auto found = std::find(surfaces.begin(), surfaces.end(), static_cast<Surface*>(surface));
    return found != surfaces.end() ? *found : nullptr;
}

WebEgl::Context* WebEgl::FindContext(EGLContext context)
{
    auto found = std::find(contexts.begin(), contexts.end(), static_cast<Context*>(context));
    return found != contexts.end() ? *found : nullptr;
}

// Does not touch the surfaces list; the caller takes the pointer out. The framebuffer is destroyed
// explicitly because DeviceFramebuffer has no destructor to delete its GL objects.
void WebEgl::DropSurface(Surface* surface)
{
    surface->framebuffer.Destroy();
    surface->bitmap->Release();
    delete surface;
}

EGLBoolean WebEgl::DestroySurface(EGLDisplay display, EGLSurface handle)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    Surface* surface = FindSurface(handle);
    if (surface == nullptr) {
        Fail(EGL_BAD_SURFACE);
        return EGL_FALSE;
    }
    if (handle == currentDraw || handle == currentRead) {
        Fail(EGL_BAD_ACCESS);  // EGL 1.0 keeps a current surface; it must be released first
        return EGL_FALSE;
    }
    // Out of the list before it is freed, so no listed pointer dangles.
    surfaces.erase(std::find(surfaces.begin(), surfaces.end(), surface));
    DropSurface(surface);
    return EGL_TRUE;
}

EGLBoolean WebEgl::QuerySurface(EGLDisplay display, EGLSurface handle, EGLint attribute, EGLint* value)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    Surface* surface = FindSurface(handle);
    if (surface == nullptr) {
        Fail(EGL_BAD_SURFACE);
        return EGL_FALSE;
    }
    EGLint result = 0;
    switch (attribute) {
    case EGL_WIDTH:
        // The size recorded at creation, which is also that of the framebuffer.
        result = static_cast<EGLint>(surface->width);
        break;
    case EGL_HEIGHT:
        result = static_cast<EGLint>(surface->height);
        break;
    case EGL_CONFIG_ID:
        result = 1;
        break;
    default:
        Fail(EGL_BAD_ATTRIBUTE);
        return EGL_FALSE;
    }
    if (value != nullptr) {
        *value = result;
    }
    return EGL_TRUE;
}

// Makes the WebGL context on first need, by a surface or a context, whichever comes first; later
// calls return at once. After a failure webGl is unchanged, so the next call tries again.
bool WebEgl::EnsureWebGl()
{
    if (webGl > 0) {
        return true;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // Makes the canvas opaque, so the page behind it does not show through the frame.
    attributes.alpha = EM_FALSE;
    // The canvas only shows frames; the applet draws into the device framebuffer.
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    // Needed by the swap: a blit into a multisampled framebuffer is an error in WebGL 2.
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // The browser may discard the canvas's contents after compositing. Each swap copies a whole
    // frame, so nothing relies on the previous one.
    attributes.preserveDrawingBuffer = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context("#canvas", &attributes);
    if (handle <= 0) {
        return false;
    }
    // The page's one context stays current: the host's framebuffers live on it too.
    if (emscripten_webgl_make_context_current(handle) != EMSCRIPTEN_RESULT_SUCCESS) {
        // The handle would otherwise be lost, as webGl is set only on success.
        emscripten_webgl_destroy_context(handle);
        return false;
    }
    webGl = static_cast<intptr_t>(handle);
    return true;
}

EGLContext WebEgl::CreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint*)
{
    if (!CheckDisplay(display, true) || !CheckConfig(config)) {
        return EGL_NO_CONTEXT;
    }
    if (share != EGL_NO_CONTEXT && FindContext(share) == nullptr) {
        Fail(EGL_BAD_CONTEXT);
        return EGL_NO_CONTEXT;
    }
    if (!EnsureWebGl()) {
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_CONTEXT;
    }
    // The wrapper comes first and the library's context second, so a failure of the second has
    // just the wrapper to delete.
    auto* context = new (std::nothrow) Context{nullptr};
    if (context == nullptr) {
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_CONTEXT;
    }
    context->es1 = es1CreateContext();
    if (context->es1 == nullptr) {
        delete context;
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_CONTEXT;
    }
    // Creating must not change what is current.
    Bind();
    // Listed but not current: it takes effect only when MakeCurrent names it.
    contexts.push_back(context);
    return context;
}

EGLBoolean WebEgl::DestroyContext(EGLDisplay display, EGLContext handle)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    Context* context = FindContext(handle);
    if (context == nullptr) {
        Fail(EGL_BAD_CONTEXT);
        return EGL_FALSE;
    }
    // A current context is refused, not destroyed later; the caller must first release it through
    // MakeCurrent.
    if (handle == currentContext) {
        Fail(EGL_BAD_ACCESS);
        return EGL_FALSE;
    }
    contexts.erase(std::find(contexts.begin(), contexts.end(), context));
    es1DestroyContext(context->es1);
    delete context;
    // Sets the library and the framebuffer binding back to what is recorded as current, after the
    // library has dropped a context.
    Bind();
    return EGL_TRUE;
}

// Brings the ES 1 library and WebGL into line with currentContext, currentDraw and frozen. It is
// called after each change to these outside Shutdown, and after the library has created or
// destroyed a context, so it must be able to run repeatedly with the same state.
void WebEgl::Bind()
{
    Context* context = static_cast<Context*>(currentContext);
    Surface* surface = static_cast<Surface*>(currentDraw);
    // When frozen, the library is left without a context although the handles still say what is
    // current.
    if (context == nullptr || frozen) {
        es1MakeCurrent(nullptr);
        return;
    }
    es1MakeCurrent(context->es1);
    if (surface != nullptr) {
        es1FramebufferSize(context->es1, static_cast<int>(surface->width), static_cast<int>(surface->height));
        // Comes after es1MakeCurrent, which binds the canvas's framebuffer; in the other order the
        // applet would draw straight to the canvas.
        surface->framebuffer.Bind();
    }
}

EGLBoolean WebEgl::MakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    bool none = draw == EGL_NO_SURFACE && read == EGL_NO_SURFACE && context == EGL_NO_CONTEXT;
    // The platform's EGL takes no display and nothing else as "release the current
    // context", as the handset's does; the applet lets go of its context so before
    // destroying it.
    if (!(none && display == EGL_NO_DISPLAY) && !CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    // All checks come before the three assignments, so a refused call leaves the current state as
    // it was. Partial combinations fail here: surfaces without a context give EGL_BAD_CONTEXT, and
    // a context without surfaces gives EGL_BAD_SURFACE.
    if (!none) {
        if (FindContext(context) == nullptr) {
            Fail(EGL_BAD_CONTEXT);
            return EGL_FALSE;
        }
        if (FindSurface(draw) == nullptr || FindSurface(read) == nullptr) {
            Fail(EGL_BAD_SURFACE);
            return EGL_FALSE;
        }
        if (draw != read) {
            Fail(EGL_BAD_MATCH);  // one canvas: reading and drawing are the same surface
            return EGL_FALSE;
        }
    }
    currentDraw = draw;
    currentRead = read;
    currentContext = context;
    Bind();
    return EGL_TRUE;
}

// Any other selector gives EGL_NO_SURFACE and records no error.
EGLSurface WebEgl::CurrentSurface(EGLint which) const
{
    if (which == EGL_DRAW) {
        return currentDraw;
    }
    if (which == EGL_READ) {
        return currentRead;
    }
    return EGL_NO_SURFACE;
}

// There is no separate record of a current display: it is current exactly while a context is.
EGLDisplay WebEgl::CurrentDisplay() const { return currentContext != EGL_NO_CONTEXT ? kDisplay : EGL_NO_DISPLAY; }

EGLBoolean WebEgl::QueryContext(EGLDisplay display, EGLContext handle, EGLint attribute, EGLint* value)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    if (FindContext(handle) == nullptr) {
        Fail(EGL_BAD_CONTEXT);
        return EGL_FALSE;
    }
    if (attribute != EGL_CONFIG_ID) {
        Fail(EGL_BAD_ATTRIBUTE);
        return EGL_FALSE;
    }
    // The 1 is the same EGL_CONFIG_ID that the configuration's own list gives.
    if (value != nullptr) {
        *value = 1;
    }
    return EGL_TRUE;
}

// Success does not mean that a frame was shown: a surface that is not current, a missing context
// or a frozen display all return EGL_TRUE with the canvas untouched.
EGLBoolean WebEgl::SwapBuffers(EGLDisplay display, EGLSurface handle)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    if (FindSurface(handle) == nullptr) {
        Fail(EGL_BAD_SURFACE);
        return EGL_FALSE;
    }
    // Only the current surface has a frame to show; swapping another is a no-op.
    if (handle != currentDraw || currentContext == EGL_NO_CONTEXT) {
        return EGL_TRUE;
    }
    if (!frozen) {
        // The order matters: without the flush first, the frame's last draws would be missing from
        // the copy, and the callback must run when the canvas already holds the frame.
        es1Flush();  // the draws the library keeps back to send together
        static_cast<Surface*>(handle)->framebuffer.Show();
        presented();
    }
    return EGL_TRUE;
}

EGLBoolean WebEgl::CopyBuffers(EGLDisplay display, EGLSurface handle)
{
    if (!CheckDisplay(display, true)) {
        return EGL_FALSE;
    }
    // The handle is still checked, so a bad surface is reported as such and not as a bad pixmap.
    if (FindSurface(handle) == nullptr) {
        Fail(EGL_BAD_SURFACE);
        return EGL_FALSE;
    }
    Fail(EGL_BAD_NATIVE_PIXMAP);  // no pixmap surfaces, so no pixmaps to copy to
    return EGL_FALSE;
}

// Takes the library's context away and stops swaps from reaching the canvas, which keeps the last
// frame copied. The current handles stay, so EGL queries answer as before and ReadPixels still
// finds the surface. Nothing here turns frozen off again.
void WebEgl::Freeze()
{
    frozen = true;
    Bind();
}

bool WebEgl::ReadPixels(std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height)
{
    Surface* surface = static_cast<Surface*>(currentDraw);
    // On failure none of the outputs is written. The test is on the current surface and not the
    // library's context, so reading also works while frozen.
    if (surface == nullptr || webGl <= 0) {
        return false;
    }
    *width = surface->width;
    *height = surface->height;
    surface->framebuffer.Read(rgba);
    return true;
}

void WebEgl::Shutdown()
{
    // The library lets go of its context before any is destroyed, and the current handles are
    // cleared with it. Unlike Terminate, this spares nothing for being current.
    es1MakeCurrent(nullptr);
    currentDraw = currentRead = EGL_NO_SURFACE;
    currentContext = EGL_NO_CONTEXT;
    for (Surface* surface : surfaces) {
        DropSurface(surface);
    }
    surfaces.clear();
    for (Context* context : contexts) {
        es1DestroyContext(context->es1);
        delete context;
    }
    // With both lists empty a second call finds nothing to free, as when the destructor follows an
    // explicit Shutdown. webGl keeps its value, so a surface or context created later reuses the
    // same WebGL context.
    contexts.clear();
    initialized = false;
}
