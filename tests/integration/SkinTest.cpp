// The handset's skins from its command line: which there are, what a broken one or a
// size that does not fit does, and pictures that show the handset around the very frame
// the bare screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "HandsetRun.h"
#include "Skin.h"
#include "SkinComposer.h"

namespace {

using namespace handset_test;

// The folder is found from the handset executable's own path, so the tests read the same skins the
// program finds beside itself, whatever the working directory is.
std::string SkinsBesideHandset() { return (std::filesystem::path(DEMO3D_HANDSET).parent_path() / "skins").string(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts newline characters, not pieces of text: output whose last line lacks its newline counts
// one less. Expecting 1 therefore also requires that the message ends its line.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(SkinChoice, ListsTheSkinsBesideTheProgram)
{
    HandsetResult run = RunHandset({"--list-skins"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The padding and the newline are part of the match. With the newline straight after 176x208,
    // this line would fail if candybar176 were the one marked as the default.
    EXPECT_TRUE(Contains(run.out, "candybar176      176x208\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "candybar240      240x320  (default in a window)\n")) << run.out;
}

// A copy of the default skin, then broken in one way.
struct BrokenCopy {
    const char* name;
    // Both this and the description are applied to a fresh copy, and a null pointer skips that
    // step, so each case breaks the skin in just one way.
    const char* removed;      // a file taken away, or null
    const char* description;  // what skin.json says instead, or null
    const char* file;
    // Looked for anywhere in the error output, so a fault ending in a colon leaves the detail
    // after it open.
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
        // A new folder for each case: the copy needs a destination that does not exist yet, and
        // the damage of one case must not reach the next.
        TempFolder folder;
        std::string skin = folder.File("broken");
        std::filesystem::copy(SkinsBesideHandset() + "/candybar240", skin);
        if (c.removed != nullptr) {
            std::filesystem::remove(skin + "/" + c.removed);
        }
        if (c.description != nullptr) {
            // Opening the stream truncates the copied skin.json, and the temporary closes at the
            // end of the statement, so the new text is on disk before the handset starts.
            std::ofstream(skin + "/skin.json") << c.description;
        }
        HandsetResult run = RunDemo({"--headless", "--skin", skin, "--frames", "1"});
        EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << c.name << ": " << run.err;
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // skin's path is expected twice: once as the argument given, once as part of the broken
        // file's path.
        EXPECT_EQ(run.err.rfind("handset: --skin " + skin + ": " + skin + "/" + c.file + ": ", 0), 0u)
            << c.name << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, c.fault)) << c.name << ": " << run.err;
    }
    // A well-formed name that matches no skin, as opposed to the malformed one below.
    HandsetResult unknown = RunDemo({"--headless", "--skin", "nosuch", "--frames", "1"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(Contains(unknown.err, "no skin named nosuch")) << unknown.err;
    // Neither a name nor a path: quoted, its escape sequence never reaching the terminal.
    HandsetResult odd = RunDemo({"--headless", "--skin", "\x1b[31mred", "--frames", "1"});
    EXPECT_EQ(odd.exitCode, 2);
    // Compared in full, not by a part: the single escape byte must come out as the four visible
    // characters \x1B, with nothing printed before or after the message.
    EXPECT_EQ(odd.err, "handset: --skin: \"\\x1B[31mred\" is neither a skin's name (letters, digits, - and _) nor a "
                       "path with a /\n");
    HandsetResult empty = RunDemo({"--headless", "--skin", "", "--frames", "1"});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(Contains(empty.err, "--skin needs a name")) << empty.err;
}

TEST(SkinChoice, ASizeLargerThanTheSkinsScreenExitsTwo)
{
    // Each size is one pixel too large in one direction only, so the width and the height limits
    // are tested separately.
    for (const char* size : {"241x320", "240x321"}) {
        HandsetResult run = RunDemo({"--headless", "--skin", "candybar240", "--size", size, "--frames", "1"});
        EXPECT_EQ(run.exitCode, 2) << size;
        EXPECT_TRUE(Contains(run.err, std::string("--size ") + size +
                                          " does not fit the screen of the skin candybar240, 240x320 device pixels"))
            << run.err;
    }
}

// The skin's opaque pixel as the handset shows it: as it stands, at 8 bits a channel.
bool Opaque(const SkinPicture& picture, uint32_t x, uint32_t y, Rgb* colour)
{
    // Four bytes a pixel, rows from the top without padding. The colour is written even when the
    // pixel is not opaque, so callers must look at the result before using it.
    const uint8_t* p = picture.rgba.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
    *colour = Rgb{p[0], p[1], p[2]};
    return p[3] == 255;
}

TEST(SkinnedPictures, HoldTheBareFrameInTheScreenAndTheSkinAroundIt)
{
    // The run length and the picture interval are the same number, so the picture read below is
    // that of the last frame, frame-000060.png.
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
    // The pictures from --shots and from --record must both pass the same comparison.
    for (const char* picture : {"skinned/frame-000060.png", "recorded/frame-000060.png"}) {
        RgbImage handset;
        ASSERT_TRUE(ReadPng(folder.File(picture), &handset)) << picture;
        ASSERT_EQ(handset.width, skin.width);
        ASSERT_EQ(handset.height, skin.height);
        size_t different = 0;
        size_t opaque = 0;
        Rgb background{SkinComposer::kBackground[0], SkinComposer::kBackground[1], SkinComposer::kBackground[2]};
        for (uint32_t y = 0; y < skin.height; ++y) {
            for (uint32_t x = 0; x < skin.width; ++x) {
                // Signed, so that pixels left of or above the screen turn negative instead of
                // wrapping: with the screen at x 36, pixel 10 gives -26 and fails the test for
                // being inside.
                int32_t sx = static_cast<int32_t>(x) - skin.screen.x;
                int32_t sy = static_cast<int32_t>(y) - skin.screen.y;
                bool inScreen = sx >= 0 && sy >= 0 && sx < skin.screen.width && sy < skin.screen.height;
                Rgb expected{0, 0, 0};
                // The first picture is indexed with the skin's own width, which relies on it being
                // the one drawn at scale 1.
                const uint8_t* rgba = skin.pictures[0].rgba.data() + (static_cast<size_t>(y) * skin.width + x) * 4;
                if (inScreen) {
                    expected = screen.At(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
                } else if (rgba[3] == 0) {
                    expected = background;
                } else if (!Opaque(skin.pictures[0], x, y, &expected)) {
                    continue;  // the body's antialiased rim, over the background
                }
                opaque += inScreen ? 0 : 1;
                // Exact equality, without the RGB565 tolerance: both runs render the same frame,
                // and the skin must leave its pixels untouched.
                different += handset.At(x, y) == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(different, 0u) << picture << ": pixels unlike the bare frame in the skin";
        EXPECT_GT(opaque, skin.width * skin.height / 3) << picture;
        // The skin's gradients at 8 bits: the pad and the body under the screen hold as
        // many colours in the picture as in skin.png.
        std::set<Rgb> drawn;
        std::set<Rgb> shown;
        // Starts two rows below the screen's last row: a screen at y 60 with height 320 gives 382,
        // and the loop reads at most 100 rows from there.
        uint32_t top = static_cast<uint32_t>(skin.screen.y + skin.screen.height + 2);
        for (uint32_t y = top; y < top + 100 && y < skin.height; ++y) {
            // Leaves out 20 columns on either side. The sum on the left avoids the unsigned wrap
            // that width - 20 would have on a narrow skin.
            for (uint32_t x = 20; x + 20 < skin.width; ++x) {
                Rgb colour{0, 0, 0};
                if (Opaque(skin.pictures[0], x, y, &colour)) {
                    drawn.insert(colour);
                    // Both sets are filled from the same positions. Rounding to fewer bits a
                    // channel would merge neighbouring shades and leave this set smaller than the
                    // other.
                    shown.insert(handset.At(x, y));
                }
            }
        }
        // Without enough distinct colours in the skin itself, the equality below would prove
        // little about gradients.
        EXPECT_GT(drawn.size(), 200u) << "the region holds no gradient to speak of";
        EXPECT_EQ(shown.size(), drawn.size()) << picture;
    }
}

// Every rendering of every stored skin is transparent outside the body (its corners) and
// opaque in it.
TEST(SkinnedPictures, StoredSkinsAreTransparentOutsideTheBody)
{
    for (const char* name : {"candybar240", "candybar176"}) {
        Skin skin;
        std::string error;
        ASSERT_TRUE(Skin::Load(SkinsBesideHandset() + "/" + name, &skin, &error)) << error;
        EXPECT_EQ(skin.pictures.size(), 3u) << name << ": skin.png, skin@2x.png and skin@3x.png";
        for (const SkinPicture& picture : skin.pictures) {
            // Names the skin and the scale in every failure inside the loop, since the checks
            // below print coordinates at most.
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(picture.scale));
            auto alpha = [&](uint32_t x, uint32_t y) { return picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3]; };
            // The four corner pixels; the last column and row are one less than the size.
            for (auto [x, y] : {std::pair{0u, 0u}, std::pair{picture.width - 1, 0u}, std::pair{0u, picture.height - 1},
                                std::pair{picture.width - 1, picture.height - 1}}) {
                EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
            }
            EXPECT_EQ(alpha(picture.width / 2, picture.height / 2), 255);
            // Scaling the row keeps the same spot near the body's top edge in every rendering: row
            // 4 at scale 1, row 12 at scale 3.
            EXPECT_EQ(alpha(picture.width / 2, 4 * picture.scale), 255);
        }
    }
}

}  // namespace
