/*
 * Keeps the latest frame number and counts a batch whenever control returns with new frames, so
 * three frames drawn in one callback make one batch.
 */
#include "Statistics.h"

#include <cstdio>

void Statistics::Present(const Bitmap&, uint64_t frame) { frames = frame; }

void Statistics::ControlReturned()
{
    if (frames > framesAtLastReturn) {
        ++batches;
        framesAtLastReturn = frames;
    }
}

std::string Statistics::Line(const Totals& totals) const
{
    // 300 frames in 5000 ms give 60.0; a run of 0 ms reports 0 instead of dividing by zero.
    double fps = totals.wallMs > 0 ? static_cast<double>(frames) * 1000.0 / static_cast<double>(totals.wallMs) : 0.0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "frames=%llu batches=%llu virtual_ms=%llu wall_ms=%llu fps=%.1f live_blocks=%zu live_objects=%zu",
                  static_cast<unsigned long long>(frames), static_cast<unsigned long long>(batches),
                  static_cast<unsigned long long>(totals.virtualMs), static_cast<unsigned long long>(totals.wallMs), fps,
                  totals.liveBlocks, totals.liveObjects);
    return line;
}
