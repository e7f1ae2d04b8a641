/*
 * Maps the program's texture names to WebGL textures and converts pixels on their way to WebGL. A
 * name is first only reserved by Generate; Bind creates the texture behind it and moves the name
 * from the reserved list to the object map. UploadLevel acts on whichever texture is bound and
 * does not fill in the TextureLevel records, which Complete relies on. Paletted images are decoded
 * a level at a time into the format and type that DescribePaletted reports, which UploadLevel
 * accepts. The calls that reach GL need a current context.
 */
#include "Textures.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace es1 {

bool TextureObject::Complete() const
{
    const TextureLevel& base = levels[0];
    if (!base.defined || base.width <= 0 || base.height <= 0) {
        return false;
    }
    // The default minFilter is a mipmapped one, so a new object with just a level 0 larger than
    // 1x1 is not complete.
    const bool mipmapped = minFilter != GL_NEAREST && minFilter != GL_LINEAR;
    if (!mipmapped) {
        return true;
    }
    GLsizei width = base.width;
    GLsizei height = base.height;
    for (int level = 1; level < kMaxTextureLevels; ++level) {
        // Tested before the next level is looked at, so a 1x1 base needs no others and levels past
        // 1x1 are ignored.
        if (width == 1 && height == 1) {
            return true;
        }
        width = std::max<GLsizei>(1, width / 2);
        height = std::max<GLsizei>(1, height / 2);
        const TextureLevel& next = levels[static_cast<size_t>(level)];
        if (!next.defined || next.width != width || next.height != height || next.baseFormat != base.baseFormat) {
            return false;
        }
    }
    // A 2048 base reaches 1 at level 11, the last one, and the loop ends before its own test sees
    // that. A larger base fails here.
    return width == 1 && height == 1;
}

GLenum StorageFormat(GLenum baseFormat)
{
    switch (baseFormat) {
    case GL_RGB: return GL_RGB8;
    case GL_RGBA: return GL_RGBA8;
    default: return baseFormat;  // alpha and luminance formats take bytes only
    }
}

namespace {

// A channel of b bits widened to 8 with rounding, as GL converts it through [0, 1].
unsigned Widen(unsigned value, unsigned bits)
{
    // Adding half of max before dividing rounds to nearest: 16 of 5 bits gives (4080 + 15) / 31 =
    // 132, and 31 gives 255.
    const unsigned max = (1u << bits) - 1u;
    return (value * 255u + max / 2u) / max;
}

void WidenPixel(GLenum type, uint16_t v, unsigned char* out)
{
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
        out[0] = static_cast<unsigned char>(Widen(v >> 11u, 5));
        out[1] = static_cast<unsigned char>(Widen((v >> 5u) & 63u, 6));
        out[2] = static_cast<unsigned char>(Widen(v & 31u, 5));
        break;
    case GL_UNSIGNED_SHORT_4_4_4_4:
        for (unsigned channel = 0; channel < 4; ++channel) {
            // 255 / 15 is exactly 17, so four bits widen without rounding: 8 becomes 136.
            out[channel] = static_cast<unsigned char>(((v >> (12u - 4u * channel)) & 15u) * 17u);
        }
        break;
    default:  // GL_UNSIGNED_SHORT_5_5_5_1
        out[0] = static_cast<unsigned char>(Widen(v >> 11u, 5));
        out[1] = static_cast<unsigned char>(Widen((v >> 6u) & 31u, 5));
        out[2] = static_cast<unsigned char>(Widen((v >> 1u) & 31u, 5));
        out[3] = static_cast<unsigned char>((v & 1u) != 0 ? 255u : 0u);
        break;
    }
}

}  // namespace

