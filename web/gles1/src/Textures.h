// Texture objects by name: the WebGL texture behind each, the levels that ES 1.0's
// completeness rule looks at, and the sampler settings. Name 0 is a real object, as GL's
// default texture is.
#ifndef DEMO3D_ES1_TEXTURES_H
#define DEMO3D_ES1_TEXTURES_H

#include "GlFunctions.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace es1 {

constexpr int kMaxTextureLevels = 12;  // 2048 x 2048 and its mipmaps
constexpr GLsizei kMaxTextureSize = 1 << (kMaxTextureLevels - 1);

struct TextureLevel {
    bool defined = false;
    GLsizei width = 0;
    GLsizei height = 0;
    GLenum baseFormat = 0;
};

struct TextureObject {
    GLuint webGlName = 0;
    std::array<TextureLevel, kMaxTextureLevels> levels{};
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_REPEAT;
    GLenum wrapT = GL_REPEAT;

    // Level 0 defined and, for a mipmapped filter, every level down to 1x1 with halved
    // sizes and the same format.
    bool Complete() const;
    GLenum BaseFormat() const { return levels[0].baseFormat; }
};

// WebGL 2 gives every level a sized format from its type, and a texture whose levels
// differ is incomplete; ES 1.0 looks at the base format only. So every level is stored in
// the 8-bit format of its base format, and packed 16-bit pixels are widened on upload.
GLenum StorageFormat(GLenum baseFormat);
// glTexImage2D (sub = false) or glTexSubImage2D of pixels in any ES 1.0 format and type,
// the bound texture's level stored as StorageFormat says. unpackAlignment is the
// program's; scratch holds the widened pixels.
void UploadLevel(bool sub, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                 const void* pixels, GLint unpackAlignment, std::vector<unsigned char>& scratch);

class TextureTable {
public:
    TextureTable() = default;
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;
    ~TextureTable();

    // Makes the default object; false when WebGL gives no texture.
    bool Initialise();
    // Fills names with ones not in use, marking them used.
    void Generate(GLsizei count, GLuint* names);
    // The object of a name, made on first bind; null when WebGL gives no texture.
    TextureObject* Bind(GLuint name);
    TextureObject* Find(GLuint name);
    // Deleting returns the name to the pool; deleting 0 or an unused name does nothing.
    void Delete(GLuint name);
    void DestroyAll();
    std::vector<unsigned char>& Scratch() { return scratch; }

private:
    std::vector<unsigned char> scratch;
    std::unordered_map<GLuint, TextureObject> objects;
    std::vector<GLuint> reserved;  // generated, not yet bound
    GLuint nextName = 1;
};

// The ES 1.0 paletted formats (GL_PALETTE4_RGB8_OES ... GL_PALETTE8_RGB5_A1_OES) decoded
// into the packed pixels of their palette's type, one level after another.
struct PalettedImage {
    GLenum format = 0;  // RGB or RGBA
    GLenum type = 0;    // UNSIGNED_BYTE or a packed 16-bit type
    size_t bytesPerPixel = 0;
};

bool IsPalettedFormat(GLenum format);
PalettedImage DescribePaletted(GLenum format);
// Bytes a paletted image of the given level count needs: palette and every level's indices.
size_t PalettedImageSize(GLenum format, GLsizei width, GLsizei height, int levelCount);
// The pixels of one level; the caller checked the size first.
void DecodePalettedLevel(GLenum format, const unsigned char* data, GLsizei width, GLsizei height, int level,
                         std::vector<unsigned char>& pixels);

}  // namespace es1

#endif
