// What the handset makes of a headless run besides snapshots: the contact sheet, video
// and PNG-sequence recordings, the key log and its replay, --info, the progress line,
// and how the options for them report bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "CaseName.h"
#include "FileSizeLimit.h"
#include "HandsetRun.h"

namespace {

using namespace handset_test;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number is padded with zeros to six digits, so frame 9 is frame-000009.png; a longer number
// is written out in full. The buffer has room for the twenty digits of the largest uint64_t: 6 +
// 20 + 4 characters and the terminator make 31 of its 40 bytes.
std::string PngName(uint64_t frame)
{
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return name;
}

// The contact sheet's layout, as the handset documents it.
constexpr uint32_t kColumns = 3;
// Three columns by two rows hold the six tiles of kTileNames, so a new tile name needs the grid,
// the names and the loops to six changed together.
constexpr uint32_t kRows = 2;
constexpr uint32_t kGap = 4;
constexpr uint32_t kLabelHeight = 14;  // the band under each tile that names it
// Indexed by place on the sheet, left to right and then down. The flight stands last here although
// its frame comes between the flag's and the cubes', so this order is not the order of frame
// numbers.
const char* const kTileNames[] = {"flag", "cubes", "model", "spheres", "springs", "flight"};

// A tile's frame, or (label) the band under it.
RgbImage Tile(const RgbImage& sheet, int tile, uint32_t width, uint32_t height, bool label = false)
{
    // The result is a tight copy with no gap or neighbour in it, so two tiles of equal size can be
    // compared by their pixels alone.
    RgbImage out;
    out.width = width;
    out.height = label ? kLabelHeight : height;
    // For tile 4 at 48x64 the column is 1 and the row is 1: left = 1 * (48 + 4) = 52 and top = 1 *
    // (64 + 14 + 4) = 82. Its label band starts 64 rows lower, at 146. The gap is counted between
    // tiles, so the first column and the first row start at 0.
    uint32_t left = (static_cast<uint32_t>(tile) % kColumns) * (width + kGap);
    uint32_t top = (static_cast<uint32_t>(tile) / kColumns) * (height + kLabelHeight + kGap) + (label ? height : 0);
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            Rgb pixel = sheet.At(left + x, top + y);
            // Three bytes per pixel, appended row by row; the order of the two loops is what makes
            // the buffer a picture of this width.
            out.pixels.insert(out.pixels.end(), {pixel.red, pixel.green, pixel.blue});
        }
    }
    return out;
}

// The frame each tile was taken from, as the handset says on stderr.
std::map<std::string, uint64_t> TileFrames(const std::string& err)
{
    // Stays empty when stderr has no such list, which is why a caller checks the size before it
    // looks up a name.
    std::map<std::string, uint64_t> frames;
    std::smatch found;
    // The first group is what stands between "(frames: " and the next closing parenthesis, a list
    // of name and number pairs.
    if (std::regex_search(err, found, std::regex("\\(frames: ([^)]*)\\)"))) {
        std::string list = found[1];
        // Both the list and this expression are named variables because the iterator below refers
        // to them for as long as the loop runs.
        std::regex entry("([a-z]+) ([0-9]+)");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it) {
            frames[(*it)[1]] = std::stoull((*it)[2]);
        }
    }
    return frames;
}

// Takes one frame from a fresh run, as a reference for a sheet's tile. With --every equal to the
// frame number, the first snapshot of the run is the frame wanted.
RgbImage Snapshot(const std::vector<std::string>& sizeArgs, uint64_t frame)
{
    TempFolder shots;
    std::vector<std::string> args = sizeArgs;
    args.insert(args.end(), {"--frames", std::to_string(frame), "--every", std::to_string(frame), "--shots", shots.Path()});
    HandsetResult run = RunDemo(args);
    RgbImage image;
    // Checks that do not stop the function: gtest's ASSERT_ macros need a function returning void.
    // After a failure the caller gets whatever image there is and its own comparison goes on.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ReadPng(shots.File(PngName(frame)), &image)) << frame;
    return image;
}

