// The armed allocator with the GL recorder's log switched off, so that the live count
// measures the module's own blocks: without a log to grow, each recorded call's
// temporaries are freed before the call returns. The fake's list of opened file names
// is off for the same reason.
#ifndef DEMO3D_TESTS_QUIET_ARMED_ALLOCATOR_H
#define DEMO3D_TESTS_QUIET_ARMED_ALLOCATOR_H

#include "CountingAllocator.h"
#include "FakePlatform.h"

class QuietArmedAllocator {
public:
    explicit QuietArmedAllocator(FakePlatform& platform_, long failAt = -1) : platform(platform_), allocator(failAt)
    {
        platform.gl.recording = false;
        platform.recordOpenedNames = false;
    }
    ~QuietArmedAllocator()
    {
        platform.gl.recording = true;
        platform.recordOpenedNames = true;
    }
    QuietArmedAllocator(const QuietArmedAllocator&) = delete;
    QuietArmedAllocator& operator=(const QuietArmedAllocator&) = delete;

    long Live() const { return allocator.Live(); }
    // Nothrow allocations asked for while armed, the refused one included: the ones
    // that failAt counts.
    long NothrowRequests() const { return allocator.nothrowRequests; }
    bool Failed() const { return allocator.failures > 0; }

private:
    FakePlatform& platform;
    ArmedAllocator allocator;
};

#endif
