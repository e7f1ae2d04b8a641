#include "Textures.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace es1 {

bool TextureObject::Complete() const
{
    const TextureLevel& base = levels[0];
    if (!base.defined || base.width <= 0 || base.height <= 0) {
        return false;
    }
    const bool mipmapped = minFilter != GL_NEAREST && minFilter != GL_LINEAR;
    if (!mipmapped) {
        return true;
    }
    GLsizei width = base.width;
    GLsizei height = base.height;
    for (int level = 1; level < kMaxTextureLevels; ++level) {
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
    return width == 1 && height == 1;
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
        while (objects.count(nextName) != 0 || std::find(reserved.begin(), reserved.end(), nextName) != reserved.end() ||
               nextName == 0) {
            ++nextName;
        }
        reserved.push_back(nextName);
        names[index] = nextName++;
    }
}

TextureObject* TextureTable::Bind(GLuint name)
{
    auto found = objects.find(name);
    if (found != objects.end()) {
        return &found->second;
    }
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
    pixels.resize(texels * layout.entryBytes);
    for (size_t texel = 0; texel < texels; ++texel) {
        size_t index = 0;
        if (layout.indexBits == 8) {
            index = indices[texel];
        } else {
            // The first of each pair of texels is in the high nibble.
            const unsigned char pair = indices[texel / 2];
            index = (texel % 2 == 0) ? (pair >> 4) : (pair & 0x0f);
        }
        std::copy_n(palette + index * layout.entryBytes, layout.entryBytes, pixels.data() + texel * layout.entryBytes);
    }
    // Palette entries of the 16-bit types are stored little-end first; the packed WebGL
    // upload wants native 16-bit values, which on WebAssembly are little-endian as well.
}

}  // namespace es1
