// Runs that are cut short, and runs that share a folder: every file the handset leaves
// under a final name is complete. The first SIGINT, SIGTERM or SIGHUP ends the run after the
// batch it is drawing (at once when it is blocked before or outside its frame loop), with what is queued written, the recording finished, the
// statistics printed and exit code 128 + the signal; a second ends it at once, and then
// too no half-written file and no temporary file stays behind.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "DisplayProbe.h"
#include "HandsetRun.h"
#include "Interruption.h"

namespace {

using namespace handset_test;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(120);

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of a folder, by name.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t CountFrames(const std::string& folder)
{
    size_t count = 0;
    for (const std::string& name : Names(folder)) {
        count += name.rfind("frame-", 0) == 0 ? 1 : 0;
    }
    return count;
}

// Waits until the folder holds at least this many frame files, or the run is over.
void AwaitFrames(ChildProcess& handset, const std::string& folder, size_t frames)
{
    auto until = steady_clock::now() + kPatience;
    while (CountFrames(folder) < frames && handset.Running() && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// Every file is a whole PNG of this size, or the key log; no temporary file is left.
void ExpectOnlyWholeFiles(const std::string& folder, uint32_t width, uint32_t height)
{
    for (const std::string& name : Names(folder)) {
        EXPECT_NE(name[0], '.') << "left behind: " << folder << "/" << name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
            RgbImage image;
            std::string error;
            EXPECT_TRUE(ReadPng(folder + "/" + name, &image, &error)) << folder << "/" << name << ": " << error;
            EXPECT_EQ(image.width, width) << name;
            EXPECT_EQ(image.height, height) << name;
        }
    }
}

struct SignalCase {
    const char* name;
    int signal;
    int exitCode;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class InterruptedRun : public ::testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedRun, TheFirstSignalEndsTheRunAfterItsBatchWithEveryOutputWhole)
{
    TempFolder folder;
    const std::string shots = folder.File("shots");
    const std::string frames = folder.File("frames");
    const std::string keys = folder.File("keys.txt");
    ChildProcess handset(HandsetStart({DEMO3D_MODULE, "--seed", "1", "--stats", "--size", "96x128", "--shots", shots, "--every",
                            "9", "--record", frames + "/", "--save-keys", keys, "--keys", "9:left,18:right",
                            "--contact-sheet", folder.File("sheet.png")}));
    AwaitFrames(handset, frames, 100);
    ASSERT_TRUE(handset.Running()) << "the run ended before it was interrupted";
    handset.Signal(GetParam().signal);
    HandsetResult run = handset.Wait();

    EXPECT_EQ(run.exitCode, GetParam().exitCode) << "signal " << run.signal << "\n" << run.err;
    const uint64_t presented = run.Stat("frames");
    ASSERT_NE(presented, UINT64_MAX) << "no statistics line: " << run.out;
    EXPECT_EQ(presented % 9, 0u) << "the batch was cut";
    EXPECT_LT(presented, 9585u);
    // Everything presented is written: every frame recorded, every snapshot queued.
    EXPECT_EQ(CountFrames(frames), presented);
    EXPECT_EQ(CountFrames(shots), presented / 9);
    ExpectOnlyWholeFiles(frames, 96, 128);
    ExpectOnlyWholeFiles(shots, 96, 128);
    ExpectOnlyWholeFiles(folder.Path(), 96, 128);
    EXPECT_EQ(ReadWholeFile(keys), "9:left,\n18:right\n");
    EXPECT_FALSE(fs::exists(folder.File("sheet.png")));
    EXPECT_TRUE(Contains(run.err, "no contact sheet written: the run ended before it showed")) << run.err;
    EXPECT_TRUE(Contains(run.err, std::string(GetParam().name) + ": the run ends after frame " + std::to_string(presented)))
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130}, SignalCase{"SIGTERM", SIGTERM, 143},
                                           // A closed terminal.
                                           SignalCase{"SIGHUP", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST(InterruptedRun, ARecordingIsFinishedWithEveryFramePresented)
{
    if (!ToolOnPath("ffmpeg") || !ToolOnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg and ffprobe are not both on PATH";
    }
    TempFolder folder;
    const std::string video = folder.File("demo.mp4");
    ChildProcess handset(HandsetStart({DEMO3D_MODULE, "--seed", "1", "--stats", "--size", "96x128", "--record", video}));
    // Until ffmpeg has written something of its (temporary) file.
    auto until = steady_clock::now() + kPatience;
    auto written = [&folder] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder.Path(), error)) {
            uintmax_t size = fs::file_size(entry.path(), error);
            if (!error && size > 0) {
                return true;
            }
        }
        return false;
    };
    while (!written() && handset.Running() && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_TRUE(handset.Running()) << "the run ended before it was interrupted";
    handset.Signal(SIGINT);
    HandsetResult run = handset.Wait();
    EXPECT_EQ(run.exitCode, 130) << run.err;
    const uint64_t presented = run.Stat("frames");
    EXPECT_TRUE(Contains(run.err, std::to_string(presented) + " frames recorded to " + video)) << run.err;
    ProcessResult probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=nb_read_frames", "-of", "csv=p=0", video});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(std::strtoull(probe.out.c_str(), nullptr, 10), presented) << probe.out;
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"demo.mp4"});
}

