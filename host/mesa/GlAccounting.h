// Where the wall time of a --stats run goes, and how many GL calls a frame makes.
//
// The applet's thread carries a mark of whose code it runs: the handset's (the default),
// the applet's (while the handset has called into the module: events, timer callbacks,
// loading and releasing), Mesa's (the GL wrappers below, and the EGL adapter's own calls
// into Mesa), or none while it waits for the clock. The platform's services that the
// applet calls every frame (the helper functions, the shell's timer, the EGL adapter)
// mark themselves as the handset's again.
//
// In such a run the GL table's entries are wrappers around Mesa's functions: each counts
// the call and marks the thread as inside GL while Mesa runs it. A sampler thread reads
// the mark at a steady wall-clock interval, so the shares come from samples: no clock is
// read around a call, and a wrapper costs an increment and two stores (a few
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

class GlAccounting {
public:
    // Mesa's GL functions, each wrapped to count and mark its calls.
    static const PlatformGlTable countingTable;

    enum class Where : uint8_t { Handset, Applet, Gl, Waiting };

    // While one lives, the applet's thread counts as running there.
    template <Where kWhere>
    class Inside {
    public:
        Inside() : outer(where.load(std::memory_order_relaxed)) { where.store(kWhere, std::memory_order_relaxed); }
        ~Inside() { where.store(outer, std::memory_order_relaxed); }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        Where outer;
    };
    using InsideGl = Inside<Where::Gl>;
    using InsideApplet = Inside<Where::Applet>;
    using InsideHandset = Inside<Where::Handset>;
    using Waiting = Inside<Where::Waiting>;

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
    static std::atomic<Where> where;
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