void UploadLevel(bool sub, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                 const void* pixels, GLint unpackAlignment, std::vector<unsigned char>& scratch)
{
    const bool packed = type != GL_UNSIGNED_BYTE;
    if (packed && pixels != nullptr) {
        const size_t channels = format == GL_RGB ? 3 : 4;
        const size_t alignment = static_cast<size_t>(unpackAlignment);
        // Source rows are padded to the program's alignment: 3 pixels take 6 bytes, and alignment
        // 4 makes that 8.
        const size_t rowBytes = (static_cast<size_t>(width) * 2 + alignment - 1) / alignment * alignment;
        scratch.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
        const unsigned char* rows = static_cast<const unsigned char*>(pixels);
        unsigned char* out = scratch.data();
        for (GLsizei row = 0; row < height; ++row) {
            for (GLsizei column = 0; column < width; ++column, out += channels) {
                uint16_t value;
                // Copied bytewise because the program's pointer may not be aligned for uint16_t.
                std::memcpy(&value, rows + static_cast<size_t>(row) * rowBytes + static_cast<size_t>(column) * 2,
                            sizeof value);
                WidenPixel(type, value, out);
            }
        }
        pixels = scratch.data();
        // The widened rows have no padding. Three RGB pixels are 9 bytes, and under alignment 4 GL
        // would step 12 and skew the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    if (sub) {
        glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(StorageFormat(format)), width, height, 0, format,
                     GL_UNSIGNED_BYTE, pixels);
    }
    if (packed && pixels != nullptr) glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
}

TextureTable::~TextureTable()
{
    DestroyAll();
}

bool TextureTable::Initialise()
{
    reserved.reserve(64);
    return Bind(0) != nullptr;
}

void TextureTable::Generate(GLsizei count, GLuint* names)
{
    for (GLsizei index = 0; index < count; ++index) {
        // A name can be in objects without having been generated, if the program bound it
        // directly: after binding 1 and 2, the first name given is 3. Zero is skipped because it
        // is the default texture. nextName only moves forward, so a deleted name does not come
        // back until the counter wraps.
        while (objects.count(nextName) != 0 || std::find(reserved.begin(), reserved.end(), nextName) != reserved.end() ||
               nextName == 0) {
            ++nextName;
        }
        reserved.push_back(nextName);
        names[index] = nextName++;
    }
}

