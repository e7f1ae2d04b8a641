// The helper table handed to the module when it is loaded. Its functions take no
// context, so one set of helpers is active at a time.
#ifndef DEMO3D_HOST_HELPERS_H
#define DEMO3D_HOST_HELPERS_H

#include "PlatformContract.h"

class Clock;
class Heap;
class RandomSource;

class Helpers {
public:
    Helpers(Heap& heap, RandomSource& random, Clock& clock);
    ~Helpers();
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

    const PlatformHelpers* Table() const { return &table; }

private:
    static void FillMemory(void* destination, int byteValue, size_t count);
    static void CopyMemory(void* destination, const void* source, size_t count);
    static void* Allocate(uint32_t byteCount);
    static void* TagAllocation(void* block, const char* unitName, int line);
    static void Free(void* block);
    static void RandomBytes(void* buffer, int count);
    static uint32_t Uptime();

    static Helpers* active;

    Heap& heap;
    RandomSource& random;
    Clock& clock;
    PlatformHelpers table;
};

#endif
