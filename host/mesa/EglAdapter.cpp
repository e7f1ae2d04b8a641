/*
 * Stands between the applet's EGL calls and Mesa, drawing into pbuffers where the applet asks for
 * windows and pixmaps. The table's functions pass adapted calls to the active EglAdapter, which
 * checks native handles against the census, may be told by failures to refuse, and then calls
 * Mesa. A surface made here holds a reference to its bitmap until the surface is destroyed or
 * dropped. SwapBuffers copies a finished frame into that bitmap when the sink wants pixels, and
 * tells the sink of it. Errors already fetched from Mesa wait in pendingError for GetError.
 */
#include "EglAdapter.h"

#include <EGL/eglext.h>

#include <cstdio>

#include "Display.h"
#include "FailureInjection.h"
#include "MesaDrivers.h"
#include "ThreadMark.h"

// Set by the constructor; the table's plain functions have no object of their own and find the
// adapter through Active.
EglAdapter* EglAdapter::active = nullptr;

namespace {

std::string Hex(EGLint error)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(error));
    return text;
}

}  // namespace

// The table is built from the one list of EGL functions: every name resolves to Mesa's
// function unless the adapter's namespace declares its own entry of that name (so some
// of these go unused).
namespace mesa_entries {
#define DEMO3D_MESA_ENTRY(ret, name, params, args) [[maybe_unused]] constexpr ret(EGLAPIENTRY* name) params = &::name;
DEMO3D_EGL_FUNCTIONS(DEMO3D_MESA_ENTRY)
#undef DEMO3D_MESA_ENTRY
}  // namespace mesa_entries

namespace adapter_entries {
using namespace mesa_entries;

// The adapter is the handset's code, called from the applet; its own calls into Mesa
// mark themselves as inside GL.

EGLint EGLAPIENTRY eglGetError()
{
    // The mark lasts until the function returns, so the whole adapter call is covered, including
    // the working out of the result.
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().GetError();
}

EGLDisplay EGLAPIENTRY eglGetDisplay(EGLNativeDisplayType nativeDisplay)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().GetDisplay(nativeDisplay);
}

EGLBoolean EGLAPIENTRY eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().Initialize(display, major, minor);
}

EGLBoolean EGLAPIENTRY eglTerminate(EGLDisplay display)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().Terminate(display);
}

EGLBoolean EGLAPIENTRY eglGetConfigs(EGLDisplay display, EGLConfig* configs, EGLint size, EGLint* count)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().GetConfigs(display, configs, size, count);
}

EGLSurface EGLAPIENTRY eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window,
                                              const EGLint* attributes)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().CreateWindowSurface(display, config, window, attributes);
}

EGLSurface EGLAPIENTRY eglCreatePixmapSurface(EGLDisplay display, EGLConfig config, EGLNativePixmapType pixmap,
                                              const EGLint* attributes)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().CreatePixmapSurface(display, config, pixmap, attributes);
}

EGLBoolean EGLAPIENTRY eglDestroySurface(EGLDisplay display, EGLSurface surface)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().DestroySurface(display, surface);
}

EGLContext EGLAPIENTRY eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().CreateContext(display, config, share, attributes);
}

EGLBoolean EGLAPIENTRY eglDestroyContext(EGLDisplay display, EGLContext context)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().DestroyContext(display, context);
}

EGLBoolean EGLAPIENTRY eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().MakeCurrent(display, draw, read, context);
}

EGLBoolean EGLAPIENTRY eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().SwapBuffers(display, surface);
}

EGLBoolean EGLAPIENTRY eglCopyBuffers(EGLDisplay display, EGLSurface surface, EGLNativePixmapType target)
{
    ThreadMark::InsideHost handset;
    return EglAdapter::Active().CopyBuffers(display, surface, target);
}

}  // namespace adapter_entries

