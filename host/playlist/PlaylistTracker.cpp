/*
 * Feeds a PlaylistClock with what the host reports and asks it for the scene and the flight. Start
 * resets it, FrameDrawn steps it and counts frames, and ControlReturned closes the batch.
 */
#include "PlaylistTracker.h"

#include "PlatformContract.h"

void PlaylistTracker::Start(uint32_t uptime)
{
    model = PlaylistClock(uptime);
    framesInBatch = 0;
    lastFrameUptime = uptime;
}

void PlaylistTracker::FrameDrawn(uint32_t uptime)
{
    model.Frame(uptime);
    ++framesInBatch;
    lastFrameUptime = uptime;
}

void PlaylistTracker::ControlReturned(uint32_t uptime)
{
    // A call that drew nothing does not check the scene clock, so a plain key press cannot start a
    // flight.
    if (framesInBatch > 0) {
        model.BatchEnd(uptime);
        framesInBatch = 0;
    }
}

void PlaylistTracker::KeyPressed(uint16_t code, uint32_t uptime)
{
    if (code == PLATFORM_KEY_STAR) {
        model.StarKey(uptime);
    }
}

uint64_t PlaylistTracker::FramesUntilFlight(uint32_t frameMs, uint64_t limit) const
{
    // Runs a copy ahead, so asking changes nothing.
    PlaylistClock future = model;
    uint32_t uptime = lastFrameUptime + frameMs;
    int inBatch = framesInBatch;
    uint64_t frames = 0;
    while (frames < limit) {
        // The batch's closing check sees the uptime that the next frame will have.
        if (inBatch == PlaylistClock::kFramesPerBatch) {
            future.BatchEnd(uptime);
            inBatch = 0;
        }
        future.Frame(uptime);
        if (future.flying()) {
            break;
        }
        ++frames;
        ++inBatch;
        uptime += frameMs;
    }
    return frames;
}

void PlaylistTracker::EventSending(uint16_t event, uint32_t uptime)
{
    if (event == PLATFORM_EVENT_APP_START) {
        Start(uptime);
    }
}

void PlaylistTracker::EventHandled(uint16_t event, uint16_t wordParam, uint32_t uptime)
{
    // The star key moves the switch time before the batch check reads it.
    if (event == PLATFORM_EVENT_KEY_PRESS) {
        KeyPressed(wordParam, uptime);
    }
    // Starting and resuming draw a batch at once.
    ControlReturned(uptime);
}
