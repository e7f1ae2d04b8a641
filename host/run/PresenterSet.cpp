/*
 * Builds the list of presenters that a run's options call for and passes each frame down it. The
 * constructor makes the objects and fixes their order, Prepare opens their outputs and appends the
 * window, and Present, WantsPixels and the two finishing calls walk the same list. The list holds
 * plain pointers: the set owns what they point to, except the statistics, which belong to the
 * caller and must outlive it, as must the options. Prepare has to succeed before the first
 * Present.
 */
#include "PresenterSet.h"

#include <unistd.h>

#include <cstdio>

#include "ContactSheet.h"
#include "ProgressLine.h"
#include "SkinnedFrames.h"
#include "Statistics.h"
#include "VideoRecorder.h"

PresenterSet::PresenterSet(const HandsetOptions& options_, PlaylistTracker& playlist, Statistics& statistics)
    : options(options_)
{
    presenters.push_back(&statistics);
    // The pictures: of the bare screen, or with --skin of the handset around it.
    std::vector<Presenter*> pictures;
    // The size handed to the video recorder: a skin makes the picture larger than the screen, so
    // SkinnedFrames is built before the recorder and asked for its size.
    uint32_t pictureWidth = options.width;
    uint32_t pictureHeight = options.height;
    if (options.skinnedPictures) {
        skinnedFrames = std::make_unique<SkinnedFrames>(options.skin, options.width, options.height);
        pictureWidth = skinnedFrames->Width();
        pictureHeight = skinnedFrames->Height();
    }
    if (!options.shotsFolder.empty()) {
        snapshots = std::make_unique<PngSnapshots>(options.shotsFolder, options.shotEvery, options.shotCompression);
        pictures.push_back(snapshots.get());
    }
    VideoRecorder::Format format;
    // A record path yields either numbered pictures or a video, never both. The 1 keeps every
    // frame, where the snapshots follow shotEvery.
    if (RecordsFrames(options.record)) {
        recordedFrames = std::make_unique<PngSnapshots>(options.record, 1, options.shotCompression);
        pictures.push_back(recordedFrames.get());
    } else if (VideoRecorder::FormatOf(options.record, &format)) {
        recorder = std::make_unique<VideoRecorder>(options.record, format, pictureWidth, pictureHeight, options.frameMs);
        pictures.push_back(recorder.get());
    }
    if (!options.contactSheet.empty()) {
        // The bare screens, skin or not: the sheet compares the scenes, and six copies of
        // the same keypad would take two thirds of it.
        contactSheet = std::make_unique<ContactSheet>(options.contactSheet, playlist, options.frameMs);
        presenters.push_back(contactSheet.get());
    }
    // With a skin, the pictures hang behind SkinnedFrames and stay out of the main list; listed in
    // both places they would get each frame twice, once bare.
    for (Presenter* picture : pictures) {
        if (skinnedFrames != nullptr) {
            skinnedFrames->Add(picture);
        } else {
            presenters.push_back(picture);
        }
    }
    // With a skin but no picture output, SkinnedFrames is left out of the list, so no frame is
    // composed for nobody.
    if (skinnedFrames != nullptr && !skinnedFrames->Empty()) {
        presenters.push_back(skinnedFrames.get());
    }
    // The line needs a known last frame to count towards, and a terminal: in a redirected stderr
    // it would only be clutter.
    if (!options.windowed && options.frames != UINT64_MAX && isatty(STDERR_FILENO)) {
        progress = std::make_unique<ProgressLine>(stderr, options.frames);
        presenters.push_back(progress.get());
    }
    if (!options.saveKeys.empty()) {
        keyLog = std::make_unique<KeyLog>(options.saveKeys);
    }
}

// Defined here because the header only forward-declares several of the owned types, and unique_ptr
// needs them complete to delete them.
PresenterSet::~PresenterSet() = default;

// Stops at the first failure, leaving later outputs unopened. The window comes after the files, so
// it does not appear for a run whose outputs cannot be opened.
bool PresenterSet::Prepare(std::function<void()> displayLost, std::function<PanelFigures()> figures)
{
    if (snapshots != nullptr && !snapshots->Prepare()) {
        return false;
    }
    if (recordedFrames != nullptr && !recordedFrames->Prepare()) {
        return false;
    }
    if (recorder != nullptr && !recorder->Start()) {
        return false;
    }
    if (contactSheet != nullptr && !contactSheet->Prepare()) {
        return false;
    }
    if (keyLog != nullptr && !keyLog->Open()) {
        return false;
    }
    if (options.windowed) {
        std::string error;
        // A scale of 0 tells the window that none was given.
        window = Window::Open(WindowSettings{options.width, options.height, options.scaleGiven ? options.scale : 0,
                                             options.fps, options.skinned ? &options.skin : nullptr,
                                             std::move(displayLost), std::move(figures)},
                              &error);
        if (window == nullptr) {
            std::fprintf(stderr, "handset: cannot open the window: %s\n", error.c_str());
            return false;
        }
        presenters.push_back(window.get());
    }
    return true;
}

bool PresenterSet::WantsPixels(uint64_t frame) const
{
    for (const Presenter* presenter : presenters) {
        if (presenter->WantsPixels(frame)) {
            return true;
        }
    }
    return false;
}

void PresenterSet::Present(const Bitmap& bitmap, uint64_t frame)
{
    for (Presenter* presenter : presenters) {
        presenter->Present(bitmap, frame);
    }
}

bool PresenterSet::Finish(uint64_t frames)
{
    bool failed = false;
    for (Presenter* presenter : presenters) {
        presenter->Finish();
        // The earlier result is kept, so one failure does not stop the remaining presenters from
        // finishing.
        failed = presenter->Failed() || failed;
    }
    if (keyLog != nullptr) {
        keyLog->Close(frames);
        failed = keyLog->Failed() || failed;
    }
    return !failed;
}

void PresenterSet::FinishWithoutWindow(uint64_t frames)
{
    for (Presenter* presenter : presenters) {
        // Without a window this compares with null, which matches no presenter, and the whole list
        // finishes.
        if (presenter != window.get()) {
            presenter->Finish();
        }
    }
    if (keyLog != nullptr) {
        keyLog->Close(frames);
    }
}

void PresenterSet::SayWherePicturesWent() const
{
    // Adds the slash only where it is lacking: "shots" and "shots/" both print as "shots/".
    auto asFolder = [](const std::string& path) { return path.back() == '/' ? path : path + "/"; };
    if (snapshots != nullptr && !snapshots->Failed()) {
        const unsigned long long written = snapshots->Written();
        std::fprintf(stderr, "handset: %llu snapshot%s in %s\n", written, written == 1 ? "" : "s",
                     asFolder(options.shotsFolder).c_str());
    }
    if (recordedFrames != nullptr && !recordedFrames->Failed()) {
        const unsigned long long written = recordedFrames->Written();
        std::fprintf(stderr, "handset: %llu frame%s recorded in %s\n", written, written == 1 ? "" : "s",
                     asFolder(options.record).c_str());
    }
}
