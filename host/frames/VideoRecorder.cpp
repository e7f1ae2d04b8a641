#include "VideoRecorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AbruptEnd.h"
#include "Display.h"

extern char** environ;

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    if (text.size() < end.size()) {
        return false;
    }
    for (size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != end[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool VideoRecorder::FormatOf(const std::string& path, Format* format)
{
    if (EndsWith(path, ".mp4")) {
        *format = Format::Mp4;
        return true;
    }
    if (EndsWith(path, ".webm")) {
        *format = Format::Webm;
        return true;
    }
    return false;
}

std::string VideoRecorder::FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr || program.empty() || program.find('/') != std::string::npos) {
        return "";
    }
    std::string folders = path;
    size_t start = 0;
    for (;;) {
        size_t colon = folders.find(':', start);
        std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty entry is the current folder; only named folders are searched.
        if (!folder.empty()) {
            std::string candidate = folder + "/" + program;
            struct stat info;
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string::npos) {
            return "";
        }
        start = colon + 1;
    }
}

std::vector<std::string> VideoRecorder::Arguments(const std::string& path, Format format, uint32_t width,
                                                  uint32_t height, uint32_t frameMs)
{
    std::vector<std::string> args = {"ffmpeg",       "-hide_banner", "-loglevel", "error", "-nostdin",
                                     "-nostats",     "-y",           "-f",        "rawvideo",
                                     "-pixel_format", "rgb24",       "-video_size",
                                     std::to_string(width) + "x" + std::to_string(height),
                                     "-framerate",   "1000/" + std::to_string(frameMs),
                                     "-i",           "pipe:0"};
    // 4:2:0 video wants even sides; an odd bitmap gets one black row or column more.
    args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p"});
    if (format == Format::Mp4) {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-f", "mp4"});
    } else {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "30", "-deadline", "realtime", "-f", "webm"});
    }
    args.push_back("file:" + path);
    return args;
}

VideoRecorder::VideoRecorder(std::string path_, Format format_, uint32_t width_, uint32_t height_, uint32_t frameMs_)
    : path(std::move(path_)),
      output(path),
      format(format_),
      width(width_),
      height(height_),
      frameMs(frameMs_),
      frameBytes(static_cast<size_t>(width_) * height_ * 3)
{
}

VideoRecorder::~VideoRecorder() { Finish(); }

bool VideoRecorder::Start()
{
    std::string program = FindOnPath("ffmpeg");
    if (program.empty()) {
        std::fprintf(stderr, "handset: cannot record %s: ffmpeg is not on PATH\n", path.c_str());
        failed = true;
        return false;
    }
    std::string error;
    if (!output.Open(&error)) {
        std::fprintf(stderr, "handset: cannot record %s: %s\n", path.c_str(), error.c_str());
        failed = true;
        return false;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "handset: cannot record %s: no pipe to ffmpeg: %s\n", path.c_str(), std::strerror(errno));
        output.Abandon();
        failed = true;
        return false;
    }
    std::vector<std::string> args = Arguments(output.TemporaryPath(), format, width, height, frameMs);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end becomes ffmpeg's standard input (dup2 clears close-on-exec there);
    // the write end stays ours alone, so that closing it is ffmpeg's end of input.
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    int result = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (result != 0) {
        close(ends[1]);
        child = -1;
        std::fprintf(stderr, "handset: cannot start %s: %s\n", program.c_str(), std::strerror(result));
        output.Abandon();
        failed = true;
        return false;
    }
    childSlot = AbruptEnd::KeepChild(child);
    toFfmpeg = ends[1];
    // A write to an ffmpeg that has gone is reported as a failed write, not a signal
    // that ends the handset.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

bool VideoRecorder::WriteAll(const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(toFfmpeg, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void VideoRecorder::Present(const Bitmap& bitmap, uint64_t)
{
    if (failed || toFfmpeg < 0) {
        return;
    }
    for (uint32_t row = 0; row < height && row < bitmap.Height(); ++row) {
        bitmap.RowAsRgb8(row, frameBytes.data() + static_cast<size_t>(row) * width * 3);
    }
    if (!WriteAll(frameBytes.data(), frameBytes.size())) {
        std::fprintf(stderr, "handset: ffmpeg stopped taking frames for %s after %llu: %s\n", path.c_str(),
                     static_cast<unsigned long long>(frames), std::strerror(errno));
        failed = true;
        ClosePipe();
        return;
    }
    ++frames;
}

void VideoRecorder::ClosePipe()
{
    if (toFfmpeg >= 0) {
        close(toFfmpeg);
        toFfmpeg = -1;
    }
}

void VideoRecorder::Finish()
{
    ClosePipe();
    if (child < 0) {
        return;
    }
    // Told that the input has ended, ffmpeg finishes the file on its own now; an abrupt
    // end removes the file rather than waiting for it.
    AbruptEnd::ForgetChild(childSlot);
    childSlot = -1;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    child = -1;
    std::string error;
    if (waited < 0) {
        std::fprintf(stderr, "handset: cannot wait for ffmpeg: %s\n", std::strerror(errno));
        failed = true;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "handset: ffmpeg failed with exit status %d; no recording written to %s\n",
                     WEXITSTATUS(status), path.c_str());
        failed = true;
    } else if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "handset: ffmpeg was ended by signal %d; no recording written to %s\n",
                     WTERMSIG(status), path.c_str());
        failed = true;
    } else if (!failed && !output.Commit(&error)) {
        std::fprintf(stderr, "handset: cannot put the recording in place as %s: %s\n", path.c_str(), error.c_str());
        failed = true;
    } else if (!failed) {
        std::fprintf(stderr, "handset: %llu frames recorded to %s\n", static_cast<unsigned long long>(frames),
                     path.c_str());
    }
    if (failed) {
        output.Abandon();
    }
}
