// Runs the applet's frames on a GL that does nothing, for counting what a frame costs
// the module itself on any target (under qemu-user for ARM, callgrind natively): the
// applet starts as on the handset, random bytes from the handset's generator and seed,
// the uptime advancing 16 ms with every presented frame. Star keys bring the asked scene
// forward first; then whole timer callbacks of nine frames each run, as the handset
// fires them, until at least --frames frames are presented.
// --settle F first runs F frames (the spring scene's ropes start straight and at rest,
// cheaper than they soon become); a count over N frames is the difference between runs
// with --frames N and --frames 0 after the same settling.
//   demo3d_frames [--scene flag|cubes|model|spheres|springs] [--settle F] [--frames N] [--seed S]
// --checksum hashes every GL and EGL call the applet makes from then on (settling
// included): its arguments, except pointers, and the data they point to (matrices,
// parameters, pixels, indices, and at each draw every drawn vertex of every enabled
// array), so that two builds, or two targets, can be shown to make the same calls.
// --scene-log prints the frame and the scene at every change of the playlist's scene.
// Every presented frame passes through demo3d_frame_presented, which the instruction
// counter takes as the boundary between frames.
// Prints the scene, the frames presented after settling and GL calls per frame (and the
// checksum).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "AppletEntry.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "GraphicsBinding.h"
#include "PlatformContract.h"
#include "RandomSource.h"
#include "RecordingGraphics.h"

namespace {

constexpr uint32_t kFrameMs = 16;
const char* const kScenes[] = {"flag", "cubes", "model", "spheres", "springs"};

FakePlatform* platform = nullptr;
AppletRecord* runningApplet = nullptr;
uint64_t glCalls = 0;
uint64_t framesPresented = 0;
bool sceneLog = false;
int lastSceneIndex = -1;

template <typename F>
struct Nothing;

template <typename R, typename... A>
struct Nothing<R(A...)> {
    static R Call(A...)
    {
        ++glCalls;
        if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    }
};

uint32_t AddRefGl(PlatformGl*) { return 1; }
uint32_t ReleaseGl(PlatformGl*) { return 1; }
int QueryGl(PlatformGl*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}
uint32_t AddRefEgl(PlatformEgl*) { return 1; }
uint32_t ReleaseEgl(PlatformEgl*) { return 1; }
int QueryEgl(PlatformEgl*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

// --- the checksum of the GL stream ---

uint64_t streamHash = 0xCBF29CE484222325ull;  // FNV-1a, 64 bits

void MixBytes(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) {
        streamHash = (streamHash ^ bytes[i]) * 0x100000001B3ull;
    }
}

void MixWord(uint64_t word)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    }
    MixBytes(bytes, sizeof bytes);
}

// Pointers differ from build to build; what they point to is mixed where it is known.
template <typename T>
intptr_t Word(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        MixWord(value == nullptr ? 0 : 1);
        return reinterpret_cast<intptr_t>(value);
    } else {
        MixWord(static_cast<uint64_t>(static_cast<int64_t>(value)));
        return static_cast<intptr_t>(value);
    }
}

struct ClientArray {
    intptr_t size = 0;
    intptr_t type = 0;
    intptr_t stride = 0;
    const uint8_t* pointer = nullptr;
    bool enabled = false;
};
ClientArray vertexArray, normalArray, colorArray, texCoordArray;
intptr_t unpackAlignment = 4;

size_t TypeBytes(intptr_t type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    default: return 4;
    }
}

void MixVertex(const ClientArray& array, intptr_t index)
{
    if (!array.enabled || array.pointer == nullptr) {
        return;
    }
    const size_t element = static_cast<size_t>(array.size) * TypeBytes(array.type);
    const size_t stride = array.stride != 0 ? static_cast<size_t>(array.stride) : element;
    MixBytes(array.pointer + static_cast<size_t>(index) * stride, element);
}

