// Where the wall time of a --stats run goes, and how many GL calls a frame makes.
//
// In such a run the GL table's entries are wrappers around Mesa's functions: each counts
// the call and marks the thread as inside GL (ThreadMark) while Mesa runs it. A sampler
// thread reads the mark at a steady wall-clock interval, so the shares come from samples:
// no clock is read around a call, and a wrapper costs an increment and two stores (a few
// nanoseconds, where a frame of the demo takes about a millisecond). The samples fall at
// times that have nothing to do with the frame, so a share p from n samples is off by
// about sqrt(p(1-p)/n) (one standard error).
#ifndef DEMO3D_HOST_GL_ACCOUNTING_H
#define DEMO3D_HOST_GL_ACCOUNTING_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "PlatformContract.h"
#include "ThreadMark.h"

class GlAccounting {
public:
    // Mesa's GL functions, each wrapped to count and mark its calls.
    static const PlatformGlTable countingTable;

    // What was counted and sampled since the previous take; the applet's thread only.
    struct Tally {
        uint64_t glCalls;
        uint32_t samples;
        uint32_t samplesInsideGl;
        uint32_t samplesInHandset;
    };
    static Tally Take();

    GlAccounting() = default;
    ~GlAccounting() { StopSampling(); }
    GlAccounting(const GlAccounting&) = delete;
    GlAccounting& operator=(const GlAccounting&) = delete;

    // The sampler thread runs between these two; starting twice keeps the first.
    void StartSampling(std::chrono::microseconds interval);
    void StopSampling();

    // For the wrappers.
    static void CountCall() { ++glCalls; }

private:
    static uint64_t glCalls;
    // Samples since the last take, those inside GL and those in the handset's code, in
    // kCountBits each of one word, so that a take never splits a sample. The sampler stops
    // counting (until the next take) rather than let a count run into the next.
    static constexpr unsigned kCountBits = 21;
    static constexpr uint64_t kCountMask = (uint64_t{1} << kCountBits) - 1;
    static std::atomic<uint64_t> pending;

    std::thread sampler;
    std::atomic<bool> stopping{false};
};

#endif
