// Hands every presented frame to ffmpeg through a pipe, as raw 8-bit RGB at the virtual
// clock's frame rate, to be encoded into an .mp4 (H.264) or .webm (VP9) file. ffmpeg is
// found on PATH and started directly, with its arguments as an array (no shell), the
// file named with ffmpeg's file: prefix so that no name reads as an option or another
// protocol. ffmpeg writes a temporary file beside the recording (WholeFile), which takes
// the recording's name once ffmpeg has finished it; it runs in a process group of its own,
// so that Ctrl-C at the terminal reaches only the handset, which then finishes the
// recording. At the end the pipe is closed and ffmpeg waited for. The recording takes its
// name only when ffmpeg exited 0, said nothing (it runs at -loglevel error, and on a full
// disk it reports the trailer it could not write yet exits 0: its report is kept in
// memory, not passed to the terminal) and the file is whole by its container's own
// sizes; otherwise the run fails with one line and leaves no file.
#ifndef DEMO3D_HOST_VIDEO_RECORDER_H
#define DEMO3D_HOST_VIDEO_RECORDER_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Presenter.h"
#include "WholeFile.h"

class VideoRecorder : public Presenter {
public:
    enum class Format { Mp4, Webm };

    // The format a file name asks for by its extension (either case); false for others.
    static bool FormatOf(const std::string& path, Format* format);
    // The full path of an executable program of this name on PATH, or empty.
    static std::string FindOnPath(const std::string& program);
    // Whether a finished file is whole: an MP4's top-level boxes, from its ftyp and with its
    // moov, fill the file exactly; a WebM's EBML header and segment of known size do. False
    // with what is wrong.
    static bool LooksWhole(const std::string& path, Format format, std::string* problem);
    // ffmpeg's arguments, program name first.
    static std::vector<std::string> Arguments(const std::string& path, Format format, uint32_t width,
                                              uint32_t height, uint32_t frameMs);

    VideoRecorder(std::string path, Format format, uint32_t width, uint32_t height, uint32_t frameMs);
    ~VideoRecorder() override;
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Starts ffmpeg; false (and said why) when it cannot be started.
    bool Start();
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    void Finish() override;
    bool Failed() const override { return failed; }

private:
    void ClosePipe();
    bool WriteAll(const uint8_t* data, size_t size);
    // The first line of what ffmpeg said on its standard error, made fit for a message;
    // empty when it said nothing.
    std::string FfmpegReport() const;

    std::string path;
    WholeFile output;
    Format format;
    uint32_t width;
    uint32_t height;
    uint32_t frameMs;
    pid_t child = -1;
    int childSlot = -1;  // in AbruptEnd
    int toFfmpeg = -1;  // the pipe's write end
    int report = -1;    // ffmpeg's standard error: a memory file of a bounded size
    std::vector<uint8_t> frameBytes;
    uint64_t frames = 0;
    bool failed = false;
};

#endif