void MixDrawn(intptr_t index)
{
    MixWord(static_cast<uint64_t>(index));
    MixVertex(vertexArray, index);
    MixVertex(normalArray, index);
    MixVertex(colorArray, index);
    MixVertex(texCoordArray, index);
}

size_t PixelBytes(intptr_t format, intptr_t type)
{
    if (type != GL_UNSIGNED_BYTE) {
        return 2;  // the packed 16-bit types
    }
    switch (format) {
    case GL_RGBA: return 4;
    case GL_RGB: return 3;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;
    }
}

void MixImage(intptr_t width, intptr_t height, intptr_t format, intptr_t type, intptr_t pixels)
{
    if (pixels == 0 || width <= 0 || height <= 0) {
        return;
    }
    const size_t row = static_cast<size_t>(width) * PixelBytes(format, type);
    const size_t align = static_cast<size_t>(unpackAlignment);
    const size_t stride = (row + align - 1) / align * align;
    for (intptr_t y = 0; y < height; ++y) {
        MixBytes(reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * stride, row);
    }
}

void MixPointed(const char* name, const intptr_t* a)
{
    auto is = [name](const char* other) { return std::strcmp(name, other) == 0; };
    auto words = [](intptr_t pointer, size_t count) {
        if (pointer != 0) {
            MixBytes(reinterpret_cast<const void*>(pointer), count * sizeof(int32_t));
        }
    };
    ClientArray* array = is("glVertexPointer")     ? &vertexArray
                         : is("glColorPointer")    ? &colorArray
                         : is("glTexCoordPointer") ? &texCoordArray
                                                   : nullptr;
    if (array != nullptr) {
        *array = {a[0], a[1], a[2], reinterpret_cast<const uint8_t*>(a[3]), array->enabled};
    } else if (is("glNormalPointer")) {
        normalArray = {3, a[0], a[1], reinterpret_cast<const uint8_t*>(a[2]), normalArray.enabled};
    } else if (is("glEnableClientState") || is("glDisableClientState")) {
        const bool enable = is("glEnableClientState");
        switch (a[0]) {
        case GL_VERTEX_ARRAY: vertexArray.enabled = enable; break;
        case GL_NORMAL_ARRAY: normalArray.enabled = enable; break;
        case GL_COLOR_ARRAY: colorArray.enabled = enable; break;
        case GL_TEXTURE_COORD_ARRAY: texCoordArray.enabled = enable; break;
        default: break;
        }
    } else if (is("glDrawArrays")) {
        for (intptr_t i = 0; i < a[2]; ++i) {
            MixDrawn(a[1] + i);
        }
    } else if (is("glDrawElements") && a[3] != 0) {
        for (intptr_t i = 0; i < a[1]; ++i) {
            MixDrawn(a[2] == GL_UNSIGNED_BYTE ? reinterpret_cast<const uint8_t*>(a[3])[i]
                                              : reinterpret_cast<const uint16_t*>(a[3])[i]);
        }
    } else if (is("glPixelStorei") && a[0] == GL_UNPACK_ALIGNMENT) {
        unpackAlignment = a[1] > 0 ? a[1] : 1;
    } else if (is("glTexImage2D")) {
        MixImage(a[3], a[4], a[6], a[7], a[8]);
    } else if (is("glTexSubImage2D")) {
        MixImage(a[4], a[5], a[6], a[7], a[8]);
    } else if (is("glLoadMatrixx") || is("glMultMatrixx")) {
        words(a[0], 16);
    } else if (is("glLightxv") || is("glMaterialxv")) {
        words(a[2], GlParameterCount(static_cast<GLenum>(a[1])));
    } else if (is("glFogxv") || is("glLightModelxv") || is("glTexEnvxv")) {
        words(a[1], GlParameterCount(static_cast<GLenum>(a[0])));
    } else if (is("glDeleteTextures")) {
        words(a[1], a[0] > 0 ? static_cast<size_t>(a[0]) : 0);
    }
}

template <const char* Name, typename F>
struct Hashing;

