// The frame rate as the title shows it: whole frames per second, smoothed over the last
// few measures and moved only when the rate has really changed, so that a steady 60 reads
// 60 rather than flickering between 59 and 61.
#ifndef DEMO3D_HOST_FRAME_RATE_GAUGE_H
#define DEMO3D_HOST_FRAME_RATE_GAUGE_H

#include <cstdint>

class FrameRateGauge {
public:
    // A measure: this many frames in this many seconds. False when the shown rate stays.
    bool Measure(uint64_t frames, double seconds);
    // After a pause the old rate says nothing about the new one.
    void Forget();
    bool Known() const { return known; }
    uint32_t Shown() const { return shown; }

private:
    double smoothed = 0;
    uint32_t shown = 0;
    bool known = false;
};

#endif
