// Counts presented frames and batches (returns to the loop that brought new frames) and
// formats the one-line summary.
#ifndef DEMO3D_HOST_STATISTICS_H
#define DEMO3D_HOST_STATISTICS_H

#include <string>

#include "Presenter.h"

class Statistics : public Presenter {
public:
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    // Control came back to the loop; a batch ends when frames were presented since the last time.
    void ControlReturned();

    uint64_t Frames() const { return frames; }
    uint64_t Batches() const { return batches; }

    struct Totals {
        uint64_t virtualMs;
        uint64_t wallMs;
        size_t liveBlocks;
        size_t liveObjects;
    };
    // key=value pairs: frames, batches, virtual_ms, wall_ms, fps, live_blocks, live_objects.
    std::string Line(const Totals& totals) const;

private:
    uint64_t frames = 0;
    uint64_t framesAtLastReturn = 0;
    uint64_t batches = 0;
};

#endif