// Goes from the outside in: the size of the sheet, then the content of each tile and label, then
// that they differ, then the order of their frames, and last that two tiles equal the frames they
// claim to be.
TEST(ContactSheet, HoldsEveryScenesTileAndAFlightInPlaylistOrder)
{
    // A small bitmap and a slow virtual clock make the cycle short: the flights are as
    // long in frames as ever, the times at rest are a few batches.
    const std::vector<std::string> size = {"--size", "48x64", "--frame-ms", "1000"};
    TempFolder folder;
    std::vector<std::string> args = size;
    args.insert(args.end(), {"--contact-sheet", folder.File("sheet.png")});
    HandsetResult run = RunDemo(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Stat("live_blocks"), 0u);

    RgbImage sheet;
    ASSERT_TRUE(ReadPng(folder.File("sheet.png"), &sheet));
    // With 48x64 screens the sheet is 3 * 48 + 2 * 4 = 152 wide and 2 * (64 + 14) + 4 = 160 high:
    // gaps lie between the tiles and not around them.
    EXPECT_EQ(sheet.width, kColumns * 48 + (kColumns - 1) * kGap);
    EXPECT_EQ(sheet.height, kRows * (64 + kLabelHeight) + (kRows - 1) * kGap);

    std::map<std::string, uint64_t> frames = TileFrames(run.err);
    // This has to stop the test on failure. The lookups below use the map's operator[], which
    // would add a missing name with frame 0 and go on comparing.
    ASSERT_EQ(frames.size(), 6u) << run.err;
    std::vector<RgbImage> tiles;
    for (int tile = 0; tile < 6; ++tile) {
        tiles.push_back(Tile(sheet, tile, 48, 64));
        size_t notClear = 0;
        for (const auto& entry : tiles.back().Histogram()) {
            // Counts the pixels that are not the background. The comparison is a near one, with
            // the tolerance for RGB565, because a 16-bit bitmap cannot hold every 24-bit colour
            // exactly.
            notClear += entry.first.Near(kClearGrey, kRgb565Tolerance) ? 0 : entry.second;
        }
        // 48 * 64 / 20 is 153 in whole numbers, so at least 154 of the 3072 pixels, about a
        // twentieth, must differ from the clear colour.
        EXPECT_GT(notClear, 48u * 64u / 20) << kTileNames[tile] << " is mostly the clear colour";
    }
    // Each band holds its label's light text on black, and no two labels are alike.
    std::vector<RgbImage> labels;
    for (int tile = 0; tile < 6; ++tile) {
        labels.push_back(Tile(sheet, tile, 48, 64, true));
        size_t ink = 0;
        for (const auto& entry : labels.back().Histogram()) {
            // The whole chain of && is the condition of the ?:, so a colour adds its pixel count
            // when all three channels are at least 0x80. That counts the bright parts of the
            // letters and leaves out their dim edges.
            ink += entry.first.red >= 0x80 && entry.first.green >= 0x80 && entry.first.blue >= 0x80 ? entry.second : 0;
        }
        EXPECT_GT(ink, 10u) << kTileNames[tile] << "'s label";
    }
    // Compares each of the fifteen pairs once. A sheet that repeated one scene, or put one label
    // under two tiles, would pass the checks above and fail here.
    for (int a = 0; a < 6; ++a) {
        for (int b = a + 1; b < 6; ++b) {
            EXPECT_NE(tiles[a].pixels, tiles[b].pixels) << kTileNames[a] << " and " << kTileNames[b];
            EXPECT_NE(labels[a].pixels, labels[b].pixels) << kTileNames[a] << " and " << kTileNames[b];
        }
    }
    // In playlist order, each scene's tile from the middle of its time at rest.
    for (int scene = 1; scene < 5; ++scene) {
        // Compares flag, cubes, model, spheres and springs, each with the one before it. The
        // flight at index 5 is left out because its frame falls between the flag's and the cubes';
        // the last two checks of the test place it.
        EXPECT_LT(frames[kTileNames[scene - 1]], frames[kTileNames[scene]]) << run.err;
    }
    // The tiles are the frames themselves: the flag's and the flight's, checked against
    // snapshots of a short run.
    EXPECT_EQ(tiles[0].pixels, Snapshot(size, frames["flag"]).pixels);
    // Runs the handset again up to the frame that stderr named, so this proves both the tile's
    // pixels and the number reported for it. It relies on the same size and --frame-ms in both
    // runs.
    EXPECT_EQ(tiles[5].pixels, Snapshot(size, frames["flight"]).pixels);
    EXPECT_LT(frames["flag"], frames["flight"]);
    EXPECT_LT(frames["flight"], frames["cubes"]);
}

// With a skin the sheet is still the bare screens: the same sheet, byte for byte.
TEST(ContactSheet, WithASkinItIsTheBareScreens)
{
    const std::vector<std::string> size = {"--size", "48x64", "--frame-ms", "1000"};
    TempFolder folder;
    std::vector<std::string> bare = size;
    bare.insert(bare.end(), {"--contact-sheet", folder.File("bare.png")});
    std::vector<std::string> skinned = size;
    skinned.insert(skinned.end(), {"--skin", "candybar240", "--contact-sheet", folder.File("skinned.png")});
    // The sheet without a skin is the reference, so a failure here ends the test before there is
    // anything to compare.
    ASSERT_EQ(RunDemo(bare).exitCode, 0);
    HandsetResult run = RunDemo(skinned);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    RgbImage bareSheet;
    RgbImage skinnedSheet;
    ASSERT_TRUE(ReadPng(folder.File("bare.png"), &bareSheet));
    ASSERT_TRUE(ReadPng(folder.File("skinned.png"), &skinnedSheet));
    // Width and height are compared as well, since the pixels are one flat row of bytes and would
    // not show a picture of another shape with the same bytes.
    EXPECT_EQ(skinnedSheet.width, bareSheet.width);
    EXPECT_EQ(skinnedSheet.height, bareSheet.height);
    EXPECT_EQ(skinnedSheet.pixels, bareSheet.pixels);
}

