// Watches the timer loop for an applet that keeps firing timers without presenting a
// frame: such a run would spin for ever, so the loop stops it instead.
#ifndef DEMO3D_HOST_STALL_WATCH_H
#define DEMO3D_HOST_STALL_WATCH_H

#include <cstdint>

class StallWatch {
public:
    // Timer turns in a row without a frame that count as a stall; a batch of nine frames
    // takes one turn, so no applet that draws comes anywhere near it.
    static constexpr uint64_t kTurnsWithoutFrames = 100000;

    explicit StallWatch(uint64_t presented) : framesBefore(presented) {}

    // After each turn, with the frames presented so far: true once the applet has
    // stalled.
    bool Stalled(uint64_t presented)
    {
        turnsWithoutFrames = presented > framesBefore ? 0 : turnsWithoutFrames + 1;
        framesBefore = presented;
        return turnsWithoutFrames >= kTurnsWithoutFrames;
    }

private:
    uint64_t framesBefore;
    uint64_t turnsWithoutFrames = 0;
};

#endif
