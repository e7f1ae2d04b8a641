/*
 * Collects one picture from the middle of each scene's rest and one from a camera flight, then
 * joins them into a single labelled PNG. Before a frame, WantsPixels tells whether its pixels will
 * be needed; after it, Present follows the tracker between rest and flight and copies the chosen
 * frames. Both must apply the same conditions, or a tile would be taken from a frame whose pixels
 * were not asked for. Finish comes last and writes the sheet only if every tile was taken.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Display.h"
#include "PlaylistTracker.h"
#include "PngSnapshots.h"
#include "TileLabel.h"

namespace {
// Longer than any time at rest: the camera leaves 20 s after a switch, and every frame
// takes at least a millisecond of the virtual clock.
constexpr uint64_t kLongestRest = 1u << 22;
// Scene numbers index the tiles directly, and the flight takes the slot after them.
constexpr int kFlightTile = PlaylistClock::kScenes;
// Division rounded up, so a partly filled last row still counts: six tiles in four columns would
// give 9 / 4 = 2.
constexpr uint32_t kRows = (ContactSheet::kTiles + ContactSheet::kColumns - 1) / ContactSheet::kColumns;
}  // namespace

const char* const ContactSheet::kTileNames[kTiles] = {"flag", "cubes", "model", "spheres", "springs", "flight"};

ContactSheet::ContactSheet(std::string path_, const PlaylistTracker& tracker_, uint32_t frameMs_)
    : path(std::move(path_)), tracker(tracker_), frameMs(frameMs_)
{
}

bool ContactSheet::Prepare()
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // A bare file name has an empty parent and means the current folder, so it is not checked. A
    // missing folder is reported before the run instead of after it.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "handset: cannot write the contact sheet %s: there is no folder %s\n", path.c_str(),
                     folder.c_str());
        failed = true;
        return false;
    }
    return true;
}

uint32_t ContactSheet::SheetWidth(uint32_t frameWidth) { return kColumns * frameWidth + (kColumns - 1) * kGap; }

uint32_t ContactSheet::SheetHeight(uint32_t frameHeight)
{
    return kRows * (frameHeight + TileLabel::kHeight) + (kRows - 1) * kGap;
}

// Copies the pixels, as the bitmap is drawn over by later frames. Width and height are shared by
// all tiles, so the frames of a run must have one size.
void ContactSheet::Take(int tile, const Bitmap& bitmap, uint64_t frame)
{
    tiles[tile].taken = true;
    tiles[tile].frame = frame;
    width = bitmap.Width();
    height = bitmap.Height();
    tiles[tile].rgb.resize(static_cast<size_t>(width) * height * 3);
    for (uint32_t row = 0; row < height; ++row) {
        bitmap.RowAsRgb8(row, tiles[tile].rgb.data() + static_cast<size_t>(row) * width * 3);
    }
}

bool ContactSheet::WantsPixels(uint64_t frame) const
{
    // Known before the frame: the tile frame of a time at rest lies after its first
    // frame, and that of the flight after the flight's first frame.
    if (resting && frame == restMiddle && !tiles[restScene].taken) {
        return true;
    }
    // A flightStart of 0 means no flight is under way, which works because frames count from 1.
    // The sum is the frame's place in the flight: with a start at 500, frame 509 is the tenth.
    return flightStart != 0 && !tiles[kFlightTile].taken && frame - flightStart + 1 >= kFlightFrame;
}

void ContactSheet::Present(const Bitmap& bitmap, uint64_t frame)
{
    presentedAny = true;
    if (tracker.Flying()) {
        // Ends the rest, so landing starts a new one even if the scene is the same as before.
        resting = false;
        if (flightStart == 0) {
            flightStart = frame;
        }
        if (!tiles[kFlightTile].taken && frame - flightStart + 1 >= kFlightFrame) {
            Take(kFlightTile, bitmap, frame);
        }
        return;
    }
    // A flight that ended before its tile frame is forgotten, and the next one counts from its own
    // start.
    flightStart = 0;
    int scene = tracker.Scene();
    // A change of scene without a flight between also starts a new rest.
    if (!resting || scene != restScene) {
        // A time at rest begins with this frame; its middle lies half its length ahead,
        // and never at this frame, whose pixels nobody asked for.
        resting = true;
        restScene = scene;
        uint64_t rest = tracker.FramesUntilFlight(frameMs, kLongestRest);
        // A rest of 1000 frames beginning at frame 1 has its middle at 501; one of a single frame
        // is pushed to the next frame by the max. With 0 no frame matches, and the scene waits for
        // a later rest.
        restMiddle = rest == 0 ? 0 : frame + std::max<uint64_t>(1, rest / 2);
    }
    if (frame == restMiddle && !tiles[scene].taken) {
        Take(scene, bitmap, frame);
    }
}

void ContactSheet::Finish()
{
    if (!presentedAny) {
        // No run happened (the applet did not start): why is said already, and no
        // scene was missed.
        failed = true;
        return;
    }
    std::string missing;
    for (int tile = 0; tile < kTiles; ++tile) {
        if (!tiles[tile].taken) {
            missing += (missing.empty() ? "" : ", ") + std::string(kTileNames[tile]);
        }
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "handset: no contact sheet written: the run ended before it showed %s\n",
                     missing.c_str());
        failed = true;
        return;
    }
    uint32_t sheetWidth = SheetWidth(width);
    uint32_t sheetHeight = SheetHeight(height);
    // Filled with zeros, so the gaps stay black, as do the label strips when there is no label.
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 3, 0);
    std::string why;
    std::unique_ptr<TileLabel> label = TileLabel::Open(&why);
    // Missing labels do not fail the sheet; it is written without them.
    if (label == nullptr) {
        std::fprintf(stderr, "handset: the contact sheet's tiles are not labelled: %s\n", why.c_str());
    }
    for (int tile = 0; tile < kTiles; ++tile) {
        uint32_t left = (static_cast<uint32_t>(tile) % kColumns) * (width + kGap);
        // Each grid row is a picture, its label strip and a gap. In three columns, tile 4 would
        // sit in column 1 of row 1.
        uint32_t top = (static_cast<uint32_t>(tile) / kColumns) * (height + TileLabel::kHeight + kGap);
        for (uint32_t row = 0; row < height; ++row) {
            const uint8_t* source = tiles[tile].rgb.data() + static_cast<size_t>(row) * width * 3;
            std::copy(source, source + static_cast<size_t>(width) * 3,
                      sheet.begin() + static_cast<ptrdiff_t>(((top + row) * sheetWidth + left) * 3));
        }
        if (label != nullptr) {
            const std::string frame = std::to_string(tiles[tile].frame);
            // Draws into the strip right below the picture. The stride is that of the whole sheet,
            // since the next pixel row lies a full sheet width further on.
            label->Draw(std::string(kTileNames[tile]) + " \u00b7 frame " + frame, std::string(kTileNames[tile]) + " " + frame,
                        sheet.data() + (static_cast<size_t>(top + height) * sheetWidth + left) * 3, width,
                        static_cast<size_t>(sheetWidth) * 3);
        }
    }
    std::string error;
    if (!PngSnapshots::WriteRgb8(sheet.data(), sheetWidth, sheetHeight, path, &error)) {
        std::fprintf(stderr, "handset: cannot write the contact sheet %s: %s\n", path.c_str(), error.c_str());
        failed = true;
        return;
    }
    std::string frames;
    for (int tile = 0; tile < kTiles; ++tile) {
        frames += (tile == 0 ? "" : ", ") + std::string(kTileNames[tile]) + " " + std::to_string(tiles[tile].frame);
    }
    std::fprintf(stderr, "handset: contact sheet written to %s (frames: %s)\n", path.c_str(), frames.c_str());
}
