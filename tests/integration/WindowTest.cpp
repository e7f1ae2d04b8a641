// The handset's window under an X server of the test's own (Xvfb): what the window shows,
// taken from the screen from outside the handset, is the headless snapshot of the same
// frame, scaled; and keys typed into the window (xdotool) reach the applet, are written
// down by --save-keys, and replay headless to the same frames.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "HandsetRun.h"
#include "ToolRun.h"

namespace {

using namespace handset_test;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(30);

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string PngName(uint64_t frame)
{
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return name;
}

// Xvfb on a display number it picks itself (-displayfd), for the tests of this file.
class XServer {
public:
    bool Start(std::string* why)
    {
        if (!ToolOnPath("Xvfb")) {
            *why = "Xvfb is not on PATH";
            return false;
        }
        int ends[2];
        if (pipe(ends) != 0) {
            *why = "no pipe for Xvfb";
            return false;
        }
        log = std::make_unique<TempFolder>();
        std::string logPath = log->File("xvfb.log");
        pid = fork();
        if (pid == 0) {
            close(ends[0]);
            int err = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int in = open("/dev/null", O_RDONLY);
            if (err < 0 || in < 0 || dup2(in, 0) < 0 || dup2(err, 1) < 0 || dup2(err, 2) < 0 || dup2(ends[1], 3) < 0) {
                _exit(127);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x1024x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            *why = "cannot fork for Xvfb";
            return false;
        }
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c;
        while (read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            *why = "Xvfb did not start: " + ReadWholeFile(logPath);
            Stop();
            return false;
        }
        display = ":" + number;
        return true;
    }

    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            pid = -1;
        }
    }

    ~XServer() { Stop(); }

    std::string display;

private:
    pid_t pid = -1;
    std::unique_ptr<TempFolder> log;
};

// A handset in a window, running while the test types and looks.
class WindowedHandset {
public:
    // Run in the folder given, where its screenshots go.
    WindowedHandset(const std::string& display, const std::string& folder, std::vector<std::string> extra)
    {
        std::string outPath = outputs.File("stdout");
        std::string errPath = outputs.File("stderr");
        std::vector<std::string> args = {DEMO3D_HANDSET, DEMO3D_MODULE, "--window", "--seed", "1", "--clock",
                                         "virtual", "--strict", "--stats"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid = fork();
        if (pid == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
                _exit(127);
            }
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            PrepareEnvironment({{"DISPLAY", display}});
            if (chdir(folder.c_str()) != 0) {
                _exit(127);
            }
            alarm(kHandsetTimeoutSeconds);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    ~WindowedHandset()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait();
        }
    }

    // The exit status once the handset has ended by itself, waiting at most kPatience.
    HandsetResult Finish()
    {
        auto until = steady_clock::now() + kPatience;
        int status = 0;
        while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
            if (steady_clock::now() > until) {
                kill(pid, SIGKILL);
                Wait();
                result.err = "the handset did not end: " + ReadWholeFile(outputs.File("stderr"));
                return result;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        if (pid > 0) {
            pid = -1;
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        result.out = ReadWholeFile(outputs.File("stdout"));
        result.err = ReadWholeFile(outputs.File("stderr"));
        return result;
    }

    std::string Err() const { return ReadWholeFile(outputs.File("stderr")); }

private:
    void Wait()
    {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }

    TempFolder outputs;
    pid_t pid = -1;
    HandsetResult result;
};

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new XServer;
        if (!server->Start(&whyNoServer)) {
            delete server;
            server = nullptr;
        }
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (!DEMO3D_HAVE_SDL2) {
            GTEST_SKIP() << "this handset was built without SDL2, so it has no window";
        }
        if (server == nullptr) {
            GTEST_SKIP() << "no X server can start here: " << whyNoServer;
        }
        for (const char* tool : {"xdotool", "import"}) {
            ASSERT_TRUE(ToolOnPath(tool)) << tool << " is needed (scripts/setup.sh installs it)";
        }
    }

    ToolResult X(const std::vector<std::string>& args) { return RunTool(args, {{"DISPLAY", server->display}}); }

