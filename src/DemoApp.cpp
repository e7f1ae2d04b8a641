/*
 * Brings up the graphics interfaces, EGL, GL state and the playlist in the constructor, then draws
 * from a timer callback that rearms itself. RunFrames draws the current scene at the camera's
 * offset and the block game after it, and once switchTime is past it lets StepCamera begin a
 * flight. The flight carries the scene away, calls NextScene at the far limit and brings the new
 * scene in; the star key changes scene without a flight. Shutdown serves both the later start-up
 * failures and the destructor.
 */
#include "DemoApp.h"

#include <new>

#include "BlockGameScene.h"
#include "BounceScene.h"
#include "FlagScene.h"
#include "GraphicsBinding.h"
#include "ModelScene.h"
#include "Platform.h"
#include "Scene.h"
#include "SpringScene.h"
#include "Uptime.h"

namespace {

constexpr Fixed kFrustumHalfSize = 0x50000;  // 5.0
constexpr Fixed kFrustumNear = 0xA0000;      // 10.0
constexpr Fixed kFrustumFar = 0x9C40000;     // 2500.0
constexpr Fixed kClearGrey = 0x1999;         // about 0.1

// eglGetError also resets the stored error, so each check must come before the next EGL call.
bool EglFailed() { return eglGetError() != EGL_SUCCESS; }

// Clears the caller's pointer before releasing, so a second call on the same member does nothing.
// Shutdown needs this: it can run after a failed start and again in the destructor.
template <typename Interface>
void ReleaseInterface(Interface*& object)
{
    if (object != nullptr) {
        Interface* held = object;
        object = nullptr;
        held->table->Release(held);
    }
}

}  // namespace

DemoApp::DemoApp(AppletRecord* applet_)
    : applet(applet_),
      deviceBitmap(nullptr),
      bitmapInfo{0, 0, 0},
      fileManager(nullptr),
      gl(nullptr),
      egl(nullptr),
      eglDisplay(EGL_NO_DISPLAY),
      eglSurface(EGL_NO_SURFACE),
      eglContext(EGL_NO_CONTEXT),
      frameCallback(),
      blockGame(nullptr),
      playlist(nullptr),
      currentScene(nullptr),
      switchTime(0),
      scenePeriod(kFirstScenePeriodMs),
      cameraOffset(),
      cameraVelocity(),
      started(false)
{
    // Suspend takes a null cancelFunction to mean nothing is pending, and a failed start reaches
    // it through Shutdown before a timer was ever armed.
    Platform::FillMemory(&frameCallback, 0, sizeof frameCallback);
    // Each step needs the ones before it: a later step would call through an interface
    // that a failed step never obtained or has already released. A GL error left by
    // InitGl is no such step: the state it sets is all advisory.
    if (!AcquireInterfaces()) {
        return;
    }
    if (!InitEgl()) {
        Shutdown();
        return;
    }
    InitGl();
    if (!BuildPlaylist()) {
        Shutdown();
        return;
    }
    // Set before the first batch, which is drawn inside the constructor. Resume tests it, so a
    // failed start does not draw.
    started = true;
    RunFrames(this);
}

DemoApp::~DemoApp() { Shutdown(); }

bool DemoApp::AcquireInterfaces()
{
    PlatformShell* shell = applet->shell;
    void* object = nullptr;
    if (shell->table->CreateInstance(shell, PLATFORM_CLASS_GL, &object) != PLATFORM_SUCCESS || object == nullptr) {
        return false;
    }
    gl = static_cast<PlatformGl*>(object);
    SetGlInterface(gl);

    // Cleared so that the null test below judges this call, not the GL pointer still in the
    // variable.
    object = nullptr;
    if (shell->table->CreateInstance(shell, PLATFORM_CLASS_EGL, &object) != PLATFORM_SUCCESS || object == nullptr) {
        // Only the GL interface is held; nothing else has been made yet.
        ReleaseInterface(gl);
        return false;
    }
    egl = static_cast<PlatformEgl*>(object);
    SetEglInterface(egl);

    object = nullptr;
    if (shell->table->CreateInstance(shell, PLATFORM_CLASS_FILE_MANAGER, &object) != PLATFORM_SUCCESS ||
        object == nullptr) {
        Shutdown();
        return false;
    }
    fileManager = static_cast<PlatformFileManager*>(object);

    PlatformDisplay* display = applet->display;
    if (display == nullptr || display->table->GetDeviceBitmap(display, &deviceBitmap) != PLATFORM_SUCCESS ||
        deviceBitmap == nullptr) {
        deviceBitmap = nullptr;
        Shutdown();
        return false;
    }
    if (deviceBitmap->table->GetInfo(deviceBitmap, &bitmapInfo, sizeof bitmapInfo) != PLATFORM_SUCCESS) {
        Shutdown();
        return false;
    }
    return true;
}