// Qualified lookup prefers what adapter_entries declares itself and turns to the namespace it uses
// only when it finds nothing there. Removing one of the functions above would therefore still
// compile and send that call straight to Mesa.
#define DEMO3D_ADAPTED_ENTRY(ret, name, params, args) adapter_entries::name,
const PlatformEglTable EglAdapter::table = {
    FacetAddRef<PlatformEgl>,
    FacetRelease<PlatformEgl>,
    FacetQueryNothing<PlatformEgl>,
    DEMO3D_EGL_FUNCTIONS(DEMO3D_ADAPTED_ENTRY)};
#undef DEMO3D_ADAPTED_ENTRY

// Members without an initialiser would become null pointers, so a table that grows beyond the list
// has to stop the build.
static_assert(sizeof(PlatformEglTable) == (3 + DEMO3D_EGL_FUNCTION_COUNT) * sizeof(void*),
              "the EGL table holds the base and every EGL function");

EglAdapter::EglAdapter(ObjectCensus& census_, FailureInjection& failures_, FrameSink& sink_)
    : census(census_), failures(failures_), sink(sink_)
{
    active = this;
}

// Gives back the bitmaps but makes no EGL call; Shutdown is what ends the display. After Shutdown
// there is nothing left to drop.
EglAdapter::~EglAdapter()
{
    DropSurfaces();
    // A newer adapter may have taken over by now and must stay active.
    if (active == this) {
        active = nullptr;
    }
}

// Reading Mesa's error also clears it, so it is kept in pendingError for the applet's own
// eglGetError. Call this right after the failing call, before another EGL call replaces the error.
void EglAdapter::NoteMesaFailure(const char* what)
{
    EGLint error = ::eglGetError();
    pendingError = error;
    failures.Note(std::string(what) + " (EGL error " + Hex(error) + ")");
}

EGLint EglAdapter::GetError()
{
    if (pendingError != EGL_SUCCESS) {
        EGLint error = pendingError;
        // Handed out once, as EGL does with its own error.
        pendingError = EGL_SUCCESS;
        ::eglGetError();  // Mesa's own is stale now
        return error;
    }
    // Reached, for one, when a Mesa call failed and the adapter returned without fetching the
    // error, as after a failed eglTerminate.
    return ::eglGetError();
}

EGLDisplay EglAdapter::GetDisplay(EGLNativeDisplayType nativeDisplay)
{
    pendingError = EGL_SUCCESS;
    // An unknown handle gets no display. A known one is only checked: the call below opens Mesa's
    // surfaceless display whichever was given.
    if (nativeDisplay != EGL_DEFAULT_DISPLAY && census.FindLive<Display>(nativeDisplay) == nullptr) {
        return EGL_NO_DISPLAY;
    }
    if (failures.Refuses(Refusal::EglDisplay)) {
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = ::eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        NoteMesaFailure("Mesa has no surfaceless display");
        return EGL_NO_DISPLAY;
    }
    mesaDisplay = display;
    return display;
}

EGLBoolean EglAdapter::Initialize(EGLDisplay display, EGLint* major, EGLint* minor)
{
    pendingError = EGL_SUCCESS;
    if (failures.Refuses(Refusal::EglInitialize)) {
        Fail(EGL_NOT_INITIALIZED);
        return EGL_FALSE;
    }
    if (!::eglInitialize(display, major, minor)) {
        NoteMesaFailure("Mesa could not initialise EGL");
        return EGL_FALSE;
    }
    KeepMesaDriversLoaded();
    return EGL_TRUE;
}

EGLBoolean EglAdapter::Terminate(EGLDisplay display)
{
    pendingError = EGL_SUCCESS;
    // Mesa goes first: if it refuses, nothing is dropped and the surfaces keep their bitmaps.
    if (!::eglTerminate(display)) {
        return EGL_FALSE;
    }
    // Terminating invalidates every surface and context of the display; the bitmaps are
    // free again.
    if (display == mesaDisplay) {
        DropSurfaces();
        contexts.clear();
    }
    return EGL_TRUE;
}