    // The handset's window, once it is there.
    std::string FindWindow(WindowedHandset& handset)
    {
        auto until = steady_clock::now() + kPatience;
        while (steady_clock::now() < until) {
            ToolResult found = X({"xdotool", "search", "--name", "^demo3d"});
            if (found.exitCode == 0 && !found.out.empty()) {
                return found.out.substr(0, found.out.find('\n'));
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        ADD_FAILURE() << "no window appeared; the handset said: " << handset.Err();
        return "";
    }

    // Waits until the window's title does or does not say that the applet is suspended.
    bool AwaitSuspended(const std::string& window, bool suspended)
    {
        auto until = steady_clock::now() + kPatience;
        while (steady_clock::now() < until) {
            ToolResult title = X({"xdotool", "getwindowname", window});
            if (title.exitCode == 0 && Contains(title.out, "suspended") == suspended) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }

    Geometry GeometryOf(const std::string& window)
    {
        Geometry geometry;
        ToolResult shell = X({"xdotool", "getwindowgeometry", "--shell", window});
        EXPECT_EQ(shell.exitCode, 0) << shell.err;
        std::istringstream lines(shell.out);
        std::string line;
        while (std::getline(lines, line)) {
            size_t equals = line.find('=');
            if (equals == std::string::npos) {
                continue;
            }
            int value = std::atoi(line.c_str() + equals + 1);
            std::string key = line.substr(0, equals);
            if (key == "X") {
                geometry.x = value;
            } else if (key == "Y") {
                geometry.y = value;
            } else if (key == "WIDTH") {
                geometry.width = value;
            } else if (key == "HEIGHT") {
                geometry.height = value;
            }
        }
        return geometry;
    }

    static XServer* server;
    static std::string whyNoServer;
};

XServer* WindowTest::server = nullptr;
std::string WindowTest::whyNoServer;

uint64_t LatestShot(const std::string& folder)
{
    uint64_t latest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("frame-", 0) == 0) {
            latest = std::max<uint64_t>(latest, std::strtoull(name.c_str() + 6, nullptr, 10));
        }
    }
    return latest;
}

TEST_F(WindowTest, ShowsTheHeadlessSnapshotScaledOnTheScreen)
{
    constexpr uint64_t kFrame = 90;
    constexpr int kScale = 3;
    TempFolder folder;
    HandsetResult headless = RunDemo({"--frames", std::to_string(kFrame), "--every", std::to_string(kFrame), "--shots",
                                      folder.File("headless")});
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    RgbImage snapshot;
    ASSERT_TRUE(ReadPng(folder.File("headless/" + PngName(kFrame)), &snapshot));

    // Suspended after that frame, the window keeps showing it until Esc.
    WindowedHandset handset(server->display, folder.Path(), {"--scale", std::to_string(kScale), "--keys", std::to_string(kFrame) + ":suspend"});
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    Geometry geometry = GeometryOf(window);
    EXPECT_EQ(geometry.width, 240 * kScale);
    EXPECT_EQ(geometry.height, 320 * kScale);
    ToolResult shot = X({"import", "-window", "root", "png24:" + folder.File("screen.png")});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Finish();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Stat("frames"), kFrame);
    EXPECT_EQ(run.Stat("live_blocks"), 0u);
    EXPECT_EQ(run.Stat("live_objects"), 0u);

