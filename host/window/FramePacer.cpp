/*
 * Gives each frame a slot one period after the last and returns the time left until it.
 */
#include "FramePacer.h"

FramePacer::FramePacer(uint32_t fps)
    : period(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1000000000LL / (fps > 0 ? fps : 1))))
{
}

FramePacer::Clock::duration FramePacer::Hold(Clock::time_point now)
{
    if (!started || now > nextSlot + period) {
        started = true;
        nextSlot = now + period;
        return Clock::duration::zero();
    }
    Clock::duration wait = now < nextSlot ? nextSlot - now : Clock::duration::zero();
    // Advanced from the slot, not from now, so small delays do not add up.
    nextSlot += period;
    return wait;
}
