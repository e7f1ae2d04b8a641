// The handset's skins from its command line: which there are, what a broken one or a
// size that does not fit does, and pictures that show the handset around the very frame
// the bare screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HandsetRun.h"
#include "Skin.h"

namespace {

using namespace handset_test;

std::string SkinsBesideHandset() { return (std::filesystem::path(DEMO3D_HANDSET).parent_path() / "skins").string(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(SkinChoice, ListsTheSkinsBesideTheProgram)
{
    HandsetResult run = RunHandset({"--list-skins"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "candybar176      176x208\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "candybar240      240x320  (default in a window)\n")) << run.out;
}

// A copy of the default skin, then broken in one way.
struct BrokenCopy {
    const char* name;
    const char* removed;      // a file taken away, or null
    const char* description;  // what skin.json says instead, or null
    const char* file;
    const char* fault;
};

TEST(SkinChoice, ABrokenSkinExitsTwoWithOneLineNamingTheFileAndTheFault)
{
    const BrokenCopy cases[] = {
        {"no image", "skin.png", nullptr, "skin.png", "no such file"},
        {"no description", "skin.json", nullptr, "skin.json", "no such file"},
        {"invalid JSON", nullptr, "{\"name\": \"x\",", "skin.json", "not valid JSON: "},
        {"unknown key", nullptr,
         R"({"name": "x", "screen": {"x": 36, "y": 60, "width": 240, "height": 320}, "device": {"width": 240, )"
         R"("height": 320}, "keys": [{"key": "send", "rect": [1, 1, 5, 5]}]})",
         "skin.json", "unknown key \"send\""},
    };
    for (const BrokenCopy& c : cases) {
        TempFolder folder;
        std::string skin = folder.File("broken");
        std::filesystem::copy(SkinsBesideHandset() + "/candybar240", skin);
        if (c.removed != nullptr) {
            std::filesystem::remove(skin + "/" + c.removed);
        }
        if (c.description != nullptr) {
            std::ofstream(skin + "/skin.json") << c.description;
        }
        HandsetResult run = RunDemo({"--headless", "--skin", skin, "--frames", "1"});
        EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << c.name << ": " << run.err;
        EXPECT_EQ(run.err.rfind("handset: --skin " + skin + ": " + skin + "/" + c.file + ": ", 0), 0u)
            << c.name << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, c.fault)) << c.name << ": " << run.err;
    }
    HandsetResult unknown = RunDemo({"--headless", "--skin", "nosuch", "--frames", "1"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(Contains(unknown.err, "no skin named nosuch")) << unknown.err;
    HandsetResult empty = RunDemo({"--headless", "--skin", "", "--frames", "1"});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(Contains(empty.err, "--skin needs a name")) << empty.err;
}

TEST(SkinChoice, ASizeLargerThanTheSkinsScreenExitsTwo)
{
    for (const char* size : {"241x320", "240x321"}) {
        HandsetResult run = RunDemo({"--headless", "--skin", "candybar240", "--size", size, "--frames", "1"});
        EXPECT_EQ(run.exitCode, 2) << size;
        EXPECT_TRUE(Contains(run.err, std::string("--size ") + size +
                                          " does not fit the screen of the skin candybar240, 240x320 device pixels"))
            << run.err;
    }
}

// The skin's picture as the handset shows it: in the device bitmap's 16-bit colour.
Rgb AsShown(uint16_t pixel)
{
    auto widen = [](uint32_t value, int bits) {
        return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
    };
    return Rgb{widen((pixel >> 11) & 0x1F, 5), widen((pixel >> 5) & 0x3F, 6), widen(pixel & 0x1F, 5)};
}

TEST(SkinnedPictures, HoldTheBareFrameInTheScreenAndTheSkinAroundIt)
{
    constexpr uint64_t kFrame = 60;
    std::string error;
    Skin skin;
    ASSERT_TRUE(Skin::Load(SkinsBesideHandset() + "/candybar176", &skin, &error)) << error;
    TempFolder folder;
    // The skin sets the device bitmap's size.
    HandsetResult bare = RunDemo({"--size", "176x208", "--frames", std::to_string(kFrame), "--every",
                                  std::to_string(kFrame), "--shots", folder.File("bare")});
    ASSERT_EQ(bare.exitCode, 0) << bare.err;
    HandsetResult skinned = RunDemo({"--skin", "candybar176", "--frames", std::to_string(kFrame), "--every",
                                     std::to_string(kFrame), "--shots", folder.File("skinned"), "--record",
                                     folder.File("recorded") + "/"});
    ASSERT_EQ(skinned.exitCode, 0) << skinned.err;

    RgbImage screen;
    ASSERT_TRUE(ReadPng(folder.File("bare/frame-000060.png"), &screen));
    ASSERT_EQ(screen.width, 176u);
    for (const char* picture : {"skinned/frame-000060.png", "recorded/frame-000060.png"}) {
        RgbImage handset;
        ASSERT_TRUE(ReadPng(folder.File(picture), &handset)) << picture;
        ASSERT_EQ(handset.width, skin.width);
        ASSERT_EQ(handset.height, skin.height);
        size_t different = 0;
        for (uint32_t y = 0; y < skin.height; ++y) {
            for (uint32_t x = 0; x < skin.width; ++x) {
                int32_t sx = static_cast<int32_t>(x) - skin.screen.x;
                int32_t sy = static_cast<int32_t>(y) - skin.screen.y;
                bool inScreen = sx >= 0 && sy >= 0 && sx < skin.screen.width && sy < skin.screen.height;
                Rgb expected = inScreen ? screen.At(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy))
                                        : AsShown(skin.pixels[y * skin.width + x]);
                different += handset.At(x, y) == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(different, 0u) << picture << ": pixels unlike the bare frame in the skin";
    }
}

}  // namespace
