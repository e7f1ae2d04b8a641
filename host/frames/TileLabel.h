// The line under each contact-sheet tile that says what it shows ("cubes · frame 2061"),
// drawn with FreeType in the handset's font, light on the sheet's black.
#ifndef DEMO3D_HOST_TILE_LABEL_H
#define DEMO3D_HOST_TILE_LABEL_H

#include <cstdint>
#include <memory>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class TileLabel {
public:
    // The band's height under each tile.
    static constexpr uint32_t kHeight = 14;
    static constexpr uint8_t kColour[3] = {0xF1, 0xF3, 0xF6};

    // Null, with why set, when there is no font or FreeType cannot read it.
    static std::unique_ptr<TileLabel> Open(std::string* why);
    ~TileLabel();
    TileLabel(const TileLabel&) = delete;
    TileLabel& operator=(const TileLabel&) = delete;

    // The first of the texts that fits the band's width at a readable size (else the last,
    // as large as fits), centred in the band of `width` pixels of 8-bit RGB at rgb, rows
    // `stride` bytes apart.
    void Draw(const std::string& text, const std::string& shorter, uint8_t* rgb, uint32_t width, size_t stride);

private:
    TileLabel(FT_LibraryRec_* library, FT_FaceRec_* face);
    // The text's width in pixels at the face's current size.
    uint32_t Measure(const std::string& text);

    FT_LibraryRec_* library;
    FT_FaceRec_* face;
};

#endif