// DEMO3D_FONT names the font: the very sheet when it names the usual one; when it names
// nothing a font library can read, the sheet is still written, the tiles as ever and the
// bands under them black, and one line says why.
TEST(ContactSheet, WithoutAFontTheTilesAreUnlabelledAndOneLineSaysWhy)
{
    const std::vector<std::string> size = {"--size", "48x64", "--frame-ms", "1000"};
    TempFolder folder;
    // Makes one sheet under the given environment and returns it decoded. The run comes back
    // through the pointer so that its stderr can be read too; the checks are EXPECT_ because a
    // lambda that returns an image cannot use ASSERT_.
    auto sheetWith = [&](const std::string& name, const Environment& environment, HandsetResult* run) {
        std::vector<std::string> extra = size;
        extra.insert(extra.end(), {"--contact-sheet", folder.File(name)});
        *run = RunHandset(DemoArgs(extra), environment);
        RgbImage sheet;
        EXPECT_EQ(run->exitCode, 0) << run->err;
        EXPECT_TRUE(ReadPng(folder.File(name), &sheet)) << name;
        return sheet;
    };
    HandsetResult run;
    // The labelled sheet that the others are measured against; it also supplies the expected size
    // and tiles for the runs without a font.
    RgbImage usual = sheetWith("usual.png", {{"DEMO3D_FONT", std::nullopt}}, &run);
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The comparison with a font named outright is made where DejaVu Sans is installed at this
    // path and left out elsewhere.
    if (std::filesystem::is_regular_file(dejaVu)) {
        EXPECT_EQ(sheetWith("named.png", {{"DEMO3D_FONT", dejaVu}}, &run).pixels, usual.pixels);
    }
    const std::string notAFont = folder.File("notes.ttf");
    std::ofstream(notAFont) << "not a font\n";
    struct Case {
        std::string font;
        std::string why;
    };
    // The two ways a named font can fail, each with its own reason: a path where nothing is, and a
    // file that exists but is no font. Both write fontless.png, so the second sheet replaces the
    // first.
    for (const Case& unreadable : {Case{folder.File("gone.ttf"), "no font at \"" + folder.File("gone.ttf") + "\", which DEMO3D_FONT names"},
                                   Case{notAFont, "FreeType cannot read \"" + notAFont + "\""}}) {
        SCOPED_TRACE(unreadable.font);
        RgbImage sheet = sheetWith("fontless.png", {{"DEMO3D_FONT", unreadable.font}}, &run);
        std::istringstream lines(run.err);
        size_t sayingSo = 0;
        // Counts the lines that speak of labels, so a message repeated for each of the six tiles
        // would fail although its text is right.
        for (std::string line; std::getline(lines, line);) {
            sayingSo += Contains(line, "label") ? 1 : 0;
        }
        EXPECT_EQ(sayingSo, 1u) << run.err;
        // The line end is part of the text looked for, so nothing may follow the reason on that
        // line.
        EXPECT_TRUE(Contains(run.err, "handset: the contact sheet's tiles are not labelled: " + unreadable.why + "\n"))
            << run.err;
        // The sizes are settled first because Tile computes its places from 48x64 and reads the
        // sheet there without asking how large it is.
        ASSERT_EQ(sheet.width, usual.width);
        ASSERT_EQ(sheet.height, usual.height);
        for (int tile = 0; tile < 6; ++tile) {
            EXPECT_EQ(Tile(sheet, tile, 48, 64).pixels, Tile(usual, tile, 48, 64).pixels) << kTileNames[tile];
            RgbImage band = Tile(sheet, tile, 48, 64, true);
            // One entry in the histogram means one colour in the whole band; the next check says
            // that the colour is black. Either alone would let through a band of another plain
            // colour or one with traces of text.
            EXPECT_EQ(band.Histogram().size(), 1u) << kTileNames[tile] << "'s band holds more than its black";
            EXPECT_EQ(band.MostCommon(), (Rgb{0, 0, 0})) << kTileNames[tile];
        }
    }
}

TEST(ContactSheet, ARunThatEndsEarlyWritesNoneAndSaysWhatIsMissing)
{
    TempFolder folder;
    // Suspended for good after the second batch: no flight, no other scene.
    HandsetResult run = RunDemo({"--size", "48x64", "--keys", "18:suspend", "--contact-sheet", folder.File("sheet.png")});
    // Exit 1, since the failure shows only once the run is over; a path that cannot be written is
    // found beforehand and gives exit 2.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "no contact sheet written")) << run.err;
    // The missing tiles are named in the order of the sheet, with the flight last, not in the
    // order in which they would have been taken.
    EXPECT_TRUE(Contains(run.err, "cubes, model, spheres, springs, flight")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.File("sheet.png")));
}

// Without a run there is nothing to say about the scenes it did not show: the reason the
// run never happened is the one line.
TEST(ContactSheet, NoRunSaysNothingOfMissingScenes)
{
    TempFolder folder;
    HandsetResult run = RunDemo({"--size", "48x64", "--refuse", "egl", "--contact-sheet", folder.File("sheet.png")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The whole list of lines is compared, so one more line about missing scenes would fail the
    // test.
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{"handset: the applet did not start: the handset refused the "
                                                        "EGL interface"}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("sheet.png")));
}

