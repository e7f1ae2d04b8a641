/*
 * Encodes presented bitmaps into a video file by feeding raw frames to a child ffmpeg through a
 * pipe. Start opens the output, makes the pipe and the report file and spawns the child; Present
 * packs each bitmap into one reused buffer and writes it out; Finish closes the pipe, waits for
 * the child and decides whether the temporary file is committed or abandoned. The failed flag is
 * never cleared: once it is set, later frames are dropped and the output is not committed. Before
 * a commit, the finished file is read back and its container structure checked.
 */
#include "VideoRecorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AbruptEnd.h"
#include "Display.h"
#include "MessageText.h"

extern char** environ;

namespace {

// Only text is folded to lower case, so end has to be given in lower case.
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

constexpr off_t kReportBytes = 64 * 1024;

// A memory file that takes at most kReportBytes (writes past that fail), or -1. Under a
// file size limit smaller than that it cannot be made that size, and the limit bounds it.
int MakeReportFile()
{
    int file = memfd_create("ffmpeg-report", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0) {
        return -1;
    }
    // The size is set before sealing, since the grow seal is what makes writes past it fail. The
    // unused tail therefore reads as zero bytes, which FfmpegReport cuts off.
    if (ftruncate(file, kReportBytes) != 0 || fcntl(file, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0) {
        (void)!ftruncate(file, 0);
    }
    return file;
}

uint64_t BigEndian(const uint8_t* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// An EBML variable-length number at offset: its value and length; false when cut short
// or malformed. unknown is set for the all-ones size ("unknown").
bool ReadVint(const std::vector<uint8_t>& bytes, size_t offset, bool keepMarker, uint64_t* value, size_t* length,
              bool* unknown)
{
    // A zero first byte has no length marker. Refusing it here also guarantees that the loop below
    // stops, with count at most 8.
    if (offset >= bytes.size() || bytes[offset] == 0) {
        return false;
    }
    size_t count = 1;
    // The length is the number of leading zero bits plus one: 0x42 is 0100 0010, so the number
    // takes two bytes.
    while ((bytes[offset] & (0x80 >> (count - 1))) == 0) {
        ++count;
    }
    if (offset + count > bytes.size()) {
        return false;
    }
    // IDs are compared with their marker bit in place, while sizes drop it: the size 42 86 becomes
    // 2, then 2 * 256 + 0x86 = 646.
    uint64_t number = keepMarker ? bytes[offset] : bytes[offset] & (0xFFu >> count);
    bool ones = number == (0xFFu >> count);
    for (size_t i = 1; i < count; ++i) {
        number = number << 8 | bytes[offset + i];
        ones = ones && bytes[offset + i] == 0xFF;
    }
    *value = number;
    *length = count;
    *unknown = !keepMarker && ones;
    return true;
}

bool Mp4LooksWhole(const std::vector<uint8_t>& bytes, std::string* problem)
{
    uint64_t offset = 0;
    bool movie = false;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8) {
            *problem = "it ends inside a box header";
            return false;
        }
        uint64_t size = BigEndian(&bytes[offset], 4);
        const std::string type(reinterpret_cast<const char*>(&bytes[offset + 4]), 4);
        // A 32-bit size of 1 means that the real size follows the type as 64 bits, which makes the
        // header 16 bytes long.
        if (size == 1) {
            if (bytes.size() - offset < 16) {
                *problem = "it ends inside a box header";
                return false;
            }
            size = BigEndian(&bytes[offset + 8], 8);
        } else if (size == 0) {
            size = bytes.size() - offset;  // to the end of the file
        }
        if (offset == 0 && type != "ftyp") {
            *problem = "it does not begin with an MP4 file type box";
            return false;
        }
        // Comparing with the bytes left, instead of adding size to offset, cannot overflow even
        // for a huge 64-bit size. The lower bound of 8 makes each pass move forward.
        if (size < 8 || size > bytes.size() - offset) {
            *problem = "its " + type + " box runs past the end of the file";
            return false;
        }
        movie = movie || type == "moov";
        offset += size;
    }
    // Boxes that fill the file exactly are not enough: without moov a player has no index to the
    // media data.
    if (!movie) {
        *problem = "it has no movie box (moov)";
        return false;
    }
    return true;
}

bool WebmLooksWhole(const std::vector<uint8_t>& bytes, std::string* problem)
{
    constexpr uint64_t kEbml = 0x1A45DFA3;
    constexpr uint64_t kSegment = 0x18538067;
    size_t offset = 0;
    // The header's body is skipped unread, and the segment has to start right behind it.
    for (uint64_t expected : {kEbml, kSegment}) {
        uint64_t id = 0;
        uint64_t size = 0;
        size_t idLength = 0;
        size_t sizeLength = 0;
        bool unknown = false;
        bool ignored = false;
        if (!ReadVint(bytes, offset, true, &id, &idLength, &ignored) || id != expected ||
            !ReadVint(bytes, offset + idLength, false, &size, &sizeLength, &unknown)) {
            *problem = expected == kEbml ? "it does not begin with an EBML header" : "it has no segment after its header";
            return false;
        }
        // This test comes before size is used, because an all-ones size is a marker and not a
        // length.
        if (unknown) {
            *problem = "its segment's size was never written";
            return false;
        }
        offset += idLength + sizeLength;
        // ReadVint has checked that both numbers lie inside the file, so offset is at most
        // bytes.size() and the subtraction cannot wrap.
        if (size > bytes.size() - offset) {
            *problem = "it ends before its " + std::string(expected == kEbml ? "header" : "segment") + " does";
            return false;
        }
        offset += size;
    }
    if (offset != bytes.size()) {
        *problem = "it holds more than its segment";
        return false;
    }
    return true;
}

}  // namespace

