// What the handset settles before Mesa starts, for throughput:
//
// - llvmpipe's rasteriser threads (LP_NUM_THREADS, read when Mesa creates its screen).
//   Below about 480x640 a frame of the demo is hundreds of small draws, not pixels, and
//   handing each frame's few tiles to other threads costs more (waking them, waiting for
//   them at the read-back) than rasterising them on the applet's thread; at 1280x720 a few
//   threads pay, all of them do not. The count comes from a table measured on the
//   development machine (BENCHMARKS.md), capped by the cores this process may run on.
// - glibc's allocator thresholds. Mesa frees and re-allocates large blocks every frame;
//   with glibc's defaults each such block is mapped and unmapped, or the heap's top is
//   trimmed and grown again, every frame: hundreds of thousands of page faults a cycle.
//   Raising the mmap and trim thresholds keeps those pages.
//
// Whatever the user said wins: an option, else the environment (LP_NUM_THREADS; glibc's
// own MALLOC_*_ variables or malloc tunables), else the handset's choice.
#ifndef DEMO3D_HOST_MESA_TUNING_H
#define DEMO3D_HOST_MESA_TUNING_H

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

class MesaTuning {
public:
    // The largest mmap threshold glibc takes on a 64-bit machine; a 32-bit glibc refuses it
    // and keeps its own, and a sanitizer's allocator takes neither (said by --info).
    static constexpr int kMmapThreshold = 32 << 20;
    static constexpr int kTrimThreshold = 256 << 20;
    static constexpr int kMostRenderThreads = 32;  // llvmpipe's own limit
    static constexpr int kAutomatic = -1;

    enum class Allocator { Automatic, Tuned, Glibc };
    struct Choice {
        int renderThreads = kAutomatic;  // or 0 to kMostRenderThreads
        Allocator allocator = Allocator::Automatic;
    };

    // One row of the table: bitmaps of up to this many pixels get this many threads.
    struct ThreadsForSize {
        uint64_t upToPixels;
        int threads;
    };
    static const std::vector<ThreadsForSize>& Table();
    // The table's count for a bitmap of this size, on a machine with this many cores.
    static int TableThreads(uint32_t width, uint32_t height, unsigned cores);
    // The cores this process may run on.
    static unsigned UsableCores();

    // An environment variable's value, or null.
    using Lookup = std::function<const char*(const char* name)>;
    MesaTuning(Choice choice, uint32_t width, uint32_t height, unsigned cores, Lookup environment = std::getenv);

    // Puts the decision into effect: LP_NUM_THREADS in the environment, the thresholds
    // through mallopt. Before the first EGL call, and before other threads start (setenv).
    void Apply();

    // What Mesa gets in LP_NUM_THREADS (the user's value as given when they set it).
    const std::string& RenderThreads() const { return threads; }
    bool TunesAllocator() const { return tuneAllocator; }
    // For --info, once applied: one "Name: value" line each.
    std::vector<std::string> InfoLines() const;

private:
    std::string threads;
    std::string threadsWhy;
    bool tuneAllocator = false;
    std::string allocatorWhy;
    bool applied = false;
    bool mmapTaken = false;
    bool trimTaken = false;
};

#endif
