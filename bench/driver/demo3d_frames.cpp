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
// Prints the scene, the frames presented after settling and GL calls per frame.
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

namespace {

constexpr uint32_t kFrameMs = 16;
const char* const kScenes[] = {"flag", "cubes", "model", "spheres", "springs"};

FakePlatform* platform = nullptr;
uint64_t glCalls = 0;
uint64_t framesPresented = 0;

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

// Presenting a frame is what moves the handset's virtual clock.
EGLBoolean EGLAPIENTRY SwapBuffers(EGLDisplay, EGLSurface)
{
    ++framesPresented;
    platform->uptime += kFrameMs;
    return EGL_TRUE;
}

PlatformGlTable NoOpGlTable()
{
    PlatformGlTable table{};
    table.AddRef = AddRefGl;
    table.Release = ReleaseGl;
    table.QueryInterface = QueryGl;
#define DEMO3D_NOTHING(ret, name, params, args) table.name = &Nothing<std::remove_pointer_t<decltype(table.name)>>::Call;
    DEMO3D_GL_FUNCTIONS(DEMO3D_NOTHING)
#undef DEMO3D_NOTHING
    return table;
}

PlatformEglTable NoOpEglTable()
{
    PlatformEglTable table{};
    table.AddRef = AddRefEgl;
    table.Release = ReleaseEgl;
    table.QueryInterface = QueryEgl;
#define DEMO3D_NOTHING(ret, name, params, args) table.name = &Nothing<std::remove_pointer_t<decltype(table.name)>>::Call;
    DEMO3D_EGL_FUNCTIONS(DEMO3D_NOTHING)
#undef DEMO3D_NOTHING
    table.eglSwapBuffers = SwapBuffers;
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
    std::fprintf(stderr, "usage: %s [--scene flag|cubes|model|spheres|springs] [--settle F] [--frames N] [--seed S]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int scene = 4;
    uint64_t frames = 90;
    uint64_t seed = 1;
    uint64_t settle = 0;
    for (int i = 1; i < argc; i += 2) {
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
    PlatformGlTable glTable = NoOpGlTable();
    PlatformEglTable eglTable = NoOpEglTable();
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
    std::printf("scene=%s frames=%llu gl_calls_per_frame=%.1f\n", kScenes[scene],
                static_cast<unsigned long long>(framesPresented), callsPerFrame);

    SetGlInterface(fake.gl.Interface());
    SetEglInterface(fake.egl.Interface());
    fake.ReleaseApplet(applet);
    return 0;
}
