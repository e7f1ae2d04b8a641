// Holds presented frames to a steady rate, as a display's refresh does: each frame gets
// the next slot of 1/fps seconds and waits for it. A frame that comes more than a slot
// late starts the schedule afresh instead of letting the following frames rush to catch
// up (after a pause, say).
#ifndef DEMO3D_HOST_FRAME_PACER_H
#define DEMO3D_HOST_FRAME_PACER_H

#include <chrono>
#include <cstdint>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(uint32_t fps);

    // A frame is ready at now: how long it waits for its slot (the slot is then taken).
    Clock::duration Hold(Clock::time_point now);
    Clock::duration Period() const { return period; }

private:
    Clock::duration period;
    Clock::time_point nextSlot{};
    bool started = false;
};

#endif
