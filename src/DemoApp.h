// The application: start-up on the platform's GL and EGL, the playlist of scenes, the
// camera flight between them, the block game in front, and the nine-frame timer loop.
#ifndef DEMO3D_DEMO_APP_H
#define DEMO3D_DEMO_APP_H

#include <cstdint>

#include "AppBase.h"
#include "AppletEntry.h"
#include "GraphicsApi.h"
#include "PlatformContract.h"
#include "PtrList.h"
#include "Vector3.h"

class BlockGameScene;
class Scene;

class DemoApp : public AppBase {
public:
    static constexpr int kFramesPerBatch = 9;
    static constexpr uint16_t kFirstScenePeriodMs = 10000;
    static constexpr uint16_t kScenePeriodMs = 20000;
    static constexpr Fixed kCameraSpeed = 0x30000;        // 3.0 units per step
    static constexpr Fixed kCameraFarLimit = -0xA280000;  // -2600.0, past the far plane

    explicit DemoApp(AppletRecord* applet);
    ~DemoApp() override;
    DemoApp(const DemoApp&) = delete;
    DemoApp& operator=(const DemoApp&) = delete;

    bool HandleKey(uint32_t key) override;
    bool Suspend() override;
    bool Resume() override;

    bool AcquireInterfaces();
    bool InitEgl();
    bool InitGl();
    bool BuildPlaylist();
    void AppendScene(Scene* scene);
    static void RunFrames(void* app);
    bool NextScene();
    void StepCamera();
    void Shutdown();

    // True when every start-up step succeeded; otherwise the start-up has torn down.
    bool Started() const { return started; }

    AppletRecord* applet;
    PlatformBitmap* deviceBitmap;
    PlatformBitmapInfo bitmapInfo;
    PlatformFileManager* fileManager;
    PlatformGl* gl;
    PlatformEgl* egl;
    EGLDisplay eglDisplay;
    EGLSurface eglSurface;
    EGLContext eglContext;
    PlatformCallback frameCallback;
    BlockGameScene* blockGame;
    PtrList* playlist;
    Scene* currentScene;
    uint32_t switchTime;
    uint16_t scenePeriod;
    Vector3 cameraOffset;
    Vector3 cameraVelocity;

private:
    bool started;
};

#endif
