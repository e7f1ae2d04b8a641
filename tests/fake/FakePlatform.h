// A platform for the unit tests: helper functions with a settable uptime, scripted
// random words and allocation that can be made to fail; a shell that serves recording
// GL and EGL interfaces, a file manager over in-memory files and a display; and timers
// that the test fires by hand. One instance is current at a time.
#ifndef DEMO3D_TESTS_FAKE_PLATFORM_H
#define DEMO3D_TESTS_FAKE_PLATFORM_H

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PlatformContract.h"
#include "RecordingGraphics.h"

struct AppletRecord;

class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    static FakePlatform* Current();

    // --- helpers ---
    const PlatformHelpers* Helpers() const { return &helpers; }
    uint32_t uptime = 1000;
    std::deque<int32_t> randomWords;  // used first; then a fixed-seed generator
    uint32_t generatorState = 12345;
    long allocationsUntilFailure = -1;  // the allocation after this many succeeds fails; -1 never
    bool failAllAllocations = false;
    struct Block {
        uint32_t size;
        std::string unit;
        int line;
    };
    std::map<void*, Block> liveBlocks;
    size_t allocationCount = 0;
    size_t LiveBlocksTagged(const std::string& unit) const;

    // --- shell ---
    PlatformShell* Shell() { return &shell; }
    std::set<PlatformClassId> refusedClasses;
    bool refuseDeviceBitmap = false;
    bool refuseBitmapInfo = false;
    bool refuseNativeWindow = false;
    bool refuseFileOpen = false;

    // --- timers ---
    std::vector<PlatformCallback*> armed;
    size_t timersArmed = 0;
    int32_t lastDelay = -1;
    // Fires the oldest armed record; false when none is armed.
    bool FireTimer();

    // --- display ---
    PlatformBitmapInfo bitmapInfo{240, 320, 16};
    PlatformDisplay* Display() { return &display; }

    // --- files ---
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> openedNames;
    bool recordOpenedNames = true;  // off where allocations are being counted

    // Interface objects handed out and not yet released (the GL and EGL interfaces are
    // counted by their recorders).
    int liveObjects = 0;

    RecordingGl gl;
    RecordingEgl egl;

    // Creates the demo's applet record through the module's own creator and delivers
    // events to it.
    AppletRecord* CreateApplet();
    bool SendEvent(AppletRecord* applet, uint16_t event, uint16_t wordParam = 0, uint32_t dwordParam = 0);
    void ReleaseApplet(AppletRecord* applet);

    // Internal: file objects.
    struct OpenFile {
        PlatformFile base;
        FakePlatform* owner;
        std::vector<uint8_t> bytes;
        size_t position;
    };

private:
    friend struct FakePlatformAccess;
    PlatformHelpers helpers;
    PlatformShell shell;
    PlatformDisplay display;
    PlatformBitmap bitmap;
    PlatformInterface nativeWindow;
    PlatformFileManager fileManager;
};

#endif
