/*
 * Keeps the uptime in milliseconds, either as a counter moved only by FramePresented and WaitUntil
 * or as the steady clock's time since construction.
 */
#include "Clock.h"

#include <thread>

Clock::Clock(ClockMode mode_, uint32_t frameMs_, uint32_t uptimeStart_)
    : mode(mode_), frameMs(frameMs_), uptimeStart(uptimeStart_), started(std::chrono::steady_clock::now())
{
}

uint64_t Clock::NowMs() const { return mode == ClockMode::Virtual ? virtualMs : WallMs(); }

void Clock::FramePresented()
{
    if (mode == ClockMode::Virtual) {
        virtualMs += frameMs;
    }
}

bool Clock::WaitUntil(uint64_t dueMs)
{
    if (mode == ClockMode::Virtual) {
        // Time never runs backwards: at 500, a due time of 520 jumps there and 480 changes
        // nothing.
        if (dueMs > virtualMs) {
            virtualMs = dueMs;
        }
        return true;
    }
    uint64_t now = WallMs();
    if (dueMs <= now) {
        return true;
    }
    if (!wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(dueMs - now));
        return true;
    }
    wait(dueMs - now);
    // The host's wait may end early, so the clock is read again.
    return WallMs() >= dueMs;
}

uint64_t Clock::WallMs() const
{
    auto elapsed = std::chrono::steady_clock::now() - started;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