    RgbImage screen;
    ASSERT_TRUE(ReadPng(folder.File("screen.png"), &screen));
    ASSERT_GE(static_cast<int>(screen.width), geometry.x + geometry.width);
    ASSERT_GE(static_cast<int>(screen.height), geometry.y + geometry.height);
    size_t different = 0;
    for (uint32_t y = 0; y < snapshot.height * kScale; ++y) {
        for (uint32_t x = 0; x < snapshot.width * kScale; ++x) {
            different += screen.At(geometry.x + x, geometry.y + y) == snapshot.At(x / kScale, y / kScale) ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0u) << "pixels of the window that differ from the snapshot";
}

// An F12 shot that cannot be written (its folder, the handset's own, is gone) fails the run.
TEST_F(WindowTest, AScreenshotThatCannotBeWrittenMakesTheExitCodeOne)
{
    TempFolder base;
    std::string gone = base.File("gone");
    ASSERT_TRUE(std::filesystem::create_directory(gone));
    WindowedHandset handset(server->display, gone, {"--keys", "9:suspend"});
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    std::filesystem::remove(gone);
    ASSERT_EQ(X({"xdotool", "key", "F12"}).exitCode, 0);
    auto until = steady_clock::now() + kPatience;
    while (!Contains(handset.Err(), "cannot write the screenshot") && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_TRUE(Contains(handset.Err(), "cannot write the screenshot")) << handset.Err();
    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Finish();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.Stat("live_blocks"), 0u);
}

TEST_F(WindowTest, KeysTypedIntoTheWindowReachTheAppletAndReplayHeadless)
{
    TempFolder folder;
    std::string keyLog = folder.File("keys.txt");
    std::string shots = folder.File("window");
    WindowedHandset handset(server->display, folder.Path(),
                            {"--keys", "45:suspend", "--save-keys", keyLog, "--shots", shots, "--every", "9"});
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    // The default scale.
    Geometry geometry = GeometryOf(window);
    EXPECT_EQ(geometry.width, 480);
    EXPECT_EQ(geometry.height, 640);

    // F12: the frame on show, as the snapshot of that frame, in the handset's folder.
    ASSERT_EQ(X({"xdotool", "key", "F12"}).exitCode, 0);
    std::string screenshot = folder.File("screenshot-000045.png");
    auto shotUntil = steady_clock::now() + kPatience;
    while (!Contains(handset.Err(), "screenshot of frame 45 written to " + screenshot) &&
           steady_clock::now() < shotUntil) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_TRUE(Contains(handset.Err(), "screenshot of frame 45 written to " + screenshot)) << handset.Err();
    EXPECT_EQ(ReadWholeFile(screenshot), ReadWholeFile(shots + "/" + PngName(45)));

    // p resumes what the script suspended; losing the focus suspends, regaining it resumes.
    ASSERT_EQ(X({"xdotool", "key", "p"}).exitCode, 0);
    ASSERT_TRUE(AwaitSuspended(window, false)) << handset.Err();
    ToolResult root = X({"xdotool", "search", "--maxdepth", "0", "--name", ""});
    ASSERT_EQ(root.exitCode, 0) << root.err;
    ASSERT_EQ(X({"xdotool", "windowfocus", "--sync", window}).exitCode, 0);
    ASSERT_EQ(X({"xdotool", "windowfocus", root.out.substr(0, root.out.find('\n'))}).exitCode, 0);
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    ASSERT_EQ(X({"xdotool", "windowfocus", "--sync", window}).exitCode, 0);
    ASSERT_TRUE(AwaitSuspended(window, false)) << handset.Err();
    // The star of the keypad switches the scene; the frames must go on after it.
    uint64_t before = LatestShot(shots);
    ASSERT_EQ(X({"xdotool", "key", "KP_Multiply"}).exitCode, 0);
    auto until = steady_clock::now() + kPatience;
    while (LatestShot(shots) < before + 27 && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Finish();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    uint64_t last = run.Stat("frames");
    EXPECT_EQ(run.Stat("live_blocks"), 0u);

    // Each step at the frame it came at: the script's suspend, p, the focus going and
    // coming back, the star pressed and released.
    std::string text = ReadWholeFile(keyLog);
    std::smatch steps;
    ASSERT_TRUE(std::regex_match(text, steps,
                                 std::regex("45:suspend,\n45:resume,\n([0-9]+):suspend,\n([0-9]+):resume,\n"
                                            "([0-9]+):\\+star,\n([0-9]+):-star\n")))
        << text;
    for (size_t i = 2; i < steps.size(); ++i) {
        EXPECT_LE(std::stoull(steps[i - 1]), std::stoull(steps[i])) << text;
    }
    EXPECT_LT(std::stoull(steps[4]), last) << text;

    // Played back headless, the session gives the very frame the window showed last...
    HandsetResult replay = RunDemo({"--frames", std::to_string(last), "--keys", "@" + keyLog, "--every", "9", "--shots",
                                    folder.File("replay")});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    std::string windowFrame = ReadWholeFile(shots + "/" + PngName(last));
    ASSERT_FALSE(windowFrame.empty()) << "no snapshot of frame " << last;
    EXPECT_EQ(windowFrame, ReadWholeFile(folder.File("replay/" + PngName(last))));
    // ...which without the star shows another scene.
    HandsetResult unplayed = RunDemo({"--frames", std::to_string(last), "--every", std::to_string(last), "--shots",
                                      folder.File("unplayed")});
    ASSERT_EQ(unplayed.exitCode, 0) << unplayed.err;
    EXPECT_NE(windowFrame, ReadWholeFile(folder.File("unplayed/" + PngName(last))));
}

}  // namespace
