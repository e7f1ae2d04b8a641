/*
 * Renders a one-line caption into a fixed-height band of an RGB buffer. Open finds a font file and
 * loads it into a FreeType library and face, which the object then owns. Draw picks a text and a
 * size by setting the face's pixel size and calling Measure, then renders the chosen glyphs one by
 * one and merges them into the band. Measure answers for whatever size was set last, so the size
 * must be set before it is called.
 */
#include "TileLabel.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "FontFile.h"
#include "MessageText.h"

namespace {

constexpr uint32_t kLargest = 11;   // pixels a line, with room above and below in the band
constexpr uint32_t kReadable = 8;   // the smallest size at which the longer text is taken
constexpr uint32_t kSmallest = 5;

// Unicode code points of UTF-8 text (the labels are ASCII and the middle dot).
std::u32string CodePoints(const std::string& text)
{
    std::u32string points;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the lead byte's length bits: 0x1F, 0x0F or 0x07 for two, three or four
        // bytes. The middle dot, C2 B7, gives 2, then 2 << 6 | 0x37 = 0xB7.
        char32_t point = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (size_t i = 1; i < length && at + i < text.size(); ++i) {
            point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
        }
        points += point;
        at += length;
    }
    return points;
}

}  // namespace

constexpr uint8_t TileLabel::kColour[3];

std::unique_ptr<TileLabel> TileLabel::Open(std::string* why)
{
    const std::string path = FontFile::Find(why);
    if (path.empty()) {
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *why = "FreeType does not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        *why = "FreeType cannot read " + MessageText::Quoted(path);
        return nullptr;
    }
    return std::unique_ptr<TileLabel>(new TileLabel(library, face));
}

TileLabel::TileLabel(FT_LibraryRec_* library_, FT_FaceRec_* face_) : library(library_), face(face_) {}

TileLabel::~TileLabel()
{
    // The face belongs to the library, whose release would free it too, so the face has to go
    // first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

uint32_t TileLabel::Measure(const std::string& text)
{
    long advance = 0;
    for (char32_t point : CodePoints(text)) {
        if (FT_Load_Char(face, point, FT_LOAD_DEFAULT) == 0) {
            advance += face->glyph->advance.x;
        }
    }
    // Advances are in 64ths of a pixel; the sum is cut to whole pixels once, not glyph by glyph.
    return static_cast<uint32_t>(advance >> 6);
}

void TileLabel::Draw(const std::string& text, const std::string& shorter, uint8_t* rgb, uint32_t width, size_t stride)
{
    const uint32_t room = width > 4 ? width - 4 : width;
    std::string chosen = shorter;
    uint32_t pixels = kSmallest;
    // At each size from 8 up the longer text is tried before the shorter. When nothing fits even
    // at 5, the shorter text is drawn at 5 and clipped.
    for (uint32_t size = kLargest; size >= kSmallest; --size) {
        FT_Set_Pixel_Sizes(face, 0, size);
        if (size >= kReadable && Measure(text) <= room) {
            chosen = text;
            pixels = size;
            break;
        }
        if (Measure(shorter) <= room) {
            pixels = size;
            break;
        }
    }
    FT_Set_Pixel_Sizes(face, 0, pixels);
    const uint32_t measured = Measure(chosen);
    long penX = static_cast<long>(width > measured ? (width - measured) / 2 : 0);
    // The baseline where the font's ascent and descent sit centred in the band.
    const long ascent = face->size->metrics.ascender >> 6;
    const long descent = -(face->size->metrics.descender >> 6);
    // FreeType's descender is negative, hence the sign change above. With ascent 9 and descent 3
    // in 14 rows, the baseline is (14 - 12) / 2 + 9 = 10.
    const long baseline = (static_cast<long>(kHeight) - (ascent + descent)) / 2 + ascent;
    for (char32_t point : CodePoints(chosen)) {
        if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& coverage = glyph->bitmap;
        for (unsigned row = 0; row < coverage.rows; ++row) {
            const long y = baseline - glyph->bitmap_top + static_cast<long>(row);
            if (y < 0 || y >= static_cast<long>(kHeight)) {
                continue;
            }
            for (unsigned column = 0; column < coverage.width; ++column) {
                const long x = penX + glyph->bitmap_left + static_cast<long>(column);
                if (x < 0 || x >= static_cast<long>(width)) {
                    continue;
                }
                // Rows of the glyph bitmap are pitch bytes apart, which can be more than its
                // width.
                const unsigned cover = coverage.buffer[static_cast<long>(row) * coverage.pitch + column];
                uint8_t* pixel = rgb + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
                for (int channel = 0; channel < 3; ++channel) {
                    // Taking the maximum keeps a glyph's faint edge from darkening a neighbour it
                    // overlaps. Adding 127 rounds to nearest: 241 at coverage 128 gives 121.
                    pixel[channel] = static_cast<uint8_t>(
                        std::max<unsigned>(pixel[channel], (kColour[channel] * cover + 127) / 255));
                }
            }
        }
        penX += glyph->advance.x >> 6;
    }
}
