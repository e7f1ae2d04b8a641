// The handset's uptime. The virtual clock advances a fixed step per presented frame (and
// jumps ahead to a due timer when nothing else would move it), so a seeded run gives the
// same frames on any machine; the real clock follows the wall. The uptime the applet
// sees may start at any value, so that a run can cross the 32-bit wrap soon.
#ifndef DEMO3D_HOST_CLOCK_H
#define DEMO3D_HOST_CLOCK_H

#include <chrono>
#include <cstdint>
#include <functional>

enum class ClockMode { Virtual, Real };

class Clock {
public:
    Clock(ClockMode mode, uint32_t frameMs, uint32_t uptimeStart = 0);

    ClockMode Mode() const { return mode; }
    // Milliseconds since the handset started, without wrapping.
    uint64_t NowMs() const;
    // What the applet sees: the same from the start value on, as an unsigned 32-bit
    // count that wraps.
    uint32_t Uptime() const { return static_cast<uint32_t>(uptimeStart + NowMs()); }
    void FramePresented();
    // How the real clock lets ms pass: by default the thread sleeps. A host that must not
    // block gives a wait of its own, which may return early when something else needs
    // the host (the web page's, when the person does something).
    using Wait = std::function<void(uint64_t ms)>;
    void SetWait(Wait wait_) { wait = std::move(wait_); }
    // Waits until the uptime has reached dueMs: the virtual clock jumps, the real one
    // waits. False when the wait returned before that.
    bool WaitUntil(uint64_t dueMs);
    // Real milliseconds since the handset started, whatever the mode.
    uint64_t WallMs() const;

private:
    ClockMode mode;
    uint32_t frameMs;
    uint32_t uptimeStart;
    uint64_t virtualMs = 0;
    Wait wait;
    std::chrono::steady_clock::time_point started;
};

#endif