TEST(ContactSheet, AFolderThatIsNotThereFailsTheRunAtOnce)
{
    TempFolder folder;
    HandsetResult run = RunDemo({"--contact-sheet", folder.File("missing/sheet.png")});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "there is no folder " + folder.File("missing"))) << run.err;
    // Empty standard output shows that the path was checked before the run and not when the sheet
    // was due.
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Frames counted by decoding the whole stream.
struct Probe {
    uint64_t frames = 0;
    // Kept as the fraction ffprobe prints, such as 125/2, so that it is compared exactly and
    // without rounding.
    std::string rate;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Asks ffprobe for the first video stream's facts as plain key=value lines. They are read by key,
// so their order does not matter, and a fact that is not printed leaves its field at zero or
// empty, which then fails the caller's comparison.
Probe ProbeVideo(const std::string& path)
{
    ProcessResult probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=nb_read_frames,r_frame_rate,width,height", "-of", "default=noprint_wrappers=1",
                                path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    Probe result;
    std::istringstream lines(probe.out);
    std::string line;
    while (std::getline(lines, line)) {
        // For a line without '=' find gives npos, and substr(0, npos) makes the whole line the key
        // with an empty value; it matches none of the four names and is passed over.
        size_t equals = line.find('=');
        std::string key = line.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "nb_read_frames") {
            // A value that is no number makes stoull throw, which gtest reports as a failure of
            // the test.
            result.frames = std::stoull(value);
        } else if (key == "r_frame_rate") {
            result.rate = value;
        } else if (key == "width") {
            result.width = static_cast<uint32_t>(std::stoul(value));
        } else if (key == "height") {
            result.height = static_cast<uint32_t>(std::stoul(value));
        }
    }
    return result;
}

struct VideoCase {
    const char* name;
    std::vector<std::string> args;
    const char* file;
    uint64_t frames;
    // The rate is 1000 divided by the milliseconds of a frame, in lowest terms: 16 ms gives 62.5,
    // written 125/2, and 40 ms gives 25/1.
    const char* rate;
    // The size of the encoded video, which is not the screen's when a side is odd: 61x33 becomes
    // 62x34.
    uint32_t width;
    uint32_t height;
};

class Recording : public ::testing::TestWithParam<VideoCase> {};

