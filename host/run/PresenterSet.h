// The presenters one run's options ask for, in the order they see each frame: the
// statistics first, then the pictures (bare, or with --skin behind SkinnedFrames, which
// hands them the handset's picture), the progress line, and the window last, so that
// holding a frame to its time comes after everything else is done with it. The key log
// is opened and closed with them.
#ifndef DEMO3D_HOST_PRESENTER_SET_H
#define DEMO3D_HOST_PRESENTER_SET_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CommandLine.h"
#include "KeyLog.h"
#include "PngSnapshots.h"
#include "Window.h"

class Bitmap;
class ContactSheet;
class PlaylistTracker;
class ProgressLine;
class SkinnedFrames;
class Statistics;
class VideoRecorder;

class PresenterSet {
public:
    PresenterSet(const HandsetOptions& options, PlaylistTracker& playlist, Statistics& statistics);
    ~PresenterSet();
    PresenterSet(const PresenterSet&) = delete;
    PresenterSet& operator=(const PresenterSet&) = delete;

    // Opens what they write to (and the window, which calls displayLost when its display
    // goes away and figures for its heap panel); false (and said why) on failure.
    bool Prepare(std::function<void()> displayLost, std::function<PanelFigures()> figures);
    // Whether any of them looks at this frame's pixels.
    bool WantsPixels(uint64_t frame) const;
    void Present(const Bitmap& bitmap, uint64_t frame);
    // The run is over at frames: each finishes and the key log closes; false when any of
    // them failed (each has said why).
    bool Finish(uint64_t frames);
    // The same when the window has gone with its display: all but the window.
    void FinishWithoutWindow(uint64_t frames);
    // "95 snapshots in shots/", and the same for --record DIR/.
    void SayWherePicturesWent() const;

    // Null when the run has none.
    Window* TheWindow() const { return window.get(); }
    KeyLog* Log() const { return keyLog.get(); }
    ProgressLine* Progress() const { return progress.get(); }

private:
    const HandsetOptions& options;
    std::unique_ptr<PngSnapshots> snapshots;
    std::unique_ptr<PngSnapshots> recordedFrames;
    std::unique_ptr<VideoRecorder> recorder;
    std::unique_ptr<ContactSheet> contactSheet;
    std::unique_ptr<SkinnedFrames> skinnedFrames;
    std::unique_ptr<ProgressLine> progress;
    std::unique_ptr<Window> window;
    std::unique_ptr<KeyLog> keyLog;
    std::vector<Presenter*> presenters;
};

#endif
