#include "MesaTuning.h"

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// glibc reads these at start-up; a user who set one has chosen the allocator's behaviour.
bool AllocatorSetInEnvironment(const MesaTuning::Lookup& environment, std::string* which)
{
    for (const char* name : {"MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_", "MALLOC_MMAP_MAX_"}) {
        const char* value = environment(name);
        if (value != nullptr && *value != '\0') {
            *which = name;
            return true;
        }
    }
    const char* tunables = environment("GLIBC_TUNABLES");
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.") != nullptr) {
        *which = "GLIBC_TUNABLES";
        return true;
    }
    return false;
}

std::string Mebibytes(int bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

const std::vector<MesaTuning::ThreadsForSize>& MesaTuning::Table()
{
    // From scripts/measure_threads.sh on the development machine (BENCHMARKS.md): up to
    // 480x640 no thread made a cycle faster and every one made it dearer. Above, at
    // 1280x720, a thread for every core beside the applet's was the fastest at each load
    // measured side by side (1.6x to 1.9x four threads' wall time), for 4 to 12 % more CPU
    // time than four: the rule buys wall time with a little CPU.
    static const std::vector<ThreadsForSize> table = {
        {480 * 640, 0},
        {UINT64_MAX, kMostRenderThreads},
    };
    return table;
}

int MesaTuning::TableThreads(uint32_t width, uint32_t height, unsigned cores)
{
    uint64_t pixels = static_cast<uint64_t>(width) * height;
    int threads = 0;
    for (const ThreadsForSize& row : Table()) {
        if (pixels <= row.upToPixels) {
            threads = row.threads;
            break;
        }
    }
    // The applet's thread takes one core; more threads than the others only share them.
    int others = cores > 1 ? static_cast<int>(std::min<unsigned>(cores - 1, kMostRenderThreads)) : 0;
    return std::min(threads, others);
}

unsigned MesaTuning::UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

MesaTuning::MesaTuning(Choice choice, uint32_t width, uint32_t height, unsigned cores, Lookup environment)
{
    const char* given = environment("LP_NUM_THREADS");
    if (choice.renderThreads != kAutomatic) {
        threads = std::to_string(choice.renderThreads);
        threadsWhy = "--render-threads";
    } else if (given != nullptr && *given != '\0') {
        threads = given;
        threadsWhy = "LP_NUM_THREADS from the environment";
    } else {
        threads = std::to_string(TableThreads(width, height, cores));
        threadsWhy = "the handset's table for " + std::to_string(width) + "x" + std::to_string(height) + " on " +
                     std::to_string(cores) + (cores == 1 ? " core" : " cores");
    }

    std::string which;
    switch (choice.allocator) {
    case Allocator::Tuned:
        tuneAllocator = true;
        allocatorWhy = "--allocator tuned";
        break;
    case Allocator::Glibc:
        allocatorWhy = "glibc's own (--allocator glibc)";
        break;
    case Allocator::Automatic:
        if (AllocatorSetInEnvironment(environment, &which)) {
            allocatorWhy = "glibc's, as " + which + " in the environment says";
        } else {
            tuneAllocator = true;
            allocatorWhy = "set by the handset";
        }
        break;
    }
}

void MesaTuning::Apply()
{
    if (applied) {
        return;
    }
    applied = true;
    setenv("LP_NUM_THREADS", threads.c_str(), 1);
    if (tuneAllocator) {
        // Each is refused on its own (a 32-bit glibc takes no 32 MiB mmap threshold).
        mmapTaken = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
        trimTaken = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    }
}

std::vector<std::string> MesaTuning::InfoLines() const
{
    std::vector<std::string> lines;
    lines.push_back("Rasteriser threads: LP_NUM_THREADS=" + threads + " (" + threadsWhy + ")");
    if (!tuneAllocator) {
        lines.push_back("Allocator thresholds: " + allocatorWhy);
    } else {
        // A 32-bit glibc refuses the mmap threshold, a sanitizer's allocator both.
        std::string mmap = mmapTaken ? Mebibytes(kMmapThreshold) : "unchanged (refused " + Mebibytes(kMmapThreshold) + ")";
        std::string trim = trimTaken ? Mebibytes(kTrimThreshold) : "unchanged (refused " + Mebibytes(kTrimThreshold) + ")";
        lines.push_back("Allocator thresholds: mmap " + mmap + ", trim " + trim + " (" + allocatorWhy + ")");
    }
    return lines;
}
