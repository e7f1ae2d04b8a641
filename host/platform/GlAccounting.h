// Where the wall time of a --stats run goes, and how many GL calls a frame makes.
//
// In such a run the GL table's entries are wrappers around Mesa's functions: each counts
// the call and marks the applet's thread as inside GL while Mesa runs it; the EGL adapter
// marks its own calls into Mesa the same way. A sampler thread reads the mark at a steady
// wall-clock interval, so the share of time inside GL comes from samples: no clock is read
// around a call, and a wrapper costs an increment and two stores (a few nanoseconds, where
// a frame of the demo takes about a millisecond). The samples fall at times that have
// nothing to do with the frame, so a share p from n samples is off by about
// sqrt(p(1-p)/n) (one standard error).
#ifndef DEMO3D_HOST_GL_ACCOUNTING_H
#define DEMO3D_HOST_GL_ACCOUNTING_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "PlatformContract.h"

class GlAccounting {
public:
    // Mesa's GL functions, each wrapped to count and mark its calls.
    static const PlatformGlTable countingTable;

    // While one lives, the applet's thread counts as inside the GL implementation.
    class InsideGl {
    public:
        InsideGl() : outer(inside.load(std::memory_order_relaxed)) { inside.store(1, std::memory_order_relaxed); }
        ~InsideGl() { inside.store(outer, std::memory_order_relaxed); }
        InsideGl(const InsideGl&) = delete;
        InsideGl& operator=(const InsideGl&) = delete;

    private:
        uint8_t outer;
    };

    // What was counted and sampled since the previous take; the applet's thread only.
    struct Tally {
        uint64_t glCalls;
        uint32_t samples;
        uint32_t samplesInsideGl;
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
    static std::atomic<uint8_t> inside;
    static uint64_t glCalls;
    // Samples since the last take in the low half, those inside GL in the high half: one
    // word, so that a take never splits a sample.
    static std::atomic<uint64_t> pending;

    std::thread sampler;
    std::atomic<bool> stopping{false};
};

#endif
