// Counts presented frames and batches (returns to the loop that brought new frames) and
// formats the summary. In detail (--stats) it also follows the applet's scene clock with
// a PlaylistClock fed from what the handset does, so that every frame is put down to its
// playlist scene together with its wall time, its GL calls and the samples of where the
// time went (GlAccounting); and it times the start-up, from loading the module to the
// first presented frame.
//
// applet_host_share is the share of the applet's thread's wall time outside Mesa. How much
// of a frame's work Mesa does on that thread depends on its configuration: with no
// rasteriser threads (LP_NUM_THREADS=0, the handset's choice for small bitmaps) all the
// rasterising is done there, inside GL calls, and the share is of a longer frame than with
// threads, where the thread only waits for them at a read-back. So compare it only between
// runs with the same thread count (--info says it). handset_share is the part of it that
// is the handset's own code (the frame loop, the EGL adapter, presenters, the platform's
// services), apart from the applet's.
#ifndef DEMO3D_HOST_STATISTICS_H
#define DEMO3D_HOST_STATISTICS_H

#include <chrono>
#include <string>
#include <vector>

#include "GlAccounting.h"
#include "PlaylistClock.h"
#include "Presenter.h"

class Statistics : public Presenter {
public:
    // The playlist's scenes, in its order.
    static const char* const kSceneNames[PlaylistClock::kScenes];
    // How often the sampler looks at where the applet's thread is.
    static constexpr std::chrono::microseconds kSampleInterval{100};

    explicit Statistics(bool detailed = false);

    // Statistics never look at pixels.
    bool WantsPixels(uint64_t) const override { return false; }
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    // Control came back to the loop; a batch ends when frames were presented since the last time.
    void ControlReturned();

    // The run as the handset sees it; uptimes are the ones the applet reads.
    void ModuleLoading();
    // A frame of this playlist scene (as the handset's PlaylistTracker tells) is about
    // to be presented.
    void FrameDrawn(int scene);
    // The frame loop proper, after the start event: frames are timed and sampled here.
    void LoopStarted();
    void LoopEnded();

    // The GL calls of the last frame presented, when they are counted (--stats).
    bool CountsGlCalls() const { return detailed; }
    uint64_t LastFrameGlCalls() const { return lastFrameGlCalls; }

    struct Totals {
        uint64_t virtualMs;
        uint64_t wallMs;
        size_t liveBlocks;
        size_t liveObjects;
    };
    // key=value pairs: frames, batches, virtual_ms, wall_ms, fps, live_blocks, live_objects;
    // in detail then gl_calls_per_frame, applet_host_share, handset_share, share_samples,
    // startup_ms and gl_table=counting (the GL calls went through counting wrappers).
    std::string Line(const Totals& totals) const;
    // In detail, one line per playlist scene that was shown, in playlist order: frames,
    // fps over its timed frames, gl_calls_per_frame, applet_host_share, handset_share,
    // share_samples.
    std::vector<std::string> SceneLines() const;

private:
    struct Tally {
        uint64_t frames = 0;
        uint64_t timedFrames = 0;
        std::chrono::nanoseconds wall{0};
        uint64_t glCalls = 0;
        uint64_t samples = 0;
        uint64_t samplesInsideGl = 0;
        uint64_t samplesInHandset = 0;

        void Add(const Tally& other);
    };
    static std::string Share(uint64_t part, uint64_t samples);

    bool detailed;
    uint64_t frames = 0;
    uint64_t lastFrameGlCalls = 0;
    uint64_t framesAtLastReturn = 0;
    uint64_t batches = 0;

    int frameScene = 0;
    Tally scenes[PlaylistClock::kScenes];
    GlAccounting accounting;
    bool timing = false;
    std::chrono::steady_clock::time_point lastPresent;
    std::chrono::steady_clock::time_point loadStart;
    bool loadStarted = false;
    double startupMs = -1.0;
};

#endif