bool DemoApp::InitEgl()
{
    eglDisplay = EGL_NO_DISPLAY;
    eglSurface = EGL_NO_SURFACE;
    eglContext = EGL_NO_CONTEXT;

    eglDisplay = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(applet->display));
    if (eglDisplay == EGL_NO_DISPLAY || EglFailed()) {
        return false;
    }
    if (!eglInitialize(eglDisplay, nullptr, nullptr) || EglFailed()) {
        return false;
    }
    EGLConfig config = nullptr;
    EGLint configCount = 1;
    eglGetConfigs(eglDisplay, &config, 1, &configCount);
    // Without a configuration there is nothing to create a surface from.
    if (configCount < 1) {
        return false;
    }

    void* window = nullptr;
    if (deviceBitmap->table->QueryInterface(deviceBitmap, PLATFORM_INTERFACE_NATIVE_WINDOW, &window) !=
            PLATFORM_SUCCESS ||
        window == nullptr) {
        return false;
    }
    const EGLint noAttributes[] = {EGL_NONE};
    eglSurface = eglCreateWindowSurface(eglDisplay, config, reinterpret_cast<EGLNativeWindowType>(window), noAttributes);
    // The reference from QueryInterface is given back before the surface is checked, so no failure
    // exit below has to do it.
    PlatformInterface* windowObject = static_cast<PlatformInterface*>(window);
    windowObject->table->Release(windowObject);
    if (eglSurface == EGL_NO_SURFACE || EglFailed()) {
        return false;
    }

    eglContext = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    if (eglContext == EGL_NO_CONTEXT || EglFailed()) {
        return false;
    }
    if (!eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext) || EglFailed()) {
        return false;
    }
    return true;
}