TEST(InterruptedRun, ASecondSignalEndsItAtOnceAndLeavesNoPartOfAFile)
{
    TempFolder folder;
    const std::string frames = folder.File("frames");
    // Large frames keep the writer busy: the second signal comes while files are being written.
    ChildProcess handset(HandsetStart({DEMO3D_MODULE, "--seed", "1", "--size", "1024x1024", "--frames", "900", "--record",
                            frames + "/", "--save-keys", folder.File("keys.txt")}));
    AwaitFrames(handset, frames, 2);
    ASSERT_TRUE(handset.Running()) << "the run ended before it was interrupted";
    handset.Signal(SIGTERM);
    std::this_thread::sleep_for(milliseconds(2));
    handset.Signal(SIGTERM);
    HandsetResult run = handset.Wait();
    EXPECT_EQ(run.exitCode, 143) << "signal " << run.signal << "\n" << run.err;
    // The second signal's message, when it came before the run had ended anyway, is a
    // line of its own, with no blank one before it.
    for (const std::string& line : run.ErrLines()) {
        EXPECT_FALSE(line.empty()) << "a blank line in\n" << run.err;
        if (line.find("interrupted again") != std::string::npos) {
            EXPECT_EQ(line, "handset: interrupted again; ending at once");
        }
    }
    EXPECT_GT(CountFrames(frames), 0u);
    ExpectOnlyWholeFiles(frames, 1024, 1024);
    ExpectOnlyWholeFiles(folder.Path(), 1024, 1024);
}

// An X display that takes connections and never says a word: a listening TCP socket at
// 6000 + N that nobody accepts on.
class SilentDisplay {
public:
    SilentDisplay()
    {
        for (int number = 40; number < 100 && socketFd < 0; ++number) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
                socketFd = fd;
                display = "127.0.0.1:" + std::to_string(number);
            } else if (fd >= 0) {
                close(fd);
            }
        }
    }
    ~SilentDisplay()
    {
        if (socketFd >= 0) {
            close(socketFd);
        }
    }

    std::string display;  // empty when no port was free

private:
    int socketFd = -1;
};

// A run blocked before its frame loop, or on something outside it, ends at the first
// signal, with no temporary file left.
struct BlockedCase {
    const char* name;
    // The arguments after the module, given the run's folder (made ready there), and
    // what the run's environment adds.
    std::function<std::vector<std::string>(const std::string& folder, Environment* environment)> prepare;
    int signal;
    const char* saying;
    bool needsWindow = false;
};

void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name; }

class BlockedRun : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedRun, TheFirstSignalEndsItAtOnce)
{
    const BlockedCase& c = GetParam();
    TempFolder folder;
    std::vector<std::string> args = {DEMO3D_MODULE, "--seed", "1", "--size", "96x128"};
    if (c.needsWindow && !DEMO3D_HAVE_SDL2) {
        GTEST_SKIP() << "this handset was built without SDL2, so it asks no display";
    }
    Environment environment = {{"PATH", folder.File("bin") + ":/usr/bin:/bin"}};
    std::vector<std::string> more = c.prepare(folder.Path(), &environment);
    args.insert(args.end(), more.begin(), more.end());
    // A stand-in ffmpeg that takes the pipe and never reads it.
    fs::create_directory(folder.File("bin"));
    {
        std::ofstream script(folder.File("bin/ffmpeg"));
        script << "#!/bin/sh\nexec sleep 600\n";
    }
    fs::permissions(folder.File("bin/ffmpeg"), fs::perms::owner_all);
    ChildProcess handset(HandsetStart(args, environment));
    // Time to come to where it blocks: the pipe fills with the first frames.
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(handset.Running()) << "the run ended before it was interrupted";
    handset.Signal(c.signal);
    HandsetResult run = handset.Wait(milliseconds(Interruption::kPatienceMs + 5000));
    EXPECT_EQ(run.signal, 0) << "still running, killed";
    EXPECT_EQ(run.exitCode, 128 + c.signal) << run.err;
    EXPECT_TRUE(Contains(run.err, c.saying)) << run.err;
    std::vector<std::string> left = Names(folder.Path());
    left.erase(std::remove(left.begin(), left.end(), "bin"), left.end());
    left.erase(std::remove(left.begin(), left.end(), "keys.fifo"), left.end());
    EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
}