// Checks the count twice: what the handset says it recorded, and what is decoded from the finished
// file, so frames lost on the way through ffmpeg would show. The counts of 45 and 27 are whole
// batches of nine; another count would be rounded up by the run.
TEST_P(Recording, FfmpegGetsEveryFrameAtTheVirtualRate)
{
    if (!ToolOnPath("ffmpeg") || !ToolOnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg and ffprobe are not both on PATH";
    }
    const VideoCase& c = GetParam();
    TempFolder folder;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--record", folder.File(c.file)});
    HandsetResult run = RunDemo(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, std::to_string(c.frames) + " frames recorded to")) << run.err;
    Probe probe = ProbeVideo(folder.File(c.file));
    EXPECT_EQ(probe.frames, c.frames);
    EXPECT_EQ(probe.rate, c.rate);
    EXPECT_EQ(probe.width, c.width);
    EXPECT_EQ(probe.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Videos, Recording,
    ::testing::Values(VideoCase{"Mp4", {"--frames", "45"}, "demo.mp4", 45, "125/2", 240, 320},
                      // Odd sides are padded to even ones for 4:2:0 video.
                      VideoCase{"WebmOddSize", {"--frames", "27", "--size", "61x33", "--frame-ms", "40"}, "demo.webm",
                                27, "25/1", 62, 34}),
    [](const ::testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// A plain TEST may share the name Recording with the fixture above, because gtest registers the
// parameterised suite as Videos/Recording.
TEST(Recording, AFolderGetsEveryFrameAsTheSnapshotsWouldHaveIt)
{
    TempFolder folder;
    // The slash at the end is what asks for a folder of PNG files; a name with neither a slash nor
    // a video ending is refused.
    std::string frames = folder.File("frames") + "/";
    HandsetResult run = RunDemo({"--frames", "18", "--size", "60x80", "--record", frames, "--shots",
                                 folder.File("shots"), "--every", "9"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) {
        (void)entry;
        // Counts whatever is in the folder, so a temporary file left beside the 18 frames would
        // also fail.
        ++written;
    }
    EXPECT_EQ(written, 18u);
    for (uint64_t frame : {9u, 18u}) {
        // The files are compared byte for byte, which asks for the same encoding in both outputs
        // and not just the same picture.
        EXPECT_EQ(ReadWholeFile(frames + PngName(frame)), ReadWholeFile(folder.File("shots/" + PngName(frame))));
    }
}

TEST(Recording, AFailedFfmpegFailsTheRunAndLeavesNoFile)
{
    // An ffmpeg that writes every frame into the file it is given (its last argument,
    // after file:) and then fails.
    TempFolder tools;
    // The empty loop leaves the last argument in the variable, and ${last#file:} takes the prefix
    // off. The script calls cat by its full path because PATH will hold nothing but this folder.
    std::ofstream(tools.File("ffmpeg")) << "#!/bin/sh\nfor last; do :; done\n/bin/cat >\"${last#file:}\"\nexit 3\n";
    // Without the execute permission the script could not be run as a program.
    std::filesystem::permissions(tools.File("ffmpeg"), std::filesystem::perms::owner_all);
    TempFolder folder;
    HandsetResult run = RunHandset({DEMO3D_MODULE, "--seed", "1", "--frames", "9", "--record", folder.File("demo.mp4")},
                                   {{"PATH", tools.Path()}});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "ffmpeg failed with exit status 3")) << run.err;
    // The script did write the frames to its output before failing, so an empty folder means the
    // handset removed what was there, under the final name or a temporary one.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// On a full disk ffmpeg says it could not write the trailer and exits 0; the recording
// is not put in place. (A file size limit stands in for the full disk: the write fails
// the same way, with EFBIG for ENOSPC.)
class RecordingOnAFullDisk : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordingOnAFullDisk, FailsWithOneLineAndLeavesNoFile)
{
    if (!ToolOnPath("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not on PATH";
    }
    TempFolder folder;
    HandsetResult run;
    {
        // The inner block ends the limit's life before the checks. The test depends on 108 frames
        // encoding to more than 24576 bytes: a recording that fits would succeed.
        FileSizeLimit limit(24 * 1024);
        run = RunDemo({"--frames", "108", "--record", folder.File(GetParam())});
    }
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // One line in all, so what ffmpeg itself prints must not come through as lines of its own.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, "; no recording written to " + folder.File(GetParam()))) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "a file or a temporary file was left";
}

// The file names go through CaseName because gtest accepts letters, digits and underscores in a
// test's name, and these have a dot.
INSTANTIATE_TEST_SUITE_P(Videos, RecordingOnAFullDisk, ::testing::Values("demo.mp4", "demo.webm"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return CaseName(info.param); });

TEST(Recording, WithoutFfmpegOnPathExitsTwo)
{
    // One empty folder serves as the whole PATH and as the place for the output.
    TempFolder empty;
    HandsetResult run = RunHandset({DEMO3D_MODULE, "--frames", "9", "--record", empty.File("demo.mp4")},
                                   {{"PATH", empty.Path()}});
    // Exit 2, as for other bad input, because the lack of ffmpeg is known before the run; an
    // ffmpeg that starts and then fails gives exit 1.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "needs ffmpeg, and there is none on PATH")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(empty.File("demo.mp4")));
}

TEST(KeyLog, WritesEveryDeliveredStepThatReplaysToTheSameFrames)
{
    TempFolder folder;
    std::string log = folder.File("keys.txt");
    // Keys can be delivered between batches of nine frames, so each step waits for the next
    // multiple of nine: 10 becomes 18, 20 becomes 27, 40 becomes 45, 50 becomes 54 and 60 becomes
    // 63. The suspend and the resume both land on 54, and the log has to keep their order.
    const std::string script = "10:star,20:+left,40:-left,50:suspend,50:resume,60:+0xE099";
    HandsetResult run = RunDemo({"--frames", "90", "--keys", script, "--save-keys", log, "--shots",
                                 folder.File("played"), "--every", "90"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // At the frame each step was delivered: between batches, once its frame was reached.
    EXPECT_EQ(ReadWholeFile(log), "18:star,\n27:+left,\n45:-left,\n54:suspend,\n54:resume,\n63:+0xE099\n");
    EXPECT_TRUE(Contains(run.err, "6 key steps written to " + log + "; the run ended after frame 90")) << run.err;

    // The logged frames are already the ends of batches, so the replay delivers each step at the
    // very frame written and the two runs can be compared at frame 90.
    HandsetResult replay = RunDemo({"--frames", "90", "--keys", "@" + log, "--shots", folder.File("replayed"),
                                    "--every", "90"});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    std::string played = ReadWholeFile(folder.File("played/" + PngName(90)));
    // Without this check two empty reads would count as equal pictures.
    EXPECT_FALSE(played.empty());
    EXPECT_EQ(played, ReadWholeFile(folder.File("replayed/" + PngName(90))));
}

TEST(KeyLog, AFileThatCannotBeWrittenFailsTheRunAtOnce)
{
    TempFolder folder;
    HandsetResult run = RunDemo({"--frames", "9", "--save-keys", folder.File("no/such/folder/keys.txt")});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "cannot write --save-keys")) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

TEST(Info, NamesTheGlTheEglConfigAndTheBitmap)
{
    HandsetResult run = RunDemo({"--info", "--frames", "1", "--size", "60x80"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = run.Lines(run.out);
    // Seven lines first; the statistics (per scene, then the totals) follow.
    ASSERT_GE(lines.size(), 8u) << run.out;
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // that the line begins with this text.
    EXPECT_EQ(lines[0].rfind("GL vendor: ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("GL vendor: ").size());
    EXPECT_EQ(lines[1].rfind("GL renderer: ", 0), 0u) << lines[1];
    // The text stops after "1." so that any minor version of OpenGL ES 1 is accepted.
    EXPECT_EQ(lines[2].rfind("GL version: OpenGL ES-CM 1.", 0), 0u) << lines[2];
    // The handset offers the bitmap's own format first, and the applet takes the first.
    EXPECT_TRUE(std::regex_search(lines[3], std::regex("^EGL config: id [0-9]+, colour 16 bits \\(red 5, green 6, "
                                                       "blue 5, alpha 0\\), depth [1-9][0-9]*, stencil [0-9]+$")))
        << lines[3];
    EXPECT_EQ(lines[4], "Device bitmap: 60x80, 16 bits per pixel, RGB565 (red 5, green 6, blue 5 bits), rows top-down");
    EXPECT_TRUE(std::regex_search(
        lines[5], std::regex("^Rasteriser threads: LP_NUM_THREADS=[0-9]+ \\(the handset's table for 60x80 on [0-9]+ "
                             "cores?\\)$")))
        << lines[5];
    EXPECT_EQ(lines[6].rfind("Allocator thresholds: mmap ", 0), 0u) << lines[6];
    // One frame was asked for and nine were drawn: the run stops at the end of a batch.
    EXPECT_EQ(run.Stat("frames"), 9u);
}

TEST(Info, SaysWhatTheUserChoseForMesa)
{
    HandsetResult given = RunHandset({DEMO3D_MODULE, "--headless", "--info", "--frames", "1", "--size", "60x80"},
                                     {{"LP_NUM_THREADS", "3"}, {"MALLOC_TRIM_THRESHOLD_", "131072"}});
    ASSERT_EQ(given.exitCode, 0) << given.err;
    EXPECT_TRUE(Contains(given.out, "Rasteriser threads: LP_NUM_THREADS=3 (LP_NUM_THREADS from the environment)\n"))
        << given.out;
    EXPECT_TRUE(Contains(given.out, "Allocator thresholds: glibc's, as MALLOC_TRIM_THRESHOLD_ in the environment says\n"))
        << given.out;
    // The environment still says 3 threads while the option says 2, and 2 is reported: the option
    // outranks the variable, and the text in parentheses names which of them decided.
    HandsetResult options =
        RunHandset({DEMO3D_MODULE, "--headless", "--info", "--frames", "1", "--size", "60x80", "--render-threads", "2",
                    "--allocator", "glibc"},
                   {{"LP_NUM_THREADS", "3"}});
    ASSERT_EQ(options.exitCode, 0) << options.err;
    EXPECT_TRUE(Contains(options.out, "Rasteriser threads: LP_NUM_THREADS=2 (--render-threads)\n")) << options.out;
    EXPECT_TRUE(Contains(options.out, "Allocator thresholds: glibc's own (--allocator glibc)\n")) << options.out;
}

// The handset picks the thread count by size; the pictures must not depend on it.
// A run ends by saying where its pictures went, in the words of the options given.
struct PicturesCase {
    const char* name;
    std::vector<std::string> args;  // in the run's folder
    // Text that must be on stderr, line ends included. In the case with both outputs this also
    // fixes that the snapshots' line comes directly before the frames' line.
    const char* saying;
};

void PrintTo(const PicturesCase& c, std::ostream* out) { *out << c.name; }

class PicturesWent : public ::testing::TestWithParam<PicturesCase> {};

TEST_P(PicturesWent, TheLastLinesSayWhereAndHowMany)
{
    TempFolder folder;
    // 200 is no multiple of nine, so the run goes on to the end of its 23rd batch and records 207
    // frames, the number the cases expect.
    std::vector<std::string> args = {DEMO3D_MODULE, "--seed", "1", "--size", "48x64", "--frames", "200"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // The folder is passed as the place the handset runs in, so that relative names such as shots
    // land there and are repeated as they were given.
    HandsetResult run = RunHandset(args, {}, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().saying)) << run.err;
}

// The cases also cover the wording: "1 snapshot" against "2 snapshots", and one slash after the
// folder whether or not the option had one.
INSTANTIATE_TEST_SUITE_P(
    Outputs, PicturesWent,
    ::testing::Values(PicturesCase{"Snapshots", {"--shots", "shots"}, "handset: 2 snapshots in shots/\n"},
                      PicturesCase{"OneSnapshot", {"--shots", "x/", "--every", "150"}, "handset: 1 snapshot in x/\n"},
                      PicturesCase{"RecordedFrames", {"--record", "frames/"}, "handset: 207 frames recorded in frames/\n"},
                      PicturesCase{"Both",
                                   {"--shots", "shots", "--record", "frames/"},
                                   "handset: 2 snapshots in shots/\nhandset: 207 frames recorded in frames/\n"}),
    [](const ::testing::TestParamInfo<PicturesCase>& info) { return std::string(info.param.name); });

TEST(Snapshots, TheSameWhateverLlvmpipesThreads)
{
    TempFolder folder;
    // With 0 llvmpipe rasterises in the calling thread and with 4 it shares the work among
    // threads, so the two runs set the plainest case against a divided one.
    for (const char* threads : {"0", "4"}) {
        HandsetResult run = RunDemo({"--frames", "400", "--size", "240x320", "--render-threads", threads, "--shots",
                                     folder.File(std::string("threads-") + threads), "--every", "100"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    // Apart from frame 900 of no concern here, none of these four is the end of a batch of nine,
    // so the pictures compared come from within batches.
    for (uint64_t frame : {100u, 200u, 300u, 400u}) {
        std::string alone = ReadWholeFile(folder.File("threads-0/" + PngName(frame)));
        EXPECT_FALSE(alone.empty());
        EXPECT_EQ(alone, ReadWholeFile(folder.File("threads-4/" + PngName(frame)))) << "frame " << frame;
    }
}

// The harness captures stderr, so it is no terminal, and 900 frames must leave it entirely empty.
TEST(Progress, NothingOfItWhenStderrIsNoTerminal)
{
    HandsetResult run = RunDemo({"--frames", "900", "--size", "48x64"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

// What a headless run writes on a terminal of this many columns (0: of no known size).
HandsetResult ProgressOnATerminal(unsigned short columns)
{
    ProcessStart start = HandsetStart({DEMO3D_MODULE, "--headless", "--seed", "1", "--frames", "1800", "--size", "48x64"});
    // On a terminal the tests read what the handset printed from the result's out, the progress
    // line included.
    start.terminal = true;
    start.terminalColumns = columns;
    return RunProcess(start);
}

TEST(Progress, OneUpdatingLineOnATerminalThatIsWipedAtTheEnd)
{
    const HandsetResult run = ProgressOnATerminal(0);
    const std::string& seen = run.out;
    EXPECT_EQ(run.exitCode, 0) << seen;
    // An update starts with a carriage return, to write over the one before, and ends with ESC [
    // K, which clears the rest of the row so that a shorter text leaves nothing of a longer one.
    EXPECT_TRUE(std::regex_search(seen, std::regex("\rhandset: frame [0-9]+ of 1800 \\([0-9]+%\\), [0-9]+ fps\033\\[K")))
        << seen;
    EXPECT_EQ(seen.find('\n'), std::string::npos) << "the line moved on: " << seen;
    // Needed before the next line, where size() - 4 on a shorter string would wrap round to a huge
    // position and substr would throw.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K");
}

// On a narrow terminal the line is cut short of the last column: it never wraps onto a
// second row that the next update would leave behind.
TEST(Progress, FitsANarrowTerminal)
{
    const HandsetResult run = ProgressOnATerminal(24);
    const std::string& seen = run.out;
    EXPECT_EQ(run.exitCode, 0) << seen;
    // Every update but the last wipe: the text, 23 columns of the 24, then the rest cleared.
    size_t lines = 0;
    // The text may hold neither a carriage return nor an escape, so a match cannot run over two
    // updates. It must also have at least one character, which leaves out the final wipe.
    const std::regex update("\r([^\r\033]+)\033\\[K");
    for (auto line = std::sregex_iterator(seen.begin(), seen.end(), update); line != std::sregex_iterator(); ++line) {
        // Exactly 23, not at most: even the shortest text is longer than that. At frame 9 it would
        // be cut to "handset: frame 9 of 180".
        EXPECT_EQ((*line)[1].length(), 23u) << (*line)[1];
        EXPECT_EQ((*line)[1].str().rfind("handset: frame ", 0), 0u) << (*line)[1];
        ++lines;
    }
    // Without a single match the loop would have checked nothing.
    EXPECT_GT(lines, 0u) << seen;
    EXPECT_EQ(seen.find('\n'), std::string::npos) << seen;
}

struct UsageCase {
    std::vector<std::string> args;
    const char* saying;
};

class PresenterUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(PresenterUsage, BadInputExitsTwoWithOneLine)
{
    // The module is a good one, so what is refused is the arguments that follow it.
    std::vector<std::string> args = {DEMO3D_MODULE};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    HandsetResult run = RunHandset(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().saying)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Some limits to know when adding a case: the test names are made from the arguments, so no two
// cases may have the same ones, and 9585 is the length of the playlist cycle at the default size
// and clock. --scale and --fps are each tried with a value too small and one too large.
INSTANTIATE_TEST_SUITE_P(
    Arguments, PresenterUsage,
    ::testing::Values(UsageCase{{"--window", "--headless"}, "contradict"},
                      UsageCase{{"--contact-sheet", "s.png", "--window"}, "headless run, not with --window"},
                      UsageCase{{"--contact-sheet", "s.png", "--clock", "real"}, "needs the virtual clock"},
                      UsageCase{{"--contact-sheet", "s.png", "--frame-ms", "0"}, "needs the virtual clock"},
                      UsageCase{{"--contact-sheet", "s.png", "--frames", "9000"}, "needs a whole playlist cycle: --frames 9585"},
                      UsageCase{{"--record", "demo.avi"}, "neither FILE.mp4, FILE.webm nor a folder DIR/"},
                      UsageCase{{"--record", "demo"}, "neither FILE.mp4"},
                      UsageCase{{"--record", "demo.mp4", "--frame-ms", "0"}, "needs --frame-ms of 1 or more"},
                      UsageCase{{"--keys", "@/nonexistent/keys.txt"}, "cannot read the key script /nonexistent/keys.txt"},
                      UsageCase{{"--keys", "10:+suspend"}, "only keys are pressed or released"},
                      UsageCase{{"--scale", "0"}, "--scale"},
                      UsageCase{{"--scale", "17"}, "--scale"},
                      UsageCase{{"--fps", "0"}, "--fps"},
                      UsageCase{{"--fps", "1001"}, "--fps"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return ArgumentsName(info.param.args); });

TEST(Display, WindowWithoutADisplayFailsAndSaysWhy)
{
    // Exit 2 is expected in both builds; the reason depends on whether the handset has SDL2 at
    // all. The first message relies on no display being named in the environment the handset gets.
    HandsetResult run = RunHandset({DEMO3D_MODULE, "--window", "--frames", "9"});
#if DEMO3D_HAVE_SDL2
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "--window: no display is named")) << run.err;
#else
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "built without SDL2")) << run.err;
#endif
}

// A display that is named but not there: no server behind DISPLAY or WAYLAND_DISPLAY,
// or only a driver of SDL's that shows nothing. None of them is a window.
struct AbsentDisplayCase {
    const char* name;
    bool x11;
    bool wayland;
    const char* driver;  // SDL_VIDEODRIVER, or null
    const char* saying;
};

void PrintTo(const AbsentDisplayCase& c, std::ostream* out) { *out << c.name; }

// Each case names displays in the environment that lead nowhere, and the three tests then ask the
// same question of it in different ways: by default, with --window, and with the probe.
class AbsentDisplay : public ::testing::TestWithParam<AbsentDisplayCase> {
protected:
    void SetUp() override
    {
        // The macro is used here as a value, so it has to be defined as 0 or 1 in both kinds of
        // build.
        if (!DEMO3D_HAVE_SDL2) {
            GTEST_SKIP() << "this handset was built without SDL2: there is never a window";
        }
        // An X display number that no server holds here.
        for (int number = 917; number < 1000 && display.empty(); ++number) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            // An X server holds both a socket and a lock file for its number, and a number counts
            // as free when neither is there. Setting display also ends the loop, so the first free
            // number from 917 to 999 is taken.
            if (!std::filesystem::exists(socket) && !std::filesystem::exists(lock)) {
                display = ":" + std::to_string(number);
            }
        }
        // A fatal failure in SetUp keeps the test's body from running, so no test goes on with an
        // empty DISPLAY.
        ASSERT_FALSE(display.empty());
        const AbsentDisplayCase& c = GetParam();
        if (c.x11) {
            environment.push_back({"DISPLAY", display});
        }
        if (c.wayland) {
            // A runtime folder of the test's own, with no compositor's socket in it.
            environment.push_back({"WAYLAND_DISPLAY", "wayland-absent"});
            // A Wayland display's name is looked up as a socket in this folder, so an empty folder
            // makes sure that nothing answers.
            environment.push_back({"XDG_RUNTIME_DIR", runtime.Path()});
        }
        if (c.driver != nullptr) {
            // The cases that choose a driver name an X display too, and still expect the driver to
            // be given as the reason.
            environment.push_back({"SDL_VIDEODRIVER", std::string(c.driver)});
        }
    }

    // Takes the arguments by value because the module is put in front of them, and runs with the
    // environment that SetUp built.
    HandsetResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), DEMO3D_MODULE);
        return RunHandset(args, environment);
    }

    std::string display;
    // A member, so that the folder lasts as long as the test whose handset is pointed at it.
    TempFolder runtime;
    Environment environment;
};

TEST_P(AbsentDisplay, TheDefaultRunIsHeadlessAndSaysSoInOneLine)
{
    HandsetResult run = Run({"--frames", "9", "--stats"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Headless: the virtual clock, and a run that ends.
    EXPECT_EQ(run.Stat("virtual_ms"), 9u * 16u) << run.out;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, "handset: no window (")) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().saying)) << run.err;
    EXPECT_TRUE(Contains(run.err, "); running headless")) << run.err;
}

TEST_P(AbsentDisplay, WindowExitsTwoWithTheReason)
{
    HandsetResult run = Run({"--window", "--frames", "9", "--stats"});
    // The same absent display that the default run gets round by going headless is an error once a
    // window was asked for.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, "handset: --window: ")) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().saying)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// What scripts/run.sh asks before it picks the headless defaults.
TEST_P(AbsentDisplay, TheProbeSaysNoWindow)
{
    HandsetResult run = Run({"--probe-window"});
    // The answer "no window" is exit 1, apart from the 2 of bad usage; the reason goes to stderr
    // and standard output stays empty.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().saying)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// The first text stops at "DISPLAY=:" because the number after it is chosen when the test runs.
// For the same reason the case with both displays checks the end of the message, from " or " on.
INSTANTIATE_TEST_SUITE_P(
    Environments, AbsentDisplay,
    ::testing::Values(AbsentDisplayCase{"X11ServerNotThere", true, false, nullptr, "no display answers at DISPLAY=:"},
                      AbsentDisplayCase{"WaylandCompositorNotThere", false, true, nullptr,
                                        "no display answers at WAYLAND_DISPLAY=wayland-absent"},
                      AbsentDisplayCase{"NeitherThere", true, true, nullptr, " or WAYLAND_DISPLAY=wayland-absent"},
                      AbsentDisplayCase{"OffscreenDriverChosen", true, false, "offscreen",
                                        "SDL's video driver offscreen shows no window"},
                      AbsentDisplayCase{"DummyDriverChosen", true, false, "dummy",
                                        "SDL's video driver dummy shows no window"}),
    [](const ::testing::TestParamInfo<AbsentDisplayCase>& info) { return std::string(info.param.name); });

TEST(Display, WithoutADisplayTheDefaultIsHeadlessOnTheVirtualClock)
{
    HandsetResult run = RunHandset({DEMO3D_MODULE, "--frames", "9", "--stats"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Stat("virtual_ms"), 9u * 16u) << run.out;
    // With no display named at all, running headless is the ordinary thing and nothing is said of
    // it; the line about the missing window belongs to a display that was named and did not
    // answer.
    EXPECT_TRUE(run.err.empty()) << run.err;
}

}  // namespace
