// The shell: creates the platform's objects by class and runs the applet's timers. There
// is one thread; the handset's loop fires one due timer at a time, in order of due time
// and then of arming.
#ifndef DEMO3D_HOST_SHELL_H
#define DEMO3D_HOST_SHELL_H

#include <cstdint>
#include <string>
#include <vector>

#include "InterfaceObject.h"

class Bitmap;
class Clock;
class FailureInjection;
class FileOpenLog;

class TimerQueue {
public:
    explicit TimerQueue(Clock& clock);

    // Arms the record to fire after delayMs; a record already armed moves. While armed,
    // the record's cancel function and data are set.
    bool Arm(int32_t delayMs, PlatformCallback* record);
    bool Armed(const PlatformCallback* record) const;
    bool Empty() const { return timers.empty(); }
    // When the first timer falls due; false when nothing is armed.
    bool NextDueMs(uint64_t* dueMs) const;
    size_t Size() const { return timers.size(); }
    // Waits for the first timer to fall due (the clock decides how), disarms it and calls
    // its notify function. False when nothing is armed, or when the clock's wait returned
    // before the timer was due (it stays armed).
    bool FireNext();
    // True while a timer's notify function runs (the applet's frame batch, say).
    bool Firing() const { return firing; }
    // Forgets every armed record without touching it: for records whose owner is gone.
    void Forget() { timers.clear(); }

private:
    struct Timer {
        PlatformCallback* record;
        uint64_t dueMs;
        uint64_t order;
    };

    static void Cancel(PlatformCallback* record);
    bool Disarm(PlatformCallback* record);

    Clock& clock;
    std::vector<Timer> timers;
    uint64_t armings = 0;
    bool firing = false;
};

class Shell : public InterfaceObject {
public:
    struct Services {
        FailureInjection* failures;
        Clock* clock;
        Bitmap* deviceBitmap;
        std::string fileRoot;  // the folder the file manager serves
        const PlatformGlTable* glTable;    // what the GL interface's entries are
        const PlatformEglTable* eglTable;  // and the EGL interface's
        FileOpenLog* fileLog = nullptr;    // where the files not served are said
    };

    Shell(ObjectCensus& census, Services services);

    PlatformShell* Face() { return &facet.face; }
    TimerQueue& Timers() { return timers; }

    // The object of a platform class, holding one reference for the caller.
    int CreateInstance(PlatformClassId classId, void** out);

private:
    static int CreateInstanceThunk(PlatformShell* self, PlatformClassId classId, void** out);
    static int ArmTimerThunk(PlatformShell* self, int32_t delayMs, PlatformCallback* record);
    static const PlatformShellTable table;

    Facet<PlatformShell> facet;
    Services services;
    TimerQueue timers;
};

#endif