// Fetches Mesa's full list whatever size the applet gave, because the preferred configuration may
// lie beyond that size. If Mesa lists A, B and C and C is preferred, the order becomes C, A, B,
// and a caller with room for one gets C and a count of 1.
EGLBoolean EglAdapter::GetConfigs(EGLDisplay display, EGLConfig* configs, EGLint size, EGLint* count)
{
    pendingError = EGL_SUCCESS;
    if (count == nullptr) {
        Fail(EGL_BAD_PARAMETER);
        return EGL_FALSE;
    }
    // Refusing here means a call that succeeds with no configurations, not an error.
    if (failures.Refuses(Refusal::EglConfigs)) {
        *count = 0;
        return EGL_TRUE;
    }
    EGLint total = 0;
    if (!::eglGetConfigs(display, nullptr, 0, &total)) {
        return EGL_FALSE;
    }
    if (configs == nullptr) {
        *count = total;
        return EGL_TRUE;
    }
    std::vector<EGLConfig> all(static_cast<size_t>(total > 0 ? total : 0));
    EGLint listed = 0;
    if (total > 0 && !::eglGetConfigs(display, all.data(), total, &listed)) {
        return EGL_FALSE;
    }
    all.resize(static_cast<size_t>(listed));

    // The applet takes the first configuration, so the one that suits a window (here a
    // pbuffer in the bitmap's place) goes first; the rest follow in Mesa's order.
    EGLConfig preferred = PreferredConfig(display);
    if (preferred != nullptr) {
        std::vector<EGLConfig> ordered{preferred};
        for (EGLConfig config : all) {
            if (config != preferred) {
                ordered.push_back(config);
            }
        }
        all.swap(ordered);
    } else {
        failures.Note("Mesa offers no configuration with a depth buffer for OpenGL ES 1 pbuffers");
    }
    EGLint given = 0;
    for (; given < size && given < static_cast<EGLint>(all.size()); ++given) {
        configs[given] = all[static_cast<size_t>(given)];
    }
    *count = given;
    return EGL_TRUE;
}

// Gives null when nothing suits, and GetConfigs then keeps Mesa's order. The sizes of 1 are
// minimums, so any depth buffer will do.
EGLConfig EglAdapter::PreferredConfig(EGLDisplay display)
{
    const EGLint suitsWindow[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                  EGL_RED_SIZE,     1,               EGL_GREEN_SIZE,      1,
                                  EGL_BLUE_SIZE,    1,               EGL_DEPTH_SIZE,      1,
                                  EGL_NONE};
    EGLint count = 0;
    if (!::eglChooseConfig(display, suitsWindow, nullptr, 0, &count) || count <= 0) {
        return nullptr;
    }
    std::vector<EGLConfig> suitable(static_cast<size_t>(count));
    // This call sets count again, to the number written, and the loop goes by that.
    if (!::eglChooseConfig(display, suitsWindow, suitable.data(), count, &count) || count <= 0) {
        return nullptr;
    }
    // EGL ranks the deepest colour first; a configuration with the bitmap's own channel
    // sizes renders what the handset's screen would show, and reads back exactly.
    for (EGLint index = 0; index < count; ++index) {
        EGLConfig config = suitable[static_cast<size_t>(index)];
        EGLint red = 0;
        EGLint green = 0;
        EGLint blue = 0;
        ::eglGetConfigAttrib(display, config, EGL_RED_SIZE, &red);
        ::eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &green);
        ::eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &blue);
        if (red == Bitmap::kRedBits && green == Bitmap::kGreenBits && blue == Bitmap::kBlueBits) {
            return config;
        }
    }
    // No exact match; count is above zero here, so EGL's own first choice exists.
    return suitable[0];
}