INSTANTIATE_TEST_SUITE_P(
    Blocked, BlockedRun,
    ::testing::Values(
        // The key script is read before anything runs; a pipe nobody writes blocks that.
        BlockedCase{"KeysFromAPipeWithNoWriter",
                    [](const std::string& folder, Environment*) {
                        const std::string fifo = folder + "/keys.fifo";
                        mkfifo(fifo.c_str(), 0600);
                        return std::vector<std::string>{"--keys", "@" + fifo, "--save-keys", folder + "/log.txt"};
                    },
                    SIGINT, "handset: SIGINT: ending at once"},
        BlockedCase{"ADisplayThatNeverAnswers",
                    [](const std::string& folder, Environment* environment) {
                        static SilentDisplay silent;  // open until the tests end
                        environment->push_back({"DISPLAY", silent.display});
                        return std::vector<std::string>{"--window", "--save-keys", folder + "/log.txt"};
                    },
                    SIGINT, "handset: SIGINT: ending at once", true},
        BlockedCase{"AnFfmpegThatStopsReading",
                    [](const std::string& folder, Environment*) {
                        return std::vector<std::string>{"--record", folder + "/out.mp4", "--save-keys",
                                                        folder + "/log.txt"};
                    },
                    SIGTERM, "handset: SIGTERM: the run did not come to the end of its batch; ending at once"}),
    [](const ::testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

struct SilentDisplayCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* saying;
};

void PrintTo(const SilentDisplayCase& c, std::ostream* out) { *out << c.name; }

class SilentDisplayRun : public ::testing::TestWithParam<SilentDisplayCase> {};

TEST_P(SilentDisplayRun, WaitsAFewSecondsThenGoesOnWithoutTheWindow)
{
    const SilentDisplayCase& c = GetParam();
    if (!DEMO3D_HAVE_SDL2) {
        GTEST_SKIP() << "this handset was built without SDL2, so it asks no display";
    }
    SilentDisplay silent;
    ASSERT_FALSE(silent.display.empty()) << "no port from 6040 to 6099 was free";
    std::vector<std::string> args = {DEMO3D_MODULE, "--seed", "1", "--frames", "9"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess handset(HandsetStart(args, {{"DISPLAY", silent.display}}));
    HandsetResult run = handset.Wait(milliseconds(DisplayProbe::kPatienceMs + 20000));
    EXPECT_EQ(run.signal, 0) << "still waiting, killed";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const std::string line = std::string(c.saying) + "DISPLAY=" + silent.display +
                             " took the connection but did not answer within 3 s";
    EXPECT_TRUE(Contains(run.err, line)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Display, SilentDisplayRun,
    ::testing::Values(SilentDisplayCase{"DefaultRunGoesHeadless", {}, 0, "handset: no window ("},
                      SilentDisplayCase{"WindowAskedForExitsTwo", {"--window"}, 2, "handset: --window: "},
                      SilentDisplayCase{"ProbeSaysNo", {"--probe-window"}, 1, "handset: no window: "}),
    [](const ::testing::TestParamInfo<SilentDisplayCase>& info) { return std::string(info.param.name); });

// Two runs writing one --shots folder at once: whenever anyone looks, and at the end, each
// file there is one run's whole snapshot.
TEST(SharedFolder, TwoRunsIntoOneShotsFolderLeaveOnlyWholeFiles)
{
    TempFolder folder;
    const std::string shots = folder.File("shots");
    std::vector<std::string> common = {DEMO3D_MODULE, "--size", "320x320", "--frames", "180", "--every", "1",
                                       "--shots", shots};
    std::vector<std::string> first = common;
    first.insert(first.end(), {"--seed", "1"});
    std::vector<std::string> second = common;
    second.insert(second.end(), {"--seed", "2", "--keys", "1:star"});
    ChildProcess one(HandsetStart(first));
    ChildProcess two(HandsetStart(second));
    std::vector<std::string> broken;
    while (one.Running() || two.Running()) {
        for (const std::string& name : Names(shots)) {
            RgbImage image;
            std::string error;
            if (name[0] != '.' && !ReadPng(shots + "/" + name, &image, &error)) {
                broken.push_back(name + ": " + error);
            }
        }
    }
    HandsetResult runOne = one.Wait();
    HandsetResult runTwo = two.Wait();
    EXPECT_EQ(runOne.exitCode, 0) << runOne.err;
    EXPECT_EQ(runTwo.exitCode, 0) << runTwo.err;
    EXPECT_TRUE(broken.empty()) << broken.size() << " files seen half-written, the first " << (broken.empty() ? "" : broken.front());
    EXPECT_EQ(CountFrames(shots), 180u);
    ExpectOnlyWholeFiles(shots, 320, 320);
}

}  // namespace