bool VideoRecorder::LooksWhole(const std::string& path, Format format, std::string* problem)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *problem = std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    size_t got;
    // The whole recording is held in memory for the check, so the memory needed grows with the
    // file.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
    // before the file is closed.
    bool read = std::ferror(file) == 0;
    std::fclose(file);
    if (!read) {
        *problem = "it cannot be read back";
        return false;
    }
    if (bytes.empty()) {
        *problem = "it is empty";
        return false;
    }
    return format == Format::Mp4 ? Mp4LooksWhole(bytes, problem) : WebmLooksWhole(bytes, problem);
}

// On false, *format is left as it was.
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
    // A name with a slash is a path already, so it is refused rather than joined to a folder.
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
            // Folders can pass the X_OK test too, so the file type is checked as well. The first
            // match in PATH order wins.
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
    // Order matters to ffmpeg: options before -i describe the raw input, those after it the
    // output. The rate is passed as a fraction, so 40 ms gives 1000/40, 25 frames a second, and 33
    // ms needs no rounding.
    std::vector<std::string> args = {"ffmpeg",       "-hide_banner", "-loglevel", "error", "-nostdin",
                                     "-nostats",     "-y",           "-f",        "rawvideo",
                                     "-pixel_format", "rgb24",       "-video_size",
                                     std::to_string(width) + "x" + std::to_string(height),
                                     "-framerate",   "1000/" + std::to_string(frameMs),
                                     "-i",           "pipe:0"};
    // 4:2:0 video wants even sides; an odd bitmap gets one black row or column more.
    args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p"});
    // Naming the container with -f means that ffmpeg does not have to infer it from the output's
    // file name.
    if (format == Format::Mp4) {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-f", "mp4"});
    } else {
        // For VP9 a bit rate of 0 together with -crf selects constant quality; otherwise the rate
        // would act as a cap.
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "30", "-deadline", "realtime", "-f", "webm"});
    }
    args.push_back("file:" + path);
    return args;
}

// output is built from the member path, since path_ has been moved from by then; this relies on
// path being declared before output. The cast makes the frame size a size_t product, and the
// buffer starts out black.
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