bool DemoApp::InitGl()
{
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glViewport(0, 0, static_cast<GLsizei>(bitmapInfo.width), static_cast<GLsizei>(bitmapInfo.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The half size is half the near distance, so at a depth of 300 units the view spans -150 to
    // +150.
    glFrustumx(-kFrustumHalfSize, kFrustumHalfSize, -kFrustumHalfSize, kFrustumHalfSize, kFrustumNear, kFrustumFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColorx(kClearGrey, kClearGrey, kClearGrey, kFixedOne);
    return glGetError() == GL_NO_ERROR;
}

bool DemoApp::BuildPlaylist()
{
    // Without memory for the block game the scenes still play, with nothing in front.
    blockGame = new (std::nothrow) BlockGameScene(this);
    if (blockGame != nullptr) {
        blockGame->Init();
    }
    playlist = new (std::nothrow) PtrList();
    if (playlist == nullptr) {
        return false;
    }
    AppendScene(new (std::nothrow) FlagScene(applet->shell));
    AppendScene(new (std::nothrow) BounceScene(false));
    AppendScene(new (std::nothrow) ModelScene());
    AppendScene(new (std::nothrow) BounceScene(true));
    AppendScene(new (std::nothrow) SpringScene());
    currentScene = nullptr;
    // With no current scene this takes the first cell. The result is ignored: a scene whose Init
    // fails keeps its place until the next change.
    NextScene();
    return true;
}

void DemoApp::AppendScene(Scene* scene)
{
    // A scene that cannot be made, or whose list cell cannot be made, is left out; the
    // rest still play.
    if (scene != nullptr && playlist->Append(scene) == nullptr) {
        delete scene;
    }
}

void DemoApp::RunFrames(void* data)
{
    DemoApp* app = static_cast<DemoApp*>(data);
    for (int frame = 0; frame < kFramesPerBatch; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (app->cameraOffset.z != 0) {
            app->StepCamera();
        }
        if (app->currentScene != nullptr) {
            app->currentScene->offset = app->cameraOffset;
            app->currentScene->Draw();
        }
        if (app->blockGame != nullptr) {
            static_cast<Scene*>(app->blockGame)->Draw();
        }
        eglSwapBuffers(app->eglDisplay, app->eglSurface);
    }
    // While the deadline is past, this adds a tenth step to the batch's nine, so a full batch of
    // outward flight covers 30 units.
    if (UptimeIsPast(Platform::Uptime(), app->switchTime)) {
        app->StepCamera();
    }
    app->frameCallback.notifyFunction = &DemoApp::RunFrames;
    app->frameCallback.notifyData = app;
    PlatformShell* shell = app->applet->shell;
    // The zero delay asks for the next batch without a wait, while returning first hands control
    // back to the shell.
    shell->table->ArmTimer(shell, 0, &app->frameCallback);
}

bool DemoApp::NextScene()
{
    if (playlist == nullptr) {
        return false;
    }
    switchTime = Platform::Uptime() + scenePeriod;
    // The first cell is the choice when there is no current scene, when it is the last one, or
    // when it is not in the list.
    PtrListNode* taken = playlist->First();
    if (currentScene != nullptr) {
        PtrListNode* cell = playlist->First();
        while (cell != nullptr && cell->object != currentScene) {
            cell = cell->next;
        }
        // Release must precede the new scene's Init: BounceScene's Release leaves the lit state
        // that its Init enters, so the other order could undo the newcomer's set-up.
        currentScene->Release();
        if (cell != nullptr && cell->next != nullptr) {
            taken = cell->next;
        }
    }
    currentScene = taken != nullptr ? static_cast<Scene*>(taken->object) : nullptr;
    if (currentScene == nullptr) {
        return false;
    }
    return currentScene->Init();
}

// Steps of 3.0 from zero first pass -2600 at -2601, on the 867th step. The velocity turns there
// and the offset becomes -2598 before the scene changes, so the next step does not change it
// again. Another 866 steps end on exactly zero, which the tests for rest depend on.
void DemoApp::StepCamera()
{
    // The shorter first period holds until the camera first moves, so scenes reached by the star
    // key before then get 10 seconds too.
    scenePeriod = kScenePeriodMs;
    if (cameraOffset.z < kCameraFarLimit) {
        cameraVelocity = Vector3(0, 0, kCameraSpeed);
        cameraOffset += cameraVelocity;
        NextScene();
        return;
    }
    // RunFrames stops its per-frame steps at zero, so this waits for the deadline. A velocity left
    // from the inward flight is cleared by the first call, and the next call sends the camera out.
    if (cameraOffset.z == 0) {
        if (cameraVelocity.z == 0) {
            cameraVelocity = Vector3(0, 0, -kCameraSpeed);
        } else {
            cameraVelocity = Vector3();
            cameraOffset = Vector3();
        }
    }
    cameraOffset += cameraVelocity;
}

bool DemoApp::HandleKey(uint32_t key)
{
    if (currentScene != nullptr) {
        currentScene->HandleKey(key);
    }
    if (blockGame != nullptr) {
        static_cast<Scene*>(blockGame)->HandleKey(key);
    }
    if ((key & 0xFFFF) == PLATFORM_KEY_STAR) {
        NextScene();
        // Puts the new scene in place at once, even in mid-flight. NextScene has already set a new
        // deadline, so no flight starts straight away.
        cameraVelocity = Vector3();
        cameraOffset = Vector3();
    }
    return true;
}

bool DemoApp::Suspend()
{
    if (frameCallback.cancelFunction != nullptr) {
        frameCallback.cancelFunction(&frameCallback);
    }
    return true;
}

bool DemoApp::Resume()
{
    if (started) {
        RunFrames(this);
    }
    return true;
}

void DemoApp::Shutdown()
{
    // The timer goes first so that no frame runs on freed objects. Scenes go before the EGL
    // context, since their clean-up may still use GL, and the interfaces behind the EGL and GL
    // calls go last.
    Suspend();
    if (blockGame != nullptr) {
        Scene* game = blockGame;
        blockGame = nullptr;
        game->Release();
        delete game;
    }
    if (playlist != nullptr) {
        for (PtrListNode* cell = playlist->First(); cell != nullptr; cell = cell->next) {
            delete static_cast<Scene*>(cell->object);
        }
        delete playlist;
        playlist = nullptr;
        currentScene = nullptr;
    }
    ReleaseInterface(deviceBitmap);
    ReleaseInterface(fileManager);
    if (egl != nullptr) {
        eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(eglDisplay, eglContext);
        eglDestroySurface(eglDisplay, eglSurface);
        eglTerminate(eglDisplay);
        eglDisplay = EGL_NO_DISPLAY;
        eglSurface = EGL_NO_SURFACE;
        eglContext = EGL_NO_CONTEXT;
    }
    ReleaseInterface(egl);
    ReleaseInterface(gl);
}