// An entry in surfaces owns one reference to its bitmap, given back by DestroySurface or
// DropSurfaces.
EGLSurface EglAdapter::CreateTiedSurface(EGLDisplay display, EGLConfig config, Bitmap& bitmap, const char* kind)
{
    // A window's or pixmap's own attributes have no meaning for the pbuffer that stands
    // in for it; its size is the bitmap's.
    const EGLint size[] = {EGL_WIDTH, static_cast<EGLint>(bitmap.Width()), EGL_HEIGHT,
                           static_cast<EGLint>(bitmap.Height()), EGL_NONE};
    EGLSurface surface = ::eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
        NoteMesaFailure((std::string("Mesa could not make a pbuffer for the ") + kind).c_str());
        return EGL_NO_SURFACE;
    }
    // Storing the entry may run out of memory. The pbuffer is then destroyed again and the applet
    // gets an EGL error rather than an exception. AddRef waits until the entry is stored, so this
    // path has no reference to undo.
    try {
        surfaces[surface] = TiedSurface{&bitmap};
    } catch (...) {
        ::eglDestroySurface(display, surface);
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_SURFACE;
    }
    bitmap.AddRef();
    return surface;
}

EGLSurface EglAdapter::CreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window,
                                           const EGLint*)
{
    pendingError = EGL_SUCCESS;
    // The handle is used as a window only if the census finds a live one at that address. This
    // comes before the refusal, so a bad handle reports its own error even when surfaces are being
    // refused.
    NativeWindow* nativeWindow = census.FindLive<NativeWindow>(reinterpret_cast<const void*>(window));
    if (nativeWindow == nullptr) {
        Fail(EGL_BAD_NATIVE_WINDOW);
        return EGL_NO_SURFACE;
    }
    if (failures.Refuses(Refusal::EglWindowSurface)) {
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_SURFACE;
    }
    return CreateTiedSurface(display, config, nativeWindow->Target(), "window");
}

EGLSurface EglAdapter::CreatePixmapSurface(EGLDisplay display, EGLConfig config, EGLNativePixmapType pixmap,
                                           const EGLint*)
{
    pendingError = EGL_SUCCESS;
    Bitmap* bitmap = census.FindLive<Bitmap>(reinterpret_cast<const void*>(pixmap));
    if (bitmap == nullptr) {
        Fail(EGL_BAD_NATIVE_PIXMAP);
        return EGL_NO_SURFACE;
    }
    return CreateTiedSurface(display, config, *bitmap, "pixmap");
}

EGLBoolean EglAdapter::DestroySurface(EGLDisplay display, EGLSurface surface)
{
    pendingError = EGL_SUCCESS;
    if (!::eglDestroySurface(display, surface)) {
        return EGL_FALSE;
    }
    auto found = surfaces.find(surface);
    if (found != surfaces.end()) {
        // Taken out before erase, which invalidates found. The reference is given back last, once
        // the entry that pointed to the bitmap is gone.
        Bitmap* bitmap = found->second.bitmap;
        surfaces.erase(found);
        bitmap->Release();
    }
    return EGL_TRUE;
}

EGLContext EglAdapter::CreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes)
{
    pendingError = EGL_SUCCESS;
    if (failures.Refuses(Refusal::EglContext)) {
        Fail(EGL_BAD_ALLOC);
        return EGL_NO_CONTEXT;
    }
    EGLContext context = ::eglCreateContext(display, config, share, attributes);
    if (context == EGL_NO_CONTEXT) {
        NoteMesaFailure("Mesa could not create an OpenGL ES context");
    } else if (display == mesaDisplay) {
        // Contexts of another display are not listed, because Terminate clears the list for this
        // display alone.
        contexts.insert(context);
    }
    return context;
}

EGLBoolean EglAdapter::DestroyContext(EGLDisplay display, EGLContext context)
{
    pendingError = EGL_SUCCESS;
    if (!::eglDestroyContext(display, context)) {
        return EGL_FALSE;
    }
    if (display == mesaDisplay) {
        contexts.erase(context);
    }
    return EGL_TRUE;
}