// A known name returns its object without a glBindTexture call, while a new one is left bound to
// GL_TEXTURE_2D. The pointer survives later inserts, as unordered_map does not move its elements,
// but not the object's deletion.
TextureObject* TextureTable::Bind(GLuint name)
{
    auto found = objects.find(name);
    if (found != objects.end()) {
        return &found->second;
    }
    // Asking WebGL first means a failure adds no entry and leaves the name reserved.
    GLuint webGlName = 0;
    glGenTextures(1, &webGlName);
    if (webGlName == 0) {
        return nullptr;
    }
    TextureObject& object = objects[name];
    object.webGlName = webGlName;
    // WebGL's defaults differ from nothing here, but its wrap and filter state lives on the
    // texture, so set it from the object once.
    glBindTexture(GL_TEXTURE_2D, webGlName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(object.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(object.magFilter));
    reserved.erase(std::remove(reserved.begin(), reserved.end(), name), reserved.end());
    return &object;
}

TextureObject* TextureTable::Find(GLuint name)
{
    auto found = objects.find(name);
    return found == objects.end() ? nullptr : &found->second;
}

// The reserved list is cleaned first so that a name generated but never bound is freed too. Name 0
// keeps its object.
void TextureTable::Delete(GLuint name)
{
    reserved.erase(std::remove(reserved.begin(), reserved.end(), name), reserved.end());
    if (name == 0) {
        return;
    }
    auto found = objects.find(name);
    if (found == objects.end()) {
        return;
    }
    glDeleteTextures(1, &found->second.webGlName);
    objects.erase(found);
}

// This removes the default object as well, so name 0 has none until it is bound again. A second
// call finds an empty map and makes no GL calls.
void TextureTable::DestroyAll()
{
    for (auto& entry : objects) {
        glDeleteTextures(1, &entry.second.webGlName);
    }
    objects.clear();
    reserved.clear();
}

namespace {

struct PaletteLayout {
    int indexBits;
    size_t entryBytes;
    PalettedImage image;
};

PaletteLayout LayoutOf(GLenum format)
{
    switch (format) {
    case GL_PALETTE4_RGB8_OES: return {4, 3, {GL_RGB, GL_UNSIGNED_BYTE, 3}};
    case GL_PALETTE4_RGBA8_OES: return {4, 4, {GL_RGBA, GL_UNSIGNED_BYTE, 4}};
    case GL_PALETTE4_R5_G6_B5_OES: return {4, 2, {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}};
    case GL_PALETTE4_RGBA4_OES: return {4, 2, {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2}};
    case GL_PALETTE4_RGB5_A1_OES: return {4, 2, {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2}};
    case GL_PALETTE8_RGB8_OES: return {8, 3, {GL_RGB, GL_UNSIGNED_BYTE, 3}};
    case GL_PALETTE8_RGBA8_OES: return {8, 4, {GL_RGBA, GL_UNSIGNED_BYTE, 4}};
    case GL_PALETTE8_R5_G6_B5_OES: return {8, 2, {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}};
    case GL_PALETTE8_RGBA4_OES: return {8, 2, {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2}};
    case GL_PALETTE8_RGB5_A1_OES: return {8, 2, {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2}};
    default: return {0, 0, {}};
    }
}

// Rounding up happens once per level, not per row: 3 x 3 texels of 4 bits are 36 bits, so 5 bytes.
size_t LevelIndexBytes(int indexBits, GLsizei width, GLsizei height)
{
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    return (texels * static_cast<size_t>(indexBits) + 7) / 8;
}

GLsizei LevelSize(GLsizei size, int level)
{
    return std::max<GLsizei>(1, size >> level);
}

}  // namespace

bool IsPalettedFormat(GLenum format)
{
    return LayoutOf(format).indexBits != 0;
}

PalettedImage DescribePaletted(GLenum format)
{
    return LayoutOf(format).image;
}

// GL_PALETTE4_RGB8_OES at 4 x 4 with three levels takes 16 * 3 = 48 bytes of palette, then 8, 2
// and 1 bytes of indices, 59 in all.
size_t PalettedImageSize(GLenum format, GLsizei width, GLsizei height, int levelCount)
{
    const PaletteLayout layout = LayoutOf(format);
    size_t total = (size_t{1} << layout.indexBits) * layout.entryBytes;
    for (int level = 0; level < levelCount; ++level) {
        total += LevelIndexBytes(layout.indexBits, LevelSize(width, level), LevelSize(height, level));
    }
    return total;
}

void DecodePalettedLevel(GLenum format, const unsigned char* data, GLsizei width, GLsizei height, int level,
                         std::vector<unsigned char>& pixels)
{
    const PaletteLayout layout = LayoutOf(format);
    const unsigned char* palette = data;
    const unsigned char* indices = data + (size_t{1} << layout.indexBits) * layout.entryBytes;
    for (int earlier = 0; earlier < level; ++earlier) {
        indices += LevelIndexBytes(layout.indexBits, LevelSize(width, earlier), LevelSize(height, earlier));
    }
    const GLsizei levelWidth = LevelSize(width, level);
    const GLsizei levelHeight = LevelSize(height, level);
    const size_t texels = static_cast<size_t>(levelWidth) * static_cast<size_t>(levelHeight);
    // Rows are written without padding, so byte pixels from here need an unpack alignment of 1
    // when uploaded.
    pixels.resize(texels * layout.entryBytes);
    for (size_t texel = 0; texel < texels; ++texel) {
        size_t index = 0;
        if (layout.indexBits == 8) {
            index = indices[texel];
        } else {
            // The first of each pair of texels is in the high nibble.
            const unsigned char pair = indices[texel / 2];
            // Pairs run on across row ends: at width 3 the second row starts with texel 3, in the
            // low nibble of byte 1.
            index = (texel % 2 == 0) ? (pair >> 4) : (pair & 0x0f);
        }
        std::copy_n(palette + index * layout.entryBytes, layout.entryBytes, pixels.data() + texel * layout.entryBytes);
    }
    // Palette entries of the 16-bit types are stored little-end first; the packed WebGL
    // upload wants native 16-bit values, which on WebAssembly are little-endian as well.
}

}  // namespace es1
