// Follows the applet's scene clock from what the handset sees (frames presented, calls
// into the applet returning, star keys), with the handset's PlaylistClock model: which
// playlist scene the frame being presented belongs to, whether the camera is flying, and
// how long the camera will still stay at rest if no key is pressed.
#ifndef DEMO3D_HOST_PLAYLIST_TRACKER_H
#define DEMO3D_HOST_PLAYLIST_TRACKER_H

#include <cstdint>

#include "PlaylistClock.h"

class PlaylistTracker {
public:
    // The start event is about to be sent at this uptime.
    void Start(uint32_t uptime);
    // A frame is about to be presented; uptime as the applet read it while drawing.
    void FrameDrawn(uint32_t uptime);
    // A call into the applet (its timer, or an event) has returned: when it drew frames,
    // it was a batch, and the applet checked its scene clock last, at this uptime.
    void ControlReturned(uint32_t uptime);
    // A key press was delivered at this uptime.
    void KeyPressed(uint16_t code, uint32_t uptime);

    // What a host follows of an event sent to the applet, at this uptime: the start before it
    // is sent; a key press, and the batch that starting and resuming draw, once it returns.
    void EventSending(uint16_t event, uint32_t uptime);
    void EventHandled(uint16_t event, uint16_t wordParam, uint32_t uptime);

    int Scene() const { return model.scene(); }
    bool Flying() const { return model.flying(); }
    int Switches() const { return model.switches(); }

    // After the frame last drawn: how many more frames will be drawn before the first
    // one with the camera flying, when every frame advances the uptime by frameMs and no
    // key comes; limit when the camera stays at rest that long.
    uint64_t FramesUntilFlight(uint32_t frameMs, uint64_t limit) const;

private:
    PlaylistClock model{0};
    int framesInBatch = 0;
    uint32_t lastFrameUptime = 0;
};

#endif