EGLBoolean EglAdapter::MakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    pendingError = EGL_SUCCESS;
    if (display == EGL_NO_DISPLAY && draw == EGL_NO_SURFACE && read == EGL_NO_SURFACE && context == EGL_NO_CONTEXT) {
        // The platform's EGL takes this as "release the current context"; Mesa wants the
        // display that context belongs to.
        EGLDisplay current = ::eglGetCurrentDisplay();
        // Nothing is current on this thread, so there is nothing to release and the call succeeds.
        if (current == EGL_NO_DISPLAY) {
            return EGL_TRUE;
        }
        return ::eglMakeCurrent(current, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // A call without a context is not refused, so the applet can still let go of its current one.
    if (context != EGL_NO_CONTEXT && failures.Refuses(Refusal::EglMakeCurrent)) {
        Fail(EGL_BAD_ACCESS);
        return EGL_FALSE;
    }
    if (!::eglMakeCurrent(display, draw, read, context)) {
        if (context != EGL_NO_CONTEXT) {
            NoteMesaFailure("Mesa could not make the context current");
        }
        return EGL_FALSE;
    }
    return EGL_TRUE;
}

// Copies the surface's pixels into bitmap. Gives false when the surface is not the one current for
// reading on this thread, since glReadPixels cannot name another. From CopyBuffers, bitmap is the
// copy's target, so size and format are taken from the surface's side instead.
bool EglAdapter::ReadBack(EGLDisplay display, EGLSurface surface, Bitmap& bitmap)
{
    EGLint width = 0;
    EGLint height = 0;
    GLint format = GL_RGBA;
    GLint type = GL_UNSIGNED_BYTE;
    size_t rowBytes = 0;
    {
        // The inner block ends the mark before the bitmap is stored, which is the handset's own
        // work.
        ThreadMark::InsideGl mark;
        if (::eglGetCurrentSurface(EGL_READ) != surface) {
            return false;
        }
        auto tied = surfaces.find(surface);
        if (tied != surfaces.end()) {
            // Its size is known; asking Mesa every frame would only crowd a trace.
            width = static_cast<EGLint>(tied->second.bitmap->Width());
            height = static_cast<EGLint>(tied->second.bitmap->Height());
            // An RGB565 surface reads as RGB565 without a conversion inside Mesa, and
            // OpenGL ES 1.1 accepts the implementation's own read format.
            TiedSurface& known = tied->second;
            // Zero means not asked yet. The query needs a current context, which may not exist
            // when the surface is made, so it waits for the first read and is then remembered.
            if (known.readFormat == 0) {
                ::glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &known.readFormat);
                ::glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &known.readType);
            }
            // Otherwise the read stays RGBA with unsigned bytes, a pair OpenGL ES accepts for any
            // colour surface.
            if (known.readFormat == GL_RGB && known.readType == GL_UNSIGNED_SHORT_5_6_5) {
                format = GL_RGB;
                type = GL_UNSIGNED_SHORT_5_6_5;
            }
        } else if (::eglGetCurrentDisplay() != display || !::eglQuerySurface(display, surface, EGL_WIDTH, &width) ||
                   !::eglQuerySurface(display, surface, EGL_HEIGHT, &height)) {
            return false;
        }
        if (width <= 0 || height <= 0) {
            return false;
        }
        // Rows are padded to the applet's pack alignment, which stays as it is.
        GLint alignment = 4;
        ::glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        size_t alignTo = alignment > 0 ? static_cast<size_t>(alignment) : 1;
        rowBytes = static_cast<size_t>(width) * (format == GL_RGB ? 2 : 4);
        // Rounds up to a multiple of the alignment: 101 pixels of RGB565 take 202 bytes, and with
        // alignment 4 become (202 + 3) / 4 * 4 = 204. If this differed from the padding
        // glReadPixels uses, rows would shift and the buffer could be too small.
        rowBytes = (rowBytes + alignTo - 1) / alignTo * alignTo;
        readBuffer.resize(rowBytes * static_cast<size_t>(height));
        ::glReadPixels(0, 0, width, height, static_cast<GLenum>(format), static_cast<GLenum>(type), readBuffer.data());
    }
    if (format == GL_RGB) {
        bitmap.StoreGlRgb565(readBuffer.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), rowBytes);
    } else {
        bitmap.StoreGlPixels(readBuffer.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), rowBytes);
    }
    return true;
}

