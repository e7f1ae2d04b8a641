// The handset's window under an X server of the test's own (Xvfb): what the window shows,
// taken from the screen from outside the handset, is the headless snapshot of the same
// frame, scaled; and keys typed into the window (xdotool) reach the applet, are written
// down by --save-keys, and replay headless to the same frames.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "HandsetRun.h"
#include "HeapPanel.h"
#include "Skin.h"
#include "SkinComposer.h"
#include "WindowLayout.h"
#include "XServer.h"
#if DEMO3D_HAVE_SDL2
#include <SDL.h>

#include "WindowText.h"
#endif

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

// A handset in a window, running while the test types and looks; run in the folder
// given, where its screenshots go.
ProcessStart WindowedHandset(const std::string& display, const std::string& folder, std::vector<std::string> extra)
{
    extra.insert(extra.begin(), "--window");
    return HandsetStart(DemoArgs(extra), {{"DISPLAY", display}}, folder);
}

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = XServer::Started(&whyNoServer).release(); }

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

    ProcessResult X(const std::vector<std::string>& args) { return RunTool(args, {{"DISPLAY", server->display}}); }

    // The handset's window, once it is there.
    std::string FindWindow(ChildProcess& handset)
    {
        auto until = steady_clock::now() + kPatience;
        while (steady_clock::now() < until) {
            ProcessResult found = X({"xdotool", "search", "--name", "^demo3d"});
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
            ProcessResult title = X({"xdotool", "getwindowname", window});
            if (title.exitCode == 0 && Contains(title.out, "paused") == suspended) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }

    Geometry GeometryOf(const std::string& window)
    {
        Geometry geometry;
        ProcessResult shell = X({"xdotool", "getwindowgeometry", "--shell", window});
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

// Where the pause overlay's band begins in a screen this high: its last eighth.
uint32_t PauseBandTop(uint32_t screenHeight) { return screenHeight - screenHeight / 8; }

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
    ChildProcess handset(WindowedHandset(server->display, folder.Path(), {"--skin", "none", "--scale", std::to_string(kScale), "--keys", std::to_string(kFrame) + ":suspend"}));
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    Geometry geometry = GeometryOf(window);
    EXPECT_EQ(geometry.width, 240 * kScale);
    EXPECT_EQ(geometry.height, 320 * kScale);
    ProcessResult shot = X({"import", "-window", "root", "png24:" + folder.File("screen.png")});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Wait(kPatience);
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
        if (y >= PauseBandTop(snapshot.height) * kScale) {
            break;  // the pause overlay's band
        }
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
    ChildProcess handset(WindowedHandset(server->display, gone, {"--keys", "9:suspend"}));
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
    HandsetResult run = handset.Wait(kPatience);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.Stat("live_blocks"), 0u);
}

