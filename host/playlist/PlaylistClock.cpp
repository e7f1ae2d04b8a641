#include "PlaylistClock.h"

namespace {
constexpr int32_t kSpeed = 0x30000;      // 3.0
constexpr int32_t kFarLimit = -0xA280000;  // -2600.0

// As the applet compares uptimes: by their wrapping difference, so that a deadline set
// just before the 32-bit wrap falls due just after it.
bool UptimeIsPast(uint32_t now, uint32_t moment)
{
    const uint32_t ahead = now - moment;
    return ahead != 0 && ahead < 0x80000000u;
}
}  // namespace

PlaylistClock::PlaylistClock(uint32_t startUptime) : switchTime_(startUptime + 10000) {}

void PlaylistClock::Frame(uint32_t uptime)
{
    if (offset_ != 0) {
        Step(uptime);
    }
}

void PlaylistClock::BatchEnd(uint32_t uptime)
{
    if (UptimeIsPast(uptime, switchTime_)) {
        Step(uptime);
    }
}

void PlaylistClock::StarKey(uint32_t uptime)
{
    NextScene(uptime);
    offset_ = 0;
    velocity_ = 0;
}

void PlaylistClock::NextScene(uint32_t uptime)
{
    switchTime_ = uptime + period_;
    scene_ = (scene_ + 1) % kScenes;
    ++switches_;
}

void PlaylistClock::Step(uint32_t uptime)
{
    period_ = 20000;
    if (offset_ < kFarLimit) {
        velocity_ = kSpeed;
        offset_ += velocity_;
        NextScene(uptime);
        return;
    }
    if (offset_ == 0) {
        if (velocity_ == 0) {
            velocity_ = -kSpeed;
        } else {
            velocity_ = 0;
        }
    }
    offset_ += velocity_;
}

uint64_t PlaylistClock::CycleFrames(uint32_t frameMs)
{
    uint32_t uptime = 0;
    PlaylistClock clock(uptime);
    uint64_t frames = 0;
    // Whole batches: the handset stops only when control returns to it.
    while (clock.switches() < kScenes) {
        for (int i = 0; i < kFramesPerBatch; ++i) {
            clock.Frame(uptime);
            ++frames;
            uptime += frameMs;
        }
        clock.BatchEnd(uptime);
    }
    return frames;
}