// Finish does nothing for a child already waited for, so an explicit call before destruction is
// fine.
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
    // argv holds pointers into the strings of args, so args has to stay alive and unchanged until
    // the spawn.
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
    // Without a report file ffmpeg keeps the handset's own standard error, and FfmpegReport
    // returns an empty string.
    report = MakeReportFile();
    if (report >= 0) {
        posix_spawn_file_actions_adddup2(&actions, report, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, and Start sets SIGPIPE to ignored in this
    // process. The reset gives ffmpeg the default action even when an earlier recorder has already
    // done so.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 makes the child the leader of a new group numbered by its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // The error comes back as the result, not in errno. program contains a slash, so PATH is not
    // searched a second time.
    int result = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // If this copy of the read end stayed open, a write after ffmpeg's exit would block on a full
    // pipe instead of failing.
    close(ends[0]);
    if (result != 0) {
        close(ends[1]);
        if (report >= 0) {
            close(report);
            report = -1;
        }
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

// A pipe may take only part of a frame, so the rest is written in further rounds. On false, errno
// still holds the cause for the caller's message.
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
    // The descriptor is negative before Start and again after Finish, so frames presented then are
    // ignored.
    if (failed || toFfmpeg < 0) {
        return;
    }
    for (uint32_t row = 0; row < height && row < bitmap.Height(); ++row) {
        bitmap.RowAsRgb8(row, frameBytes.data() + static_cast<size_t>(row) * width * 3);
    }
    // Raw video has no frame markers: ffmpeg splits the stream by byte count alone. A whole buffer
    // is therefore sent even for a bitmap with fewer rows, or each later frame would be shifted.
    if (!WriteAll(frameBytes.data(), frameBytes.size())) {
        std::fprintf(stderr, "handset: ffmpeg stopped taking frames for %s after %llu: %s\n", path.c_str(),
                     static_cast<unsigned long long>(frames), std::strerror(errno));
        failed = true;
        // Closing the pipe lets ffmpeg come to its end; the child itself is still waited for in
        // Finish.
        ClosePipe();
        return;
    }
    ++frames;
}

std::string VideoRecorder::FfmpegReport() const
{
    if (report < 0) {
        return "";
    }
    std::string text(static_cast<size_t>(kReportBytes), '\0');
    // The child's standard error shares this file's offset, which its writes have moved past the
    // text. pread starts at 0 regardless.
    ssize_t got = pread(report, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // find returns the largest size_t when there is no zero byte, and min then keeps the full
    // length.
    text.resize(std::min(text.find('\0'), text.size()));
    // The first line that says something.
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) {
        return "";
    }
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return MessageText::Escaped(line, 200);
}

void VideoRecorder::ClosePipe()
{
    if (toFfmpeg >= 0) {
        close(toFfmpeg);
        // The reset keeps a second call from closing an unrelated file that has since been given
        // the same number.
        toFfmpeg = -1;
    }
}

void VideoRecorder::Finish()
{
    // This has to come before the wait: with the pipe open ffmpeg would go on waiting for frames
    // while the handset waited for ffmpeg.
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
        // Once the child is reaped its pid may go to another process, which is why its slot is
        // given up before this call and child is cleared after it.
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    child = -1;
    std::string error;
    // Read only after the wait, when ffmpeg has nothing more to add.
    const std::string said = FfmpegReport();
    const std::string saying = said.empty() ? "" : " (" + said + ")";
    if (report >= 0) {
        close(report);
        report = -1;
    }
    // The order of these tests matters. A bad exit or a signal is reported even when Present has
    // already failed; the later tests run only if nothing has. Commit stands last, inside its
    // condition, so it is reached only by a recording that exited 0, left no report and looks
    // whole.
    if (waited < 0) {
        std::fprintf(stderr, "handset: cannot wait for ffmpeg: %s\n", std::strerror(errno));
        failed = true;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "handset: ffmpeg failed with exit status %d%s; no recording written to %s\n",
                     WEXITSTATUS(status), saying.c_str(), path.c_str());
        failed = true;
    } else if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "handset: ffmpeg was ended by signal %d%s; no recording written to %s\n",
                     WTERMSIG(status), saying.c_str(), path.c_str());
        failed = true;
    } else if (!failed && !said.empty()) {
        std::fprintf(stderr, "handset: ffmpeg reported an error: %s; no recording written to %s\n", said.c_str(),
                     path.c_str());
        failed = true;
    } else if (!failed && !LooksWhole(output.TemporaryPath(), format, &error)) {
        std::fprintf(stderr, "handset: the recording ffmpeg made is not whole (%s); no recording written to %s\n",
                     error.c_str(), path.c_str());
        failed = true;
    } else if (!failed && !output.Commit(&error)) {
        std::fprintf(stderr, "handset: cannot put the recording in place as %s: %s\n", path.c_str(), error.c_str());
        failed = true;
    } else if (!failed) {
        std::fprintf(stderr, "handset: %llu frames recorded to %s\n", static_cast<unsigned long long>(frames),
                     path.c_str());
    }
    // One place gives up the output for a failure in Present as well as for those found above.
    if (failed) {
        output.Abandon();
    }
}