template <const char* Name, typename R, typename... A>
struct Hashing<Name, R(A...)> {
    static R Call(A... args)
    {
        ++glCalls;
        MixBytes(Name, std::strlen(Name));
        const intptr_t words[] = {0, Word(args)...};
        MixPointed(Name, words + 1);
        if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    }
};

#define DEMO3D_NAME(ret, name, params, args) constexpr char kName_##name[] = #name;
DEMO3D_GL_FUNCTIONS(DEMO3D_NAME)
DEMO3D_EGL_FUNCTIONS(DEMO3D_NAME)
#undef DEMO3D_NAME

int SceneIndex()
{
    if (runningApplet == nullptr || runningApplet->app == nullptr) {
        return -1;
    }
    const DemoApp* app = runningApplet->app;
    int index = 0;
    for (const PtrListNode* cell = app->playlist != nullptr ? app->playlist->First() : nullptr; cell != nullptr;
         cell = cell->next, ++index) {
        if (cell->object == app->currentScene) {
            return index;
        }
    }
    return -1;
}

}  // namespace

// The boundary between two frames for the instruction counter, which finds it by name.
extern "C" __attribute__((noinline)) void demo3d_frame_presented(uint64_t frame)
{
    asm volatile("" : : "r"(frame) : "memory");
}

namespace {

// Presenting a frame is what moves the handset's virtual clock.
EGLBoolean EGLAPIENTRY SwapBuffers(EGLDisplay, EGLSurface)
{
    ++framesPresented;
    platform->uptime += kFrameMs;
    if (sceneLog) {
        const int index = SceneIndex();
        if (index != lastSceneIndex) {
            lastSceneIndex = index;
            std::printf("frame=%llu scene=%s\n", static_cast<unsigned long long>(framesPresented),
                        index >= 0 && index < 5 ? kScenes[index] : "none");
        }
    }
    demo3d_frame_presented(framesPresented);
    return EGL_TRUE;
}

EGLBoolean EGLAPIENTRY HashedSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    Hashing<kName_eglSwapBuffers, EGLBoolean(EGLDisplay, EGLSurface)>::Call(display, surface);
    return SwapBuffers(display, surface);
}

PlatformGlTable NoOpGlTable(bool hashing)
{
    PlatformGlTable table{};
    table.AddRef = AddRefGl;
    table.Release = ReleaseGl;
    table.QueryInterface = QueryGl;
#define DEMO3D_NOTHING(ret, name, params, args) table.name = &Nothing<std::remove_pointer_t<decltype(table.name)>>::Call;
    DEMO3D_GL_FUNCTIONS(DEMO3D_NOTHING)
#undef DEMO3D_NOTHING
    if (hashing) {
#define DEMO3D_HASHING(ret, name, params, args) \
    table.name = &Hashing<kName_##name, std::remove_pointer_t<decltype(table.name)>>::Call;
        DEMO3D_GL_FUNCTIONS(DEMO3D_HASHING)
    }
    return table;
}

PlatformEglTable NoOpEglTable(bool hashing)
{
    PlatformEglTable table{};
    table.AddRef = AddRefEgl;
    table.Release = ReleaseEgl;
    table.QueryInterface = QueryEgl;
#define DEMO3D_NOTHING(ret, name, params, args) table.name = &Nothing<std::remove_pointer_t<decltype(table.name)>>::Call;
    DEMO3D_EGL_FUNCTIONS(DEMO3D_NOTHING)
#undef DEMO3D_NOTHING
    if (hashing) {
        DEMO3D_EGL_FUNCTIONS(DEMO3D_HASHING)
#undef DEMO3D_HASHING
    }
    table.eglSwapBuffers = hashing ? HashedSwapBuffers : SwapBuffers;
    return table;
}

// The handset hands out four bytes of its generator per request of the applet's.
void TopUpRandomWords(RandomSource& source)
{
    while (platform->randomWords.size() < 4096) {
        unsigned char bytes[4];
        source.Fill(bytes, sizeof bytes);
        int32_t word;
        std::memcpy(&word, bytes, sizeof word);
        platform->randomWords.push_back(word);
    }
}

