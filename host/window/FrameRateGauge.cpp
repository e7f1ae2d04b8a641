#include "FrameRateGauge.h"

#include <cmath>

namespace {
// Each measure's weight in the smoothed rate.
constexpr double kWeight = 0.5;
// How far the smoothed rate must stray from the shown one before the shown one moves:
// past the half that rounding alone would need.
constexpr double kStray = 0.75;
}  // namespace

bool FrameRateGauge::Measure(uint64_t frames, double seconds)
{
    if (seconds <= 0) {
        return false;
    }
    double rate = static_cast<double>(frames) / seconds;
    if (!known) {
        smoothed = rate;
        known = true;
        shown = static_cast<uint32_t>(std::lround(rate));
        return true;
    }
    smoothed += kWeight * (rate - smoothed);
    if (std::fabs(smoothed - shown) < kStray) {
        return false;
    }
    shown = static_cast<uint32_t>(std::lround(smoothed));
    return true;
}

void FrameRateGauge::Forget()
{
    known = false;
    smoothed = 0;
    shown = 0;
}
