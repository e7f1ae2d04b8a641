// Runs that are cut short, and runs that share a folder: every file the handset leaves
// under a final name is complete. The first SIGINT or SIGTERM ends the run after the
// batch it is drawing, with what is queued written, the recording finished, the
// statistics printed and exit code 128 + the signal; a second ends it at once, and then
// too no half-written file and no temporary file stays behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "HandsetRun.h"
#include "ToolRun.h"

namespace {

using namespace handset_test;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(120);

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The handset as a process of its own, for the test to signal while it runs.
class RunningHandset {
public:
    explicit RunningHandset(const std::vector<std::string>& args)
    {
        std::string outPath = outputs.File("stdout");
        std::string errPath = outputs.File("stderr");
        pid = fork();
        if (pid == 0) {
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
                _exit(127);
            }
            std::vector<std::string> copies = {DEMO3D_HANDSET};
            copies.insert(copies.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& arg : copies) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            PrepareEnvironment({});
            alarm(kHandsetTimeoutSeconds);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    ~RunningHandset()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Finish();
        }
    }

    void Signal(int signal) const { kill(pid, signal); }
    bool Running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    HandsetResult Finish()
    {
        int status = 0;
        while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (pid > 0) {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            pid = -1;
        }
        result.out = ReadWholeFile(outputs.File("stdout"));
        result.err = ReadWholeFile(outputs.File("stderr"));
        return result;
    }

private:
    TempFolder outputs;
    pid_t pid = -1;
    HandsetResult result;
};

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
void AwaitFrames(const RunningHandset& handset, const std::string& folder, size_t frames)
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
    RunningHandset handset({DEMO3D_MODULE, "--seed", "1", "--stats", "--size", "96x128", "--shots", shots, "--every",
                            "9", "--record", frames + "/", "--save-keys", keys, "--keys", "9:left,18:right",
                            "--contact-sheet", folder.File("sheet.png")});
    AwaitFrames(handset, frames, 100);
    ASSERT_TRUE(handset.Running()) << "the run ended before it was interrupted";
    handset.Signal(GetParam().signal);
    HandsetResult run = handset.Finish();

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
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130}, SignalCase{"SIGTERM", SIGTERM, 143}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST(InterruptedRun, ARecordingIsFinishedWithEveryFramePresented)
{
    if (!ToolOnPath("ffmpeg") || !ToolOnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg and ffprobe are not both on PATH";
    }
    TempFolder folder;
    const std::string video = folder.File("demo.mp4");
    RunningHandset handset({DEMO3D_MODULE, "--seed", "1", "--stats", "--size", "96x128", "--record", video});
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
    HandsetResult run = handset.Finish();
    EXPECT_EQ(run.exitCode, 130) << run.err;
    const uint64_t presented = run.Stat("frames");
    EXPECT_TRUE(Contains(run.err, std::to_string(presented) + " frames recorded to " + video)) << run.err;
    ToolResult probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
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
    RunningHandset handset({DEMO3D_MODULE, "--seed", "1", "--size", "1024x1024", "--frames", "900", "--record",
                            frames + "/", "--save-keys", folder.File("keys.txt")});
    AwaitFrames(handset, frames, 2);
    ASSERT_TRUE(handset.Running()) << "the run ended before it was interrupted";
    handset.Signal(SIGTERM);
    std::this_thread::sleep_for(milliseconds(2));
    handset.Signal(SIGTERM);
    HandsetResult run = handset.Finish();
    EXPECT_EQ(run.exitCode, 143) << "signal " << run.signal << "\n" << run.err;
    ASSERT_FALSE(run.ErrLines().empty());
    EXPECT_EQ(run.ErrLines().back(), "handset: interrupted again; ending at once");
    for (const std::string& line : run.ErrLines()) {
        EXPECT_FALSE(line.empty()) << "a blank line in\n" << run.err;
    }
    EXPECT_GT(CountFrames(frames), 0u);
    ExpectOnlyWholeFiles(frames, 1024, 1024);
    ExpectOnlyWholeFiles(folder.Path(), 1024, 1024);
}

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
    RunningHandset one(first);
    RunningHandset two(second);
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
    HandsetResult runOne = one.Finish();
    HandsetResult runTwo = two.Finish();
    EXPECT_EQ(runOne.exitCode, 0) << runOne.err;
    EXPECT_EQ(runTwo.exitCode, 0) << runTwo.err;
    EXPECT_TRUE(broken.empty()) << broken.size() << " files seen half-written, the first " << (broken.empty() ? "" : broken.front());
    EXPECT_EQ(CountFrames(shots), 180u);
    ExpectOnlyWholeFiles(shots, 320, 320);
}

}  // namespace