TEST_F(WindowTest, KeysTypedIntoTheWindowReachTheAppletAndReplayHeadless)
{
    TempFolder folder;
    std::string keyLog = folder.File("keys.txt");
    std::string shots = folder.File("window");
    ChildProcess handset(WindowedHandset(server->display, folder.Path(),
                            {"--skin", "none", "--keys", "45:suspend", "--save-keys", keyLog, "--shots", shots, "--every", "9"}));
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    // The default scale: the largest at which the bare screen fits 1280x1600.
    Geometry geometry = GeometryOf(window);
    EXPECT_EQ(geometry.width, 240 * 5);
    EXPECT_EQ(geometry.height, 320 * 5);

    // F12: the frame on show, as the snapshot of that frame, in the handset's folder.
    ASSERT_EQ(X({"xdotool", "key", "F12"}).exitCode, 0);
    std::string screenshot = folder.File("screenshot-000045.png");
    auto shotUntil = steady_clock::now() + kPatience;
    while (!Contains(handset.Err(), "screenshot of frame 45 written to " + screenshot) &&
           steady_clock::now() < shotUntil) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_TRUE(Contains(handset.Err(), "screenshot of frame 45 written to " + screenshot)) << handset.Err();
    // The same pixels; a screenshot is compressed small, snapshots fast.
    RgbImage screenshotImage;
    RgbImage snapshotImage;
    ASSERT_TRUE(ReadPng(screenshot, &screenshotImage));
    ASSERT_TRUE(ReadPng(shots + "/" + PngName(45), &snapshotImage));
    EXPECT_EQ(screenshotImage.width, snapshotImage.width);
    EXPECT_EQ(screenshotImage.pixels, snapshotImage.pixels);

    // p resumes what the script suspended; losing the focus suspends, regaining it resumes.
    ASSERT_EQ(X({"xdotool", "key", "p"}).exitCode, 0);
    ASSERT_TRUE(AwaitSuspended(window, false)) << handset.Err();
    ProcessResult root = X({"xdotool", "search", "--maxdepth", "0", "--name", ""});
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
    HandsetResult run = handset.Wait(kPatience);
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

// The skins beside the handset, as it reads them.
Skin ReadSkin(const std::string& name)
{
    Skin skin;
    std::string error;
    std::string folder = (std::filesystem::path(DEMO3D_HANDSET).parent_path() / "skins" / name).string();
    EXPECT_TRUE(Skin::Load(folder, &skin, &error)) << error;
    return skin;
}

// The handset's picture as the window composes it at this scale with these keys held
// (the screen black).
RgbImage Composed(const Skin& skin, uint32_t scale, const std::vector<uint16_t>& held)
{
    ObjectCensus census;
    FailureInjection failures;
    Bitmap* frame = census.Make<Bitmap>(failures, skin.deviceWidth, skin.deviceHeight);
    SkinComposer composer(skin, skin.deviceWidth, skin.deviceHeight, scale);
    const Bitmap& picture = composer.Compose(*frame, held);
    RgbImage image{picture.Width(), picture.Height(), picture.Rgb8()};
    frame->Release();
    return image;
}

// The middle of a key's region, in the picture.
std::pair<int, int> Middle(const KeyRegion& key)
{
    SkinRect bounds = key.Bounds();
    return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

// Waits until the handset's stderr holds this text.
bool AwaitSaid(ChildProcess& handset, const std::string& text)
{
    auto until = steady_clock::now() + kPatience;
    while (!Contains(handset.Err(), text)) {
        if (steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

// The frame at which --log-keys said this, or 0.
uint64_t FrameOf(const std::string& log, const std::string& what)
{
    std::smatch found;
    if (!std::regex_search(log, found, std::regex("frame ([0-9]+): " + what))) {
        return 0;
    }
    return std::stoull(found[1]);
}

TEST_F(WindowTest, ShowsTheHeadlessFrameInTheSkinDrawnAtTheWindowsScale)
{
    constexpr uint64_t kFrame = 90;
    constexpr int kScale = 2;
    Skin skin = ReadSkin("candybar240");
    TempFolder folder;
    HandsetResult headless = RunDemo({"--skin", "candybar240", "--frames", std::to_string(kFrame), "--every",
                                      std::to_string(kFrame), "--shots", folder.File("headless")});
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    RgbImage picture;
    ASSERT_TRUE(ReadPng(folder.File("headless/" + PngName(kFrame)), &picture));
    ASSERT_EQ(picture.width, skin.width);

    ChildProcess handset(WindowedHandset(server->display, folder.Path(),
                            {"--skin", "candybar240", "--scale", std::to_string(kScale), "--keys",
                             std::to_string(kFrame) + ":suspend"}));
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    Geometry geometry = GeometryOf(window);
    EXPECT_EQ(geometry.width, static_cast<int>(skin.width) * kScale);
    EXPECT_EQ(geometry.height, static_cast<int>(skin.height) * kScale);
    // The status line: what changes first, then the program and the skin.
    ProcessResult title = X({"xdotool", "getwindowname", window});
    EXPECT_EQ(title.out, "flag \u00b7 paused \u2014 demo3d (candybar240)\n");
    ProcessResult shot = X({"import", "-window", "root", "png24:" + folder.File("screen.png")});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Wait(kPatience);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Stat("frames"), kFrame);

    RgbImage screen;
    ASSERT_TRUE(ReadPng(folder.File("screen.png"), &screen));
    ASSERT_GE(static_cast<int>(screen.width), geometry.x + geometry.width);
    ASSERT_GE(static_cast<int>(screen.height), geometry.y + geometry.height);
    // The device's screen: the headless picture's, each pixel a block. The skin around
    // it: its own rendering at twice the size, not the headless picture's pixels doubled.
    RgbImage twice = Composed(skin, kScale, {});
    size_t different = 0;
    size_t unlikeDoubled = 0;
    for (uint32_t y = 0; y < picture.height * kScale; ++y) {
        for (uint32_t x = 0; x < picture.width * kScale; ++x) {
            int32_t sx = static_cast<int32_t>(x / kScale) - skin.screen.x;
            int32_t sy = static_cast<int32_t>(y / kScale) - skin.screen.y;
            bool inScreen = sx >= 0 && sy >= 0 && sx < skin.screen.width && sy < skin.screen.height;
            if (inScreen && static_cast<uint32_t>(sy) >= PauseBandTop(static_cast<uint32_t>(skin.screen.height))) {
                continue;  // the pause overlay's band
            }
            Rgb shown = screen.At(geometry.x + x, geometry.y + y);
            different += shown == (inScreen ? picture.At(x / kScale, y / kScale) : twice.At(x, y)) ? 0 : 1;
            unlikeDoubled += shown == picture.At(x / kScale, y / kScale) ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0u) << "pixels of the window that differ from the headless frame in the skin at 2x";
    EXPECT_GT(unlikeDoubled, 1000u) << "the window shows the skin pixel-doubled";
}

TEST_F(WindowTest, AClickOnTheStarKeySwitchesTheSceneAtOnce)
{
    Skin skin = ReadSkin("candybar240");
    const KeyRegion* star = skin.KeyWithCode(PLATFORM_KEY_STAR);
    ASSERT_NE(star, nullptr);
    TempFolder folder;
    std::string keyLog = folder.File("keys.txt");
    std::string shots = folder.File("window");
    ChildProcess handset(WindowedHandset(server->display, folder.Path(),
                            {"--skin", "candybar240", "--scale", "1", "--fps", "30", "--log-keys", "--save-keys",
                             keyLog, "--shots", shots, "--every", "1"}));
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    auto until = steady_clock::now() + kPatience;
    while (LatestShot(shots) < 10 && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    auto [x, y] = Middle(*star);
    ASSERT_EQ(X({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"})
                  .exitCode,
              0);
    ASSERT_TRUE(AwaitSaid(handset, "release of key 0xE02B")) << handset.Err();
    uint64_t pressed = FrameOf(handset.Err(), "press of key 0xE02B");
    ASSERT_GT(pressed, 0u) << handset.Err();
    until = steady_clock::now() + kPatience;
    while (LatestShot(shots) < pressed + 2 && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Wait(kPatience);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The very next frame shows the next scene: the same as a headless run given the
    // key at that frame, and not what the run without it shows.
    uint64_t next = pressed + 1;
    std::string every = std::to_string(next);
    HandsetResult replay = RunDemo({"--skin", "candybar240", "--frames", every, "--keys", "@" + keyLog, "--every",
                                    every, "--shots", folder.File("replay")});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    HandsetResult unplayed = RunDemo({"--skin", "candybar240", "--frames", every, "--every", every, "--shots",
                                      folder.File("unplayed")});
    ASSERT_EQ(unplayed.exitCode, 0) << unplayed.err;
    std::string windowFrame = ReadWholeFile(shots + "/" + PngName(next));
    ASSERT_FALSE(windowFrame.empty()) << "no snapshot of frame " << next;
    EXPECT_EQ(windowFrame, ReadWholeFile(folder.File("replay/" + PngName(next))));
    EXPECT_NE(windowFrame, ReadWholeFile(folder.File("unplayed/" + PngName(next))));
}

// A key of the skin held down, with the mouse or on the keyboard: the handset with the
// default skin at 30 frames a second, saying which keys it delivers.
class WindowHeldKeyTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        skin = ReadSkin("candybar240");
        handset = std::make_unique<ChildProcess>(
            WindowedHandset(server->display, folder.Path(), {"--skin", "candybar240", "--scale", "1", "--fps", "30", "--log-keys"}));
        window = FindWindow(*handset);
        ASSERT_FALSE(window.empty());
        geometry = GeometryOf(window);
        unlit = Composed(skin, 1, {});
    }

    // Pixels of the key's box unlike the key drawn lit (or not), as the composer draws it:
    // lit in its own shape, the rest of the box as the skin has it.
    size_t Unlike(const KeyRegion& key, bool lit)
    {
        SkinRect bounds = key.Bounds();
        RgbImage screen;
        if (X({"import", "-window", "root", "png24:" + folder.File("screen.png")}).exitCode != 0 ||
            !ReadPng(folder.File("screen.png"), &screen)) {
            return 1;
        }
        RgbImage expected = lit ? Composed(skin, 1, {key.Code()}) : unlit;
        size_t different = 0;
        size_t litPixels = 0;
        for (uint32_t y = static_cast<uint32_t>(bounds.y); y < static_cast<uint32_t>(bounds.y + bounds.height); ++y) {
            for (uint32_t x = static_cast<uint32_t>(bounds.x); x < static_cast<uint32_t>(bounds.x + bounds.width); ++x) {
                Rgb shown = screen.At(static_cast<uint32_t>(geometry.x) + x, static_cast<uint32_t>(geometry.y) + y);
                different += shown == expected.At(x, y) ? 0 : 1;
                litPixels += expected.At(x, y) == unlit.At(x, y) ? 0 : 1;
            }
        }
        // A lit key that looks unlit would pass for one.
        return different + (lit && litPixels == 0 ? 1 : 0);
    }

    // Waits until the key is drawn lit (or not).
    void AwaitLit(const KeyRegion& key, bool lit)
    {
        auto until = steady_clock::now() + kPatience;
        size_t different = Unlike(key, lit);
        while (different != 0 && steady_clock::now() < until) {
            std::this_thread::sleep_for(milliseconds(50));
            different = Unlike(key, lit);
        }
        EXPECT_EQ(different, 0u) << "pixels of the key's box that are not as drawn " << (lit ? "lit" : "unlit");
    }

    // The focus taken from the window and given back, each seen by the applet: once it
    // has resumed, the handset has had the window's focus before anything the test sends
    // next. (A press that reaches a suspended applet is dropped, and SDL drops a click
    // that comes with the focus.)
    void FocusTheWindow()
    {
        ProcessResult root = X({"xdotool", "search", "--maxdepth", "0", "--name", ""});
        ASSERT_EQ(root.exitCode, 0) << root.err;
        ASSERT_EQ(X({"xdotool", "windowfocus", root.out.substr(0, root.out.find('\n'))}).exitCode, 0);
        ASSERT_TRUE(AwaitSuspended(window, true)) << "the applet was not suspended when the window lost the focus\n"
                                                  << handset->Err();
        ASSERT_EQ(X({"xdotool", "windowfocus", "--sync", window}).exitCode, 0);
        ASSERT_TRUE(AwaitSuspended(window, false)) << "the applet did not resume with the focus\n" << handset->Err();
        // SDL's window for a click that comes with the focus is 10 ms.
        std::this_thread::sleep_for(milliseconds(50));
    }

    // The pointer on the key, as the X server has it, and the focus on the window.
    void PointAt(const KeyRegion& key)
    {
        auto [x, y] = Middle(key);
        ASSERT_EQ(X({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y)})
                      .exitCode,
                  0);
        ASSERT_NO_FATAL_FAILURE(FocusTheWindow());
        ProcessResult where = X({"xdotool", "getmouselocation", "--shell"});
        ASSERT_EQ(where.exitCode, 0) << where.err;
        std::smatch found;
        ASSERT_TRUE(std::regex_search(where.out, found, std::regex("X=([0-9]+)\nY=([0-9]+)\n(?:SCREEN=[0-9]+\n)?WINDOW=([0-9]+)")))
            << where.out;
        const int32_t atX = std::stoi(found[1]) - geometry.x;
        const int32_t atY = std::stoi(found[2]) - geometry.y;
        EXPECT_EQ(found[3].str(), window) << "the pointer is not over the handset's window";
        ASSERT_EQ(skin.KeyAt(atX, atY), &key) << "the pointer is at " << atX << ", " << atY << " of the window";
    }

    // Esc ends the run; each of these keys was pressed once and released once.
    void ExpectOnePressAndReleaseOf(std::initializer_list<std::string> codes)
    {
        ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
        HandsetResult run = handset->Wait(kPatience);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto count = [&run](const std::string& text) {
            size_t times = 0;
            for (size_t at = run.err.find(text); at != std::string::npos; at = run.err.find(text, at + 1)) {
                ++times;
            }
            return times;
        };
        for (const std::string& code : codes) {
            EXPECT_EQ(count("press of key " + code), 1u) << run.err;
            EXPECT_EQ(count("release of key " + code), 1u) << run.err;
        }
    }

    Skin skin;
    RgbImage unlit;  // the picture with no key held
    TempFolder folder;
    std::unique_ptr<ChildProcess> handset;
    std::string window;
    Geometry geometry;
};

TEST_F(WindowHeldKeyTest, AKeyHeldWithTheMouseIsLitUntilTheButtonIsReleased)
{
    const KeyRegion* five = skin.KeyWithCode(PLATFORM_KEY_5);
    ASSERT_NE(five, nullptr);
    AwaitLit(*five, false);
    ASSERT_NO_FATAL_FAILURE(PointAt(*five));
    ASSERT_EQ(X({"xdotool", "mousedown", "1"}).exitCode, 0);
    ASSERT_TRUE(AwaitSaid(*handset, "press of key 0xE026")) << handset->Err();
    AwaitLit(*five, true);
    EXPECT_FALSE(Contains(handset->Err(), "release of key 0xE026")) << "released while the button is down";
    ASSERT_EQ(X({"xdotool", "mouseup", "1"}).exitCode, 0);
    ASSERT_TRUE(AwaitSaid(*handset, "release of key 0xE026")) << handset->Err();
    AwaitLit(*five, false);
    ExpectOnePressAndReleaseOf({"0xE026"});
}

// Letting go of the button off the key then sends nothing more.
TEST_F(WindowHeldKeyTest, AKeyHeldWithTheMouseIsReleasedWhenThePointerLeavesIt)
{
    const KeyRegion* eight = skin.KeyWithCode(PLATFORM_KEY_8);
    ASSERT_NE(eight, nullptr);
    ASSERT_NO_FATAL_FAILURE(PointAt(*eight));
    ASSERT_EQ(X({"xdotool", "mousedown", "1"}).exitCode, 0);
    ASSERT_TRUE(AwaitSaid(*handset, "press of key 0xE029")) << handset->Err();
    AwaitLit(*eight, true);
    ASSERT_EQ(X({"xdotool", "mousemove", "--window", window, "2", "2"}).exitCode, 0);
    ASSERT_TRUE(AwaitSaid(*handset, "release of key 0xE029")) << handset->Err();
    AwaitLit(*eight, false);
    ASSERT_EQ(X({"xdotool", "mouseup", "1"}).exitCode, 0);
    ExpectOnePressAndReleaseOf({"0xE029"});
}

// The keypad's 4, and the # and 0 of the main row.
TEST_F(WindowHeldKeyTest, AKeyHeldOnTheKeyboardIsLitOnTheKeypadUntilReleased)
{
    struct Typed {
        const char* keysym;
        uint16_t code;
        const char* hex;
    };
    ASSERT_NO_FATAL_FAILURE(FocusTheWindow());
    for (Typed typed : {Typed{"KP_4", PLATFORM_KEY_4, "0xE025"}, Typed{"numbersign", PLATFORM_KEY_POUND, "0xE02D"},
                        Typed{"0", PLATFORM_KEY_0, "0xE02C"}}) {
        SCOPED_TRACE(typed.keysym);
        const KeyRegion* key = skin.KeyWithCode(typed.code);
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(X({"xdotool", "keydown", typed.keysym}).exitCode, 0);
        ASSERT_TRUE(AwaitSaid(*handset, std::string("press of key ") + typed.hex)) << handset->Err();
        AwaitLit(*key, true);
        ASSERT_EQ(X({"xdotool", "keyup", typed.keysym}).exitCode, 0);
        ASSERT_TRUE(AwaitSaid(*handset, std::string("release of key ") + typed.hex)) << handset->Err();
        AwaitLit(*key, false);
    }
    ExpectOnePressAndReleaseOf({"0xE025", "0xE02D", "0xE02C"});
}

// Pixels of the picture's box in the grab that have about the highlight's colour (the
// overlays' emphasised text, antialiased), and keys of the keypad that the overlays'
// backdrop dims.
struct Overlaid {
    size_t emphasised = 0;
    size_t dimmedKeys = 0;  // of the keypad's key middles
};

Overlaid LookAt(const RgbImage& grab, const Geometry& geometry, const Skin& skin, SkinRect box)
{
    Overlaid seen;
    Rgb emphasis{SkinComposer::kHighlight[0], SkinComposer::kHighlight[1], SkinComposer::kHighlight[2]};
    for (int32_t y = box.y; y < box.y + box.height; ++y) {
        for (int32_t x = box.x; x < box.x + box.width; ++x) {
            Rgb shown = grab.At(static_cast<uint32_t>(geometry.x + x), static_cast<uint32_t>(geometry.y + y));
            seen.emphasised += shown.Near(emphasis, 48) ? 1 : 0;
        }
    }
    // Inside each key of the keypad, left of its label: light unless dimmed.
    for (const KeyRegion& key : skin.keys) {
        if (key.Radius() == 0) {
            continue;
        }
        SkinRect bounds = key.Bounds();
        Rgb inside = grab.At(static_cast<uint32_t>(geometry.x + bounds.x + key.Radius()),
                             static_cast<uint32_t>(geometry.y + bounds.y + bounds.height / 2));
        seen.dimmedKeys += inside.red + inside.green + inside.blue < 3 * 128 ? 1 : 0;
    }
    return seen;
}

TEST_F(WindowTest, PauseHelpAndTheHeapPanelAreShownOverAndBesideThePicture)
{
    Skin skin = ReadSkin("candybar240");
    TempFolder folder;
    ChildProcess handset(WindowedHandset(server->display, folder.Path(),
                            {"--skin", "candybar240", "--scale", "1", "--keys", "30:suspend"}));
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    Geometry geometry = GeometryOf(window);
    SkinRect whole{0, 0, static_cast<int32_t>(skin.width), static_cast<int32_t>(skin.height)};
    auto look = [&](SkinRect box) {
        RgbImage grab;
        EXPECT_EQ(X({"import", "-window", "root", "png24:" + folder.File("screen.png")}).exitCode, 0);
        EXPECT_TRUE(ReadPng(folder.File("screen.png"), &grab));
        return LookAt(grab, geometry, skin, box);
    };
    // Waits for what the window shows to hold, at most kPatience.
    auto await = [&](SkinRect box, const std::function<bool(const Overlaid&)>& holds) {
        auto until = steady_clock::now() + kPatience;
        Overlaid seen = look(box);
        while (!holds(seen) && steady_clock::now() < until) {
            std::this_thread::sleep_for(milliseconds(100));
            seen = look(box);
        }
        return seen;
    };
    // Paused: "Paused — p to resume" over the screen, the keypad as it is.
    Overlaid paused = await(skin.screen, [](const Overlaid& seen) { return seen.emphasised > 30; });
    EXPECT_GT(paused.emphasised, 30u) << "no pause overlay in the screen";
    EXPECT_EQ(paused.dimmedKeys, 0u);
    // h: the controls over the whole picture, dimming the keypad behind them.
    ASSERT_EQ(X({"xdotool", "key", "h"}).exitCode, 0);
    Overlaid help = await(whole, [&](const Overlaid& seen) { return seen.dimmedKeys == 12; });
    EXPECT_EQ(help.dimmedKeys, 12u) << "the keypad is not behind the help";
    EXPECT_GT(help.emphasised, 3 * paused.emphasised) << "the help names no keys";
    // F1 hides it again; F2 puts the heap panel beside the picture, the window wider by
    // its width, and takes it away again.
    ASSERT_EQ(X({"xdotool", "key", "F1"}).exitCode, 0);
    ASSERT_EQ(X({"xdotool", "key", "F2"}).exitCode, 0);
    auto until = steady_clock::now() + kPatience;
    while (GeometryOf(window).width != static_cast<int>(skin.width) + 200 && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_EQ(GeometryOf(window).width, static_cast<int>(skin.width) + 200);
    SkinRect panel{static_cast<int32_t>(skin.width), 0, 200, static_cast<int32_t>(skin.height)};
    Overlaid figures = await(panel, [](const Overlaid& seen) { return seen.emphasised > 100; });
    EXPECT_GT(figures.emphasised, 100u) << "no figures beside the picture";
    EXPECT_EQ(figures.dimmedKeys, 0u) << "the panel lies over the keypad";
    ASSERT_EQ(X({"xdotool", "key", "F2"}).exitCode, 0);
    until = steady_clock::now() + kPatience;
    while (GeometryOf(window).width != static_cast<int>(skin.width) && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_EQ(GeometryOf(window).width, static_cast<int>(skin.width));
    // p resumes: nothing over the picture.
    ASSERT_EQ(X({"xdotool", "key", "p"}).exitCode, 0);
    ASSERT_TRUE(AwaitSuspended(window, false)) << handset.Err();
    Overlaid running = await(skin.screen, [](const Overlaid& seen) { return seen.emphasised == 0 && seen.dimmedKeys == 0; });
    EXPECT_EQ(running.emphasised, 0u);
    EXPECT_EQ(running.dimmedKeys, 0u);
    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Wait(kPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Contains(run.err, "shows no help")) << run.err;
}

#if DEMO3D_HAVE_SDL2
// The heap panel as the window draws it beside a picture at scale 1, in the same font and
// by the same code, from these figures: 8-bit RGB, rows top-down.
RgbImage PanelDrawnFrom(const PanelFigures& figures, const std::string& scene, int width, int height)
{
    RgbImage image{static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}};
    std::string why;
    std::unique_ptr<WindowText> text = WindowText::Open(&why);
    EXPECT_NE(text, nullptr) << why;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (text == nullptr || surface == nullptr) {
        SDL_FreeSurface(surface);
        return image;
    }
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, SkinComposer::kBackground[0], SkinComposer::kBackground[1],
                            SkinComposer::kBackground[2]));
    text->DrawBox(surface, TextBox{0, 0, width, height}, WindowText::OfPanel(HeapPanel::Lines(figures, scene, false, 0)), 10,
                  false);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            uint8_t red, green, blue;
            SDL_GetRGB(row[x], surface->format, &red, &green, &blue);
            image.pixels.insert(image.pixels.end(), {red, green, blue});
        }
    }
    SDL_FreeSurface(surface);
    return image;
}

// The panel turned on while the applet is paused at the end of a playlist cycle shows the
// figures that --cycle-report printed for that frame, as a person reads them: the grab of
// its summary is, pixel for pixel, the panel drawn from the report's numbers.
TEST_F(WindowTest, TheHeapPanelShowsTheCycleReportsFigures)
{
    // Five stars switch through the playlist: its cycle ends at frame 99, where the
    // script suspends the applet.
    std::string keys;
    for (int star = 1; star <= 5; ++star) {
        keys += std::to_string(18 * star) + ":+star," + std::to_string(18 * star) + ":-star,";
    }
    keys += "99:suspend";
    TempFolder folder;
    // Without --stats, so that no GL count the report lacks is on the panel.
    ChildProcess handset(HandsetStart({"--window", DEMO3D_MODULE, "--seed", "11", "--clock", "virtual", "--strict",
                                       "--skin", "none", "--scale", "1", "--cycle-report", "--keys", keys},
                                      {{"DISPLAY", server->display}}, folder.Path()));
    std::string window = FindWindow(handset);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(AwaitSuspended(window, true)) << handset.Err();
    std::string report = handset.Out();
    ASSERT_EQ(report.rfind("cycle=1 ", 0), 0u) << report << handset.Err();
    std::map<std::string, std::string> reported = HandsetResult::Pairs(report.substr(0, report.find('\n')));
    std::string title = X({"xdotool", "getwindowname", window}).out;
    std::string scene = title.substr(0, title.find(" \u00b7 "));

    ASSERT_EQ(X({"xdotool", "key", "F2"}).exitCode, 0);
    constexpr int kPanelWidth = 200;
    auto until = steady_clock::now() + kPatience;
    while (GeometryOf(window).width != 240 + kPanelWidth && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    Geometry geometry = GeometryOf(window);
    ASSERT_EQ(geometry.width, 240 + kPanelWidth);

    PanelFigures figures;
    figures.frame = std::stoull(reported["frames"]);
    figures.blocks = std::stoull(reported["live_blocks"]);
    figures.heapInUse = std::stoull(reported["live_bytes"]);
    figures.heapPeak = std::stoull(reported["peak_bytes"]);
    figures.objects = std::stoull(reported["live_objects"]);
    figures.suspended = true;  // and so its timer cancelled
    EXPECT_EQ(figures.frame, 99u);
    EXPECT_EQ(scene, "flag") << title;
    RgbImage expected = PanelDrawnFrom(figures, scene, kPanelWidth, 320);
    ASSERT_EQ(expected.pixels.size(), size_t{kPanelWidth} * 320 * 3);
    // The summary's rows: down to the last one with ink in them. The heap by unit comes
    // under it, which the report does not give.
    Rgb backdrop = expected.At(kPanelWidth - 1, 319);
    uint32_t summaryRows = 0;
    for (uint32_t y = 0; y < expected.height; ++y) {
        for (uint32_t x = 0; x < expected.width; ++x) {
            summaryRows = expected.At(x, y) == backdrop ? summaryRows : y + 1;
        }
    }
    ASSERT_GT(summaryRows, 80u) << "the panel drawn from the report has too few lines";

    // The panel may take a redraw to come.
    size_t different = 0;
    until = steady_clock::now() + kPatience;
    do {
        RgbImage grab;
        ASSERT_EQ(X({"import", "-window", "root", "png24:" + folder.File("screen.png")}).exitCode, 0);
        ASSERT_TRUE(ReadPng(folder.File("screen.png"), &grab));
        different = 0;
        for (uint32_t y = 0; y < summaryRows; ++y) {
            for (uint32_t x = 0; x < expected.width; ++x) {
                different += grab.At(geometry.x + 240 + x, geometry.y + y) == expected.At(x, y) ? 0 : 1;
            }
        }
        if (different != 0) {
            std::this_thread::sleep_for(milliseconds(100));
        }
    } while (different != 0 && steady_clock::now() < until);
    EXPECT_EQ(different, 0u) << "pixels of the panel's summary that differ from the panel drawn from: " << report;

    ASSERT_EQ(X({"xdotool", "key", "Escape"}).exitCode, 0);
    ProcessResult run = handset.Wait(kPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}
#endif

// The X server going away under a window session: the run ends through the handset's own
// path, with what it recorded and the key log whole and no temporary file left, where
// Xlib's own handler would exit at once.
struct DisplayLossCase {
    const char* name;
    const char* record;  // --record's value, in the run's folder
    const char* tool;    // what the recording needs on PATH, or null
};

void PrintTo(const DisplayLossCase& c, std::ostream* out) { *out << c.name; }

class DisplayLoss : public ::testing::TestWithParam<DisplayLossCase> {};

TEST_P(DisplayLoss, EndsTheRunThroughTheHandsetsOwnPath)
{
    const DisplayLossCase& c = GetParam();
    if (!DEMO3D_HAVE_SDL2) {
        GTEST_SKIP() << "this handset was built without SDL2, so it has no window";
    }
    if (c.tool != nullptr && (!ToolOnPath(c.tool) || !ToolOnPath("ffprobe"))) {
        GTEST_SKIP() << c.tool << " and ffprobe are not both on PATH";
    }
    XServer server;
    std::string why;
    if (!server.Start(&why)) {
        GTEST_SKIP() << "no X server can start here: " << why;
    }
    TempFolder folder;
    ChildProcess handset(WindowedHandset(server.display, folder.Path(),
                            {"--size", "96x128", "--record", c.record, "--save-keys", "keys.txt", "--keys", "10:star",
                             "--shots", "shots", "--every", "9"}));
    // Until the session has drawn a few batches.
    auto until = steady_clock::now() + kPatience;
    auto frames = [&folder] {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder.File("shots"), error)) {
            count += entry.path().filename().string().rfind("frame-", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    while (frames() < 4 && steady_clock::now() < until) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_GE(frames(), 4u) << handset.Err();
    server.Stop();
    HandsetResult run = handset.Wait(kPatience);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::smatch said;
    const std::string err = run.err;
    ASSERT_TRUE(std::regex_search(err, said, std::regex("the display went away \\(the connection to the X server was "
                                                        "lost\\); the run ends after frame ([0-9]+)")))
        << err;
    const uint64_t presented = std::stoull(said[1]);
    EXPECT_EQ(ReadWholeFile(folder.File("keys.txt")), "18:star\n");
    // Whole files only, under their final names.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path(), error)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
    }
    if (c.tool == nullptr) {
        size_t recorded = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.File(c.record), error)) {
            recorded += entry.path().extension() == ".png" ? 1 : 0;
        }
        EXPECT_EQ(recorded, presented);
    } else {
        ProcessResult probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", folder.File(c.record)});
        EXPECT_EQ(probe.exitCode, 0) << probe.err;
        EXPECT_EQ(std::strtoull(probe.out.c_str(), nullptr, 10), presented) << probe.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, DisplayLoss,
                         ::testing::Values(DisplayLossCase{"Frames", "frames/", nullptr},
                                           DisplayLossCase{"Video", "video.mp4", "ffmpeg"}),
                         [](const ::testing::TestParamInfo<DisplayLossCase>& info) {
                             return std::string(info.param.name);
                         });

// A window manager (openbox) on a screen of the test's own: the window framed, resized
// and put in full screen as a person's desktop would.
class ManagedScreen {
public:
    bool Start(const std::string& size, std::string* why)
    {
        if (!ToolOnPath("openbox")) {
            *why = "openbox is not on PATH (scripts/setup.sh installs it)";
            return false;
        }
        if (!server.Start(why, size + "x24")) {
            return false;
        }
        ProcessStart start;
        start.args = {"openbox", "--sm-disable"};
        start.environment = {{"DISPLAY", server.display}};
        manager = std::make_unique<ChildProcess>(start);
        // The manager is there once it has said so on the root window.
        auto until = steady_clock::now() + kPatience;
        while (steady_clock::now() < until) {
            if (Contains(X({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out, "window id")) {
                return true;
            }
            if (!manager->Running()) {
                break;
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        *why = "openbox did not take the screen: " + manager->Err();
        return false;
    }

    ~ManagedScreen()
    {
        if (manager != nullptr) {
            manager->Signal(SIGTERM);
            manager->Wait(kPatience);
        }
    }

    ProcessResult X(const std::vector<std::string>& args) { return RunTool(args, {{"DISPLAY", server.display}}); }

    XServer server;
    std::unique_ptr<ChildProcess> manager;
};

// The window manager's frame around a window: left, right, top, bottom.
std::vector<int> FrameExtents(ManagedScreen& screen, const std::string& window)
{
    std::smatch found;
    std::string text = screen.X({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).out;
    if (!std::regex_search(text, found, std::regex("= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)"))) {
        return {};
    }
    return {std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3]), std::stoi(found[4])};
}

class ManagedWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        for (const char* tool : {"openbox", "xprop", "xwininfo"}) {
            if (!ToolOnPath(tool)) {
                GTEST_SKIP() << tool << " is not on PATH (scripts/setup.sh installs it)";
            }
        }
    }

    std::string FindManagedWindow(ManagedScreen& screen, ChildProcess& handset)
    {
        auto until = steady_clock::now() + kPatience;
        while (steady_clock::now() < until) {
            ProcessResult found = screen.X({"xdotool", "search", "--name", "demo3d"});
            if (found.exitCode == 0 && !found.out.empty()) {
                return found.out.substr(0, found.out.find('\n'));
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        ADD_FAILURE() << "no window appeared; the handset said: " << handset.Err();
        return "";
    }

    // From xwininfo: xdotool's position of a framed window is off by the frame.
    Geometry ManagedGeometry(ManagedScreen& screen, const std::string& window)
    {
        Geometry geometry;
        std::string text = screen.X({"xwininfo", "-id", window}).out;
        std::smatch found;
        for (auto [label, field] : {std::pair{"Absolute upper-left X", &geometry.x},
                                    std::pair{"Absolute upper-left Y", &geometry.y}, std::pair{"Width", &geometry.width},
                                    std::pair{"Height", &geometry.height}}) {
            if (std::regex_search(text, found, std::regex(std::string(label) + ": +(-?[0-9]+)"))) {
                *field = std::stoi(found[1]);
            }
        }
        return geometry;
    }

    // Waits until the window has this size (the manager takes its time).
    bool AwaitSize(ManagedScreen& screen, const std::string& window, int width, int height)
    {
        auto until = steady_clock::now() + kPatience;
        while (steady_clock::now() < until) {
            Geometry geometry = ManagedGeometry(screen, window);
            if (geometry.width == width && geometry.height == height) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }

    std::string Title(ManagedScreen& screen, const std::string& window)
    {
        return screen.X({"xdotool", "getwindowname", window}).out;
    }

    // Pixels of the skin's keypad, as the layout puts it in the window, unlike the picture
    // composed at the layout's scale; waited for, since the window draws its new size on
    // its next turn.
    size_t KeypadUnlike(ManagedScreen& screen, const std::string& window, const Skin& skin, const WindowLayout& layout,
                        const std::string& grab)
    {
        RgbImage expected = Composed(skin, layout.Scale(), {});
        uint32_t scale = layout.Scale();
        size_t different = 1;
        auto until = steady_clock::now() + kPatience;
        while (different != 0 && steady_clock::now() < until) {
            RgbImage shot;
            Geometry geometry = ManagedGeometry(screen, window);
            if (screen.X({"import", "-window", "root", "png24:" + grab}).exitCode != 0 || !ReadPng(grab, &shot)) {
                continue;
            }
            different = 0;
            uint32_t top = static_cast<uint32_t>(skin.screen.y + skin.screen.height + 4) * scale;
            for (uint32_t y = top; y < expected.height; y += 2) {
                for (uint32_t x = 0; x < expected.width; x += 2) {
                    int64_t sx = int64_t{geometry.x} + layout.Left() + x;
                    int64_t sy = int64_t{geometry.y} + layout.Top() + y;
                    bool inside = sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height;
                    different += inside && shot.At(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)) ==
                                               expected.At(x, y)
                                     ? 0
                                     : 1;
                }
            }
            if (different != 0) {
                std::this_thread::sleep_for(milliseconds(100));
            }
        }
        return different;
    }
};

TEST_F(ManagedWindowTest, TheDefaultScaleIsTheLargestAtWhichTheFramedWindowFitsTheScreen)
{
    struct FitCase {
        const char* screen;
        int width;
        int height;
        const char* skin;
        int pictureWidth;
        int pictureHeight;
    };
    Skin candybar = ReadSkin("candybar240");
    for (FitCase c : {FitCase{"1280x720", 1280, 720, "candybar240", 0, 0}, FitCase{"1920x1080", 1920, 1080, "candybar240", 0, 0},
                      FitCase{"1280x720", 1280, 720, "none", 240, 320}, FitCase{"1920x1080", 1920, 1080, "none", 240, 320}}) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.skin);
        if (c.pictureWidth == 0) {
            c.pictureWidth = static_cast<int>(candybar.width);
            c.pictureHeight = static_cast<int>(candybar.height);
        }
        ManagedScreen screen;
        std::string why;
        ASSERT_TRUE(screen.Start(c.screen, &why)) << why;
        TempFolder folder;
        // A --scale too large for the smaller screens, once.
        std::vector<std::string> extra = {"--skin", c.skin, "--keys", "20:suspend"};
        bool tooLarge = std::string(c.skin) == "none" && c.height == 720;
        if (tooLarge) {
            extra.insert(extra.end(), {"--scale", "9"});
        }
        ChildProcess handset(WindowedHandset(screen.server.display, folder.Path(), extra));
        std::string window = FindManagedWindow(screen, handset);
        ASSERT_FALSE(window.empty());
        auto until = steady_clock::now() + kPatience;
        while (!Contains(Title(screen, window), "paused") && steady_clock::now() < until) {
            std::this_thread::sleep_for(milliseconds(50));
        }
        std::vector<int> frame = FrameExtents(screen, window);
        ASSERT_EQ(frame.size(), 4u) << "the window manager put no frame around the window";
        EXPECT_GT(frame[2], 0) << "no title bar";
        Geometry geometry = ManagedGeometry(screen, window);
        AreaSize room{c.width - frame[0] - frame[1], c.height - frame[2] - frame[3]};
        uint32_t scale = WindowLayout::LargestFit({c.pictureWidth, c.pictureHeight}, room, 16);
        EXPECT_EQ(geometry.width, c.pictureWidth * static_cast<int>(scale));
        EXPECT_EQ(geometry.height, c.pictureHeight * static_cast<int>(scale));
        // The frame and all inside the screen.
        EXPECT_GE(geometry.x - frame[0], 0);
        EXPECT_GE(geometry.y - frame[2], 0);
        EXPECT_LE(geometry.x + geometry.width + frame[1], c.width);
        EXPECT_LE(geometry.y + geometry.height + frame[3], c.height);
        ASSERT_EQ(screen.X({"xdotool", "windowactivate", "--sync", window, "key", "Escape"}).exitCode, 0);
        HandsetResult run = handset.Wait(kPatience);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string clamped = "--scale 9 does not fit the display";
        EXPECT_EQ(Contains(run.err, clamped), tooLarge) << run.err;
        if (tooLarge) {
            EXPECT_TRUE(Contains(run.err, "the window opens at scale " + std::to_string(scale) + "\n")) << run.err;
        }
    }
}

TEST_F(ManagedWindowTest, ResizedOrFullScreenThePictureTakesAWholeScaleCentredAndClicksHitTheKeys)
{
    Skin skin = ReadSkin("candybar176");
    const KeyRegion* star = skin.KeyWithCode(PLATFORM_KEY_STAR);
    ASSERT_NE(star, nullptr);
    ManagedScreen screen;
    std::string why;
    ASSERT_TRUE(screen.Start("1920x1080", &why)) << why;
    TempFolder folder;
    ChildProcess handset(WindowedHandset(screen.server.display, folder.Path(), {"--skin", "candybar176", "--fps", "30", "--log-keys"}));
    std::string window = FindManagedWindow(screen, handset);
    ASSERT_FALSE(window.empty());
    AreaSize picture{static_cast<int32_t>(skin.width), static_cast<int32_t>(skin.height)};
    ASSERT_EQ(screen.X({"xdotool", "windowactivate", "--sync", window}).exitCode, 0);
    size_t starsPressed = 0;
    // A click on the star where the layout puts it: pressed, and the title names another scene.
    auto clickStar = [&](const WindowLayout& layout) {
        std::string before = Title(screen, window);
        before = before.substr(0, before.find(' '));
        auto [x, y] = Middle(*star);
        int32_t windowX = layout.Left() + x * static_cast<int32_t>(layout.Scale());
        int32_t windowY = layout.Top() + y * static_cast<int32_t>(layout.Scale());
        ASSERT_EQ(screen.X({"xdotool", "mousemove", "--window", window, std::to_string(windowX), std::to_string(windowY),
                            "click", "1"})
                      .exitCode,
                  0);
        ++starsPressed;
        auto until = steady_clock::now() + kPatience;
        size_t presses = 0;
        while (steady_clock::now() < until) {
            std::string err = handset.Err();
            presses = 0;
            for (size_t at = err.find("press of key 0xE02B"); at != std::string::npos;
                 at = err.find("press of key 0xE02B", at + 1)) {
                ++presses;
            }
            std::string now = Title(screen, window);
            if (presses == starsPressed && now.substr(0, now.find(' ')) != before) {
                break;
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        EXPECT_EQ(presses, starsPressed) << handset.Err();
        std::string now = Title(screen, window);
        EXPECT_NE(now.substr(0, now.find(' ')), before) << "the scene did not change: " << now;
    };

    struct Size {
        int width;
        int height;
    };
    for (Size size : {Size{700, 1000}, Size{500, 900}, Size{400, 600}, Size{900, 460}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ASSERT_EQ(screen.X({"xdotool", "windowsize", window, std::to_string(size.width), std::to_string(size.height)})
                      .exitCode,
                  0);
        ASSERT_TRUE(AwaitSize(screen, window, size.width, size.height));
        WindowLayout layout(picture, {size.width, size.height}, 16);
        EXPECT_EQ(KeypadUnlike(screen, window, skin, layout, folder.File("screen.png")), 0u)
            << "the keypad is not where a scale of " << layout.Scale() << " puts it";
        clickStar(layout);
    }

    // Full screen and back, by F11 and by Alt+Enter.
    Geometry windowed = ManagedGeometry(screen, window);
    for (const char* toggle : {"F11", "alt+Return"}) {
        SCOPED_TRACE(toggle);
        ASSERT_EQ(screen.X({"xdotool", "windowactivate", "--sync", window, "key", toggle}).exitCode, 0);
        ASSERT_TRUE(AwaitSize(screen, window, 1920, 1080)) << "not full screen";
        WindowLayout layout(picture, {1920, 1080}, 16);
        EXPECT_EQ(layout.Scale(), 2u);
        EXPECT_EQ(KeypadUnlike(screen, window, skin, layout, folder.File("screen.png")), 0u);
        clickStar(layout);
        ASSERT_EQ(screen.X({"xdotool", "windowactivate", "--sync", window, "key", toggle}).exitCode, 0);
        ASSERT_TRUE(AwaitSize(screen, window, windowed.width, windowed.height)) << "still full screen";
    }
    ASSERT_EQ(screen.X({"xdotool", "windowactivate", "--sync", window, "key", "Escape"}).exitCode, 0);
    HandsetResult run = handset.Wait(kPatience);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
