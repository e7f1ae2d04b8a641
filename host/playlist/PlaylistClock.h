// The handset's model of the applet's published scene clock: nine frames per timer
// callback, the camera flight falling due 10 s after start and 20 s after every switch,
// 867 steps out and 866 back at 3.0 units a step, and the star key switching at once.
// Fed with what the handset itself does (frames presented, uptime at each callback's
// end, star keys delivered), it tells which playlist scene a frame belongs to and
// whether the camera is flying, without any hook into the applet.
#ifndef DEMO3D_HOST_PLAYLIST_CLOCK_H
#define DEMO3D_HOST_PLAYLIST_CLOCK_H

#include <cstdint>
#include <vector>

class PlaylistClock {
public:
    static constexpr int kScenes = 5;
    // The playlist's scenes by name, in its order (the statistics, the window's title and
    // the web page's bar say them).
    static constexpr const char* kSceneNames[kScenes] = {"flag", "cubes", "model", "spheres", "springs"};
    static constexpr int kFramesPerBatch = 9;

    // The start event: the first scene is switched in at this uptime.
    explicit PlaylistClock(uint32_t startUptime);

    // One frame, given the uptime the applet reads while drawing it (the per-frame
    // camera step comes before the frame is presented, as in the applet).
    void Frame(uint32_t uptime);
    // The end of a timer callback, with the uptime the applet reads there.
    void BatchEnd(uint32_t uptime);
    // The star key, delivered at this uptime.
    void StarKey(uint32_t uptime);

    int scene() const { return scene_; }        // 0..4, playlist order
    int switches() const { return switches_; }  // scene switches since start
    bool flying() const { return offset_ != 0; }

    // Frames from start until the first scene is switched in again, when every frame
    // advances the uptime by frameMs and no key is pressed.
    static uint64_t CycleFrames(uint32_t frameMs);

private:
    void Step(uint32_t uptime);
    void NextScene(uint32_t uptime);

    int scene_ = 0;
    int switches_ = 0;
    int32_t offset_ = 0;    // camera z, raw 16.16
    int32_t velocity_ = 0;  // camera z velocity, raw 16.16
    uint32_t period_ = 10000;
    uint32_t switchTime_ = 0;
};

#endif