bool Number(const char* text, uint64_t& value)
{
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--scene flag|cubes|model|spheres|springs] [--settle F] [--frames N] [--seed S]"
                 " [--checksum] [--scene-log]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int scene = 4;
    uint64_t frames = 90;
    uint64_t seed = 1;
    uint64_t settle = 0;
    bool checksum = false;
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--checksum") == 0 || std::strcmp(argv[i], "--scene-log") == 0) {
            (argv[i][2] == 'c' ? checksum : sceneLog) = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            return Usage(argv[0]);
        }
        const std::string option = argv[i];
        if (option == "--scene") {
            scene = -1;
            for (int s = 0; s < 5; ++s) {
                if (std::strcmp(argv[i + 1], kScenes[s]) == 0) {
                    scene = s;
                }
            }
            if (scene < 0) {
                return Usage(argv[0]);
            }
        } else if (option == "--frames") {
            if (!Number(argv[i + 1], frames)) {
                return Usage(argv[0]);
            }
        } else if (option == "--settle") {
            if (!Number(argv[i + 1], settle)) {
                return Usage(argv[0]);
            }
        } else if (option == "--seed") {
            if (!Number(argv[i + 1], seed)) {
                return Usage(argv[0]);
            }
        } else {
            return Usage(argv[0]);
        }
    }

    FakePlatform fake;
    platform = &fake;
    RandomSource source(seed);
    TopUpRandomWords(source);
    std::ifstream flag(std::string(DEMO3D_ASSET_DIR) + "/american_flag.tga", std::ios::binary);
    fake.files["american_flag.tga"] =
        std::vector<uint8_t>(std::istreambuf_iterator<char>(flag), std::istreambuf_iterator<char>());
    AppletRecord* applet = fake.CreateApplet();
    runningApplet = applet;
    if (applet == nullptr || !fake.SendEvent(applet, PLATFORM_EVENT_APP_START) || applet->app == nullptr) {
        std::fprintf(stderr, "the applet did not start\n");
        return 1;
    }
    for (int step = 0; step < scene; ++step) {
        applet->app->HandleKey(PLATFORM_KEY_STAR);
    }
    fake.gl.recording = false;
    fake.egl.recording = false;
    fake.recordOpenedNames = false;
    PlatformGlTable glTable = NoOpGlTable(checksum);
    PlatformEglTable eglTable = NoOpEglTable(checksum);
    PlatformGl gl{&glTable};
    PlatformEgl egl{&eglTable};
    SetGlInterface(&gl);
    SetEglInterface(&egl);

    // Whole timer callbacks, as the handset fires them.
    auto runUntil = [&fake, &source](uint64_t presented) {
        while (framesPresented < presented) {
            TopUpRandomWords(source);
            if (!fake.FireTimer()) {
                std::fprintf(stderr, "the applet armed no timer after %llu frames\n",
                             static_cast<unsigned long long>(framesPresented));
                return false;
            }
        }
        return true;
    };
    if (!runUntil(settle)) {
        return 1;
    }
    const uint64_t settled = framesPresented;
    glCalls = 0;
    if (!runUntil(settled + frames)) {
        return 1;
    }
    framesPresented -= settled;
    const double callsPerFrame = framesPresented ? static_cast<double>(glCalls) / static_cast<double>(framesPresented) : 0.0;
    std::printf("scene=%s frames=%llu gl_calls_per_frame=%.1f", kScenes[scene],
                static_cast<unsigned long long>(framesPresented), callsPerFrame);
    if (checksum) {
        std::printf(" gl_stream=%016llx", static_cast<unsigned long long>(streamHash));
    }
    std::printf("\n");

    SetGlInterface(fake.gl.Interface());
    SetEglInterface(fake.egl.Interface());
    fake.ReleaseApplet(applet);
    return 0;
}