// Finishes a frame when the sink does not want pixels. glFlush acts on whatever context is
// current, so the surface has to be the current one for the flush to concern its frame.
bool EglAdapter::Submit(EGLSurface surface)
{
    ThreadMark::InsideGl mark;
    if (::eglGetCurrentSurface(EGL_READ) != surface) {
        return false;
    }
    // A pbuffer's swap leaves the frame queued; flushing makes llvmpipe render it, as a
    // read-back would, without waiting for it.
    ::glFlush();
    return true;
}

EGLBoolean EglAdapter::SwapBuffers(EGLDisplay display, EGLSurface surface)
{
    pendingError = EGL_SUCCESS;
    auto found = surfaces.find(surface);
    {
        ThreadMark::InsideGl mark;
        if (!::eglSwapBuffers(display, surface)) {
            return EGL_FALSE;
        }
    }
    if (found != surfaces.end()) {
        Bitmap& bitmap = *found->second.bitmap;
        // Reading after the swap works because eglSwapBuffers leaves a pbuffer's contents alone.
        // If the surface was not current the sink is not told, but the applet still gets success,
        // as the swap itself worked.
        bool shown = sink.WantsPixels(bitmap) ? ReadBack(display, surface, bitmap) : Submit(surface);
        if (shown) {
            sink.BitmapUpdated(bitmap);
        }
    }
    return EGL_TRUE;
}

// The pixels go through ReadBack and not Mesa's eglCopyBuffers, because the target is one of the
// handset's bitmaps. Unlike SwapBuffers this does not ask whether the sink wants pixels, since the
// target has to receive them.
EGLBoolean EglAdapter::CopyBuffers(EGLDisplay display, EGLSurface surface, EGLNativePixmapType target)
{
    pendingError = EGL_SUCCESS;
    Bitmap* bitmap = census.FindLive<Bitmap>(reinterpret_cast<const void*>(target));
    if (bitmap == nullptr) {
        Fail(EGL_BAD_NATIVE_PIXMAP);
        return EGL_FALSE;
    }
    // Only the current surface can be read back.
    if (!ReadBack(display, surface, *bitmap)) {
        Fail(EGL_BAD_SURFACE);
        return EGL_FALSE;
    }
    sink.BitmapUpdated(*bitmap);
    return EGL_TRUE;
}

void EglAdapter::DropSurfaces()
{
    // The map is emptied before the first Release, so nothing that runs as a result finds an entry
    // whose bitmap is going away. A moved-from map has unspecified contents, hence the clear.
    // Calling this again does nothing.
    auto tied = std::move(surfaces);
    surfaces.clear();
    for (auto& entry : tied) {
        entry.second.bitmap->Release();
    }
}

// Belongs on the thread that has the context current, since EGL keeps the current display per
// thread. The context is let go first because EGL keeps current surfaces and contexts alive past
// eglTerminate.
void EglAdapter::Shutdown()
{
    EGLDisplay current = ::eglGetCurrentDisplay();
    if (current != EGL_NO_DISPLAY) {
        ::eglMakeCurrent(current, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (mesaDisplay != EGL_NO_DISPLAY) {
        ::eglTerminate(mesaDisplay);
        mesaDisplay = EGL_NO_DISPLAY;
    }
    DropSurfaces();
    contexts.clear();
    ::eglReleaseThread();
}

