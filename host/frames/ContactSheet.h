// One picture of a whole playlist cycle: a frame from the middle of each scene's time at
// rest (the camera still, between its flight in and its flight out), in playlist order,
// then one frame of the first camera flight, tiled kColumns across with kGap pixels of
// black between tiles, each with a band under it that names its scene and frame. Which scene a frame shows and when the camera will move come from
// the handset's model of the applet's scene clock, so this needs the virtual clock: there
// the model knows ahead when the camera will leave (unless a key comes first, in which
// case a later visit of the scene gives its tile).
#ifndef DEMO3D_HOST_CONTACT_SHEET_H
#define DEMO3D_HOST_CONTACT_SHEET_H

#include <cstdint>
#include <string>
#include <vector>

#include "PlaylistClock.h"
#include "Presenter.h"

class PlaylistTracker;

class ContactSheet : public Presenter {
public:
    static constexpr int kTiles = PlaylistClock::kScenes + 1;
    static constexpr uint32_t kColumns = 3;
    static constexpr uint32_t kGap = 4;
    // The flight's tile: this many frames into the first flight, with the scene still
    // large enough to see it leave.
    static constexpr uint64_t kFlightFrame = 60;
    static_assert(kFlightFrame > 1, "the flight's first frame tells when its tile comes: it cannot be the tile");
    // The playlist's scenes, in its order, and then the flight.
    static const char* const kTileNames[kTiles];

    ContactSheet(std::string path, const PlaylistTracker& tracker, uint32_t frameMs);

    // Whether the sheet's folder is there, so that a long run does not end in a sheet
    // that cannot be written; false (and said why) when it is not.
    bool Prepare();
    // Only the frames that may become tiles are read back.
    bool WantsPixels(uint64_t frame) const override;
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    // Writes the sheet once every tile is there; otherwise says which are missing (when
    // frames came at all).
    void Finish() override;
    bool Failed() const override { return failed; }

    // The sheet's size for frames of this size.
    static uint32_t SheetWidth(uint32_t width);
    static uint32_t SheetHeight(uint32_t height);

private:
    struct Tile {
        bool taken = false;
        uint64_t frame = 0;
        std::vector<uint8_t> rgb;  // 8-bit RGB, as the snapshots are written
    };

    void Take(int tile, const Bitmap& bitmap, uint64_t frame);

    std::string path;
    const PlaylistTracker& tracker;
    uint32_t frameMs;
    uint32_t width = 0;
    uint32_t height = 0;
    Tile tiles[kTiles];
    bool resting = false;
    int restScene = -1;
    uint64_t restMiddle = 0;  // 0: this time at rest has no frame for a tile
    uint64_t flightStart = 0;  // 0: the camera is not flying
    bool presentedAny = false;
    bool failed = false;
};

#endif
