// Texture objects, images (plain, paletted and copied), parameters and the environment.
#include "EntryCommon.h"

#include <vector>

using es1::FromFixed;

namespace {

// The five unsized formats of ES 1.0. Sized formats such as GL_RGBA8 are refused, though WebGL 2
// knows them.
bool IsBaseFormat(GLenum format)
{
    return format == GL_ALPHA || format == GL_RGB || format == GL_RGBA || format == GL_LUMINANCE ||
           format == GL_LUMINANCE_ALPHA;
}

bool IsPixelType(GLenum type)
{
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 ||
           type == GL_UNSIGNED_SHORT_5_5_5_1;
}

// Call it after IsPixelType: the default branch accepts any type, which is right only when
// GL_UNSIGNED_BYTE is the one left. GL_RGBA with 5_6_5 fails, as that type has no room for alpha.
bool TypeFitsFormat(GLenum format, GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5: return format == GL_RGB;
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1: return format == GL_RGBA;
    default: return true;
    }
}

bool IsPowerOfTwo(GLsizei size)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // would pass that test too, so it is excluded first.
    return size > 0 && (size & (size - 1)) == 0;
}

// Level and size within the limits, power-of-two sizes (0 allowed), border 0.
bool ValidImageGeometry(GLint level, GLsizei width, GLsizei height, GLint border)
{
    // The level is checked before it is used as a shift count below, since shifting by a negative
    // amount is undefined.
    if (level < 0 || level >= es1::kMaxTextureLevels || border != 0) return false;
    // Each level may be half as large as the one before: a limit of 1024 at level 0 becomes 128 at
    // level 3.
    const GLsizei limit = es1::kMaxTextureSize >> level;
    const auto sizeOk = [limit](GLsizei size) { return size == 0 || (IsPowerOfTwo(size) && size <= limit); };
    return width >= 0 && height >= 0 && sizeOk(width) && sizeOk(height);
}

// Looks up the texture of the active unit by name. The result can be null, and callers then return
// without recording an error.
es1::TextureObject* BoundTexture(Es1Context& c)
{
    return c.textures.Find(c.units[static_cast<size_t>(c.activeTexture)].boundName);
}

// Keeps the size and format that later sub-image calls are checked against. The level is used as
// an index unchecked, so callers validate it first.
void RecordLevel(es1::TextureObject& texture, GLint level, GLsizei width, GLsizei height, GLenum baseFormat)
{
    es1::TextureLevel& record = texture.levels[static_cast<size_t>(level)];
    // An image with a zero side counts as undefined, so a later sub-image call on that level gets
    // GL_INVALID_OPERATION.
    record.defined = width > 0 && height > 0;
    record.width = width;
    record.height = height;
    record.baseFormat = baseFormat;
}

// Each case checks the value before it stores it, and every error returns early, so WebGL is
// called only with a pair that has just been recorded.
void SetTexParameter(GLenum target, GLenum pname, GLenum value)
{
    ES1_CONTEXT_OR_RETURN();
    if (target != GL_TEXTURE_2D) return c->SetError(GL_INVALID_ENUM);
    es1::TextureObject* texture = BoundTexture(*c);
    if (texture == nullptr) return;
    switch (pname) {
    case GL_TEXTURE_MIN_FILTER:
        // The mipmap filters are valid for shrinking only; the magnifying case below takes just
        // the first two.
        if (value != GL_NEAREST && value != GL_LINEAR && value != GL_NEAREST_MIPMAP_NEAREST &&
            value != GL_LINEAR_MIPMAP_NEAREST && value != GL_NEAREST_MIPMAP_LINEAR && value != GL_LINEAR_MIPMAP_LINEAR) {
            return c->SetError(GL_INVALID_ENUM);
        }
        texture->minFilter = value;
        break;
    case GL_TEXTURE_MAG_FILTER:
        if (value != GL_NEAREST && value != GL_LINEAR) return c->SetError(GL_INVALID_ENUM);
        texture->magFilter = value;
        break;
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        // Mirrored repeat is known to WebGL but is not part of ES 1.0, so it is refused.
        if (value != GL_REPEAT && value != GL_CLAMP_TO_EDGE) return c->SetError(GL_INVALID_ENUM);
        (pname == GL_TEXTURE_WRAP_S ? texture->wrapS : texture->wrapT) = value;
        break;
    default: return c->SetError(GL_INVALID_ENUM);
    }
    // Acts on the texture bound to WebGL's active unit, which es1_glActiveTexture and
    // es1_glBindTexture keep the same as the one looked up above.
    glTexParameteri(GL_TEXTURE_2D, pname, static_cast<GLint>(value));
    c->KeyChanged();  // the filter decides completeness
}

// The scalar and vector entry points meet here. vectorForm says whether params holds four values
// or only one; the colour needs four, so the scalar form gets GL_INVALID_ENUM for it instead of
// reading past its single value.
void SetTexEnv(GLenum target, GLenum pname, const GLfixed* params, bool vectorForm)
{
    ES1_CONTEXT_OR_RETURN();
    if (target != GL_TEXTURE_ENV) return c->SetError(GL_INVALID_ENUM);
    if (params == nullptr) return;
    es1::TextureUnitState& unit = c->units[static_cast<size_t>(c->activeTexture)];
    if (pname == GL_TEXTURE_ENV_MODE) {
        // Enums pass through the fixed-point form as their plain values.
        const GLenum mode = static_cast<GLenum>(params[0]);
        if (mode != GL_MODULATE && mode != GL_DECAL && mode != GL_BLEND && mode != GL_REPLACE && mode != GL_ADD) {
            return c->SetError(GL_INVALID_ENUM);
        }
        unit.envMode = mode;
        c->KeyChanged();
        return;
    }
    if (pname == GL_TEXTURE_ENV_COLOR && vectorForm) {
        for (size_t index = 0; index < 4; ++index) {
            const float value = FromFixed(params[index]);
            unit.envColor[index] = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        }
        // The unit groups follow one another, so unit 1 marks kUnit0 + 1. A new colour changes
        // only that group, while a new mode changes the key.
        c->Changed(es1::group::kUnit0 + static_cast<size_t>(c->activeTexture));
        return;
    }
    c->SetError(GL_INVALID_ENUM);
}

}  // namespace

extern "C" {

void es1_glGenTextures(GLsizei n, GLuint* textures)
{
    ES1_CONTEXT_OR_RETURN();
    if (n < 0) return c->SetError(GL_INVALID_VALUE);
    if (textures == nullptr) return;
    c->textures.Generate(n, textures);
}

void es1_glBindTexture(GLenum target, GLuint texture)
{
    ES1_CONTEXT_OR_RETURN();
    if (target != GL_TEXTURE_2D) return c->SetError(GL_INVALID_ENUM);
    es1::TextureUnitState& unit = c->units[static_cast<size_t>(c->activeTexture)];
    // Binding the same name again costs nothing, provided its object still exists; otherwise Bind
    // must run.
    if (unit.boundName == texture && c->textures.Find(texture) != nullptr) return;
    // Done before the unit is changed, so a failure leaves the earlier binding in place.
    es1::TextureObject* object = c->textures.Bind(texture);
    if (object == nullptr) return c->SetError(GL_OUT_OF_MEMORY);
    unit.boundName = texture;
    glBindTexture(GL_TEXTURE_2D, object->webGlName);
    c->KeyChanged();
}

void es1_glDeleteTextures(GLsizei n, const GLuint* textures)
{
    ES1_CONTEXT_OR_RETURN();
    if (n < 0) return c->SetError(GL_INVALID_VALUE);
    if (textures == nullptr) return;
    // Name 0 is the default texture. It must exist, as the result is used without a test, and the
    // loop below skips 0 so that it is never deleted.
    const GLuint defaultTexture = c->textures.Find(0)->webGlName;
    for (GLsizei index = 0; index < n; ++index) {
        const GLuint name = textures[index];
        if (name == 0) continue;
        // A bound texture that is deleted leaves its units with the default texture.
        for (int unit = 0; unit < es1::kTextureUnitCount; ++unit) {
            // The units are moved off the name before the object is deleted, so none is left
            // naming a texture that is gone. If a name is listed twice, the second pass finds no
            // unit holding it.
            if (c->units[static_cast<size_t>(unit)].boundName == name) {
                c->units[static_cast<size_t>(unit)].boundName = 0;
                // glBindTexture works on the active unit, so WebGL has to be switched to the unit
                // being cleared.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                glBindTexture(GL_TEXTURE_2D, defaultTexture);
            }
        }
        c->textures.Delete(name);
    }
    c->KeyChanged();
    // The loop may have left WebGL on another unit; this brings it back in line with
    // c->activeTexture, which the loop does not change.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(c->activeTexture));
}

void es1_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                      GLenum format, GLenum type, const void* pixels)
{
    ES1_CONTEXT_OR_RETURN();
    // Errors are told apart in a fixed order: unknown enums, then bad values, then combinations
    // that do not fit. Nothing is uploaded or recorded until all have passed.
    if (target != GL_TEXTURE_2D || !IsBaseFormat(format) || !IsPixelType(type)) return c->SetError(GL_INVALID_ENUM);
    if (!IsBaseFormat(static_cast<GLenum>(internalformat)) || !ValidImageGeometry(level, width, height, border)) {
        return c->SetError(GL_INVALID_VALUE);
    }
    // ES 1.0 converts nothing on upload, so both formats must be the same: GL_RGB data cannot
    // define a GL_RGBA level.
    if (static_cast<GLenum>(internalformat) != format || !TypeFitsFormat(format, type)) {
        return c->SetError(GL_INVALID_OPERATION);
    }
    es1::TextureObject* texture = BoundTexture(*c);
    if (texture == nullptr) return;
    // The false asks for a whole new level; es1_glTexSubImage2D passes true and its offsets to
    // replace a part of one.
    es1::UploadLevel(false, level, 0, 0, width, height, format, type, pixels, c->raster.unpackAlignment,
                     c->textures.Scratch());
    // Later sub-image calls must use this format and stay within this size.
    RecordLevel(*texture, level, width, height, format);
    c->KeyChanged();
}

void es1_glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                         GLenum format, GLenum type, const void* pixels)
{
    ES1_CONTEXT_OR_RETURN();
    if (target != GL_TEXTURE_2D || !IsBaseFormat(format) || !IsPixelType(type)) return c->SetError(GL_INVALID_ENUM);
    es1::TextureObject* texture = BoundTexture(*c);
    if (texture == nullptr) return;
    if (level < 0 || level >= es1::kMaxTextureLevels || width < 0 || height < 0 || xoffset < 0 || yoffset < 0) {
        return c->SetError(GL_INVALID_VALUE);
    }
    const es1::TextureLevel& record = texture->levels[static_cast<size_t>(level)];
    // The format must match the one the level was defined with, but the type may differ: a GL_RGB
    // level given as 5_6_5 can be updated with bytes.
    if (!record.defined || !TypeFitsFormat(format, type) || format != record.baseFormat) {
        return c->SetError(GL_INVALID_OPERATION);
    }
    // The far edge may touch the border: in a level 64 wide, an offset of 32 with a width of 32
    // fits, while an offset of 33 does not.
    if (xoffset + width > record.width || yoffset + height > record.height) return c->SetError(GL_INVALID_VALUE);
    // Placed after the checks, so an empty update with bad arguments still records its error.
    if (width == 0 || height == 0 || pixels == nullptr) return;
    es1::UploadLevel(true, level, xoffset, yoffset, width, height, format, type, pixels, c->raster.unpackAlignment,
                     c->textures.Scratch());
}

void es1_glCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                                GLint border, GLsizei imageSize, const void* data)
{
    ES1_CONTEXT_OR_RETURN();
    if (target != GL_TEXTURE_2D || !es1::IsPalettedFormat(internalformat)) return c->SetError(GL_INVALID_ENUM);
    // A paletted image carries levels 0 .. -level in one block.
    const int levelCount = 1 - level;
    // A level of -3 gives a count of 4, and 0 gives 1; a positive level is refused. Only level 0
    // is checked for size, since the others are derived from it and are never larger.
    if (level > 0 || levelCount > es1::kMaxTextureLevels || !ValidImageGeometry(0, width, height, border) ||
        imageSize < 0) {
        return c->SetError(GL_INVALID_VALUE);
    }
    // A longer block than needed is accepted, a shorter one is not. The cast is sound because
    // negative sizes were refused above.
    if (static_cast<size_t>(imageSize) < es1::PalettedImageSize(internalformat, width, height, levelCount) ||
        data == nullptr) {
        return c->SetError(GL_INVALID_VALUE);
    }
    es1::TextureObject* texture = BoundTexture(*c);
    if (texture == nullptr) return;
    const es1::PalettedImage image = es1::DescribePaletted(internalformat);
    std::vector<unsigned char> pixels;
    // Decoded rows follow each other without padding. Three GL_RGB texels take 9 bytes, which an
    // alignment of 4 would read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int index = 0; index < levelCount; ++index) {
        // Each side halves per level but stops at 1: for an 8 by 2 image, level 2 is 2 by 1.
        const GLsizei levelWidth = width >> index > 0 ? width >> index : 1;
        const GLsizei levelHeight = height >> index > 0 ? height >> index : 1;
        // Takes the size of level 0 and the start of the whole block each time, together with the
        // level's index. The vector is used again for every level.
        es1::DecodePalettedLevel(internalformat, static_cast<const unsigned char*>(data), width, height, index, pixels);
        es1::UploadLevel(false, index, 0, 0, levelWidth, levelHeight, image.format, image.type, pixels.data(), 1,
                         c->textures.Scratch());
        RecordLevel(*texture, index, levelWidth, levelHeight, image.format);
    }
    // Puts back the alignment the application chose; without it, later uploads would be read with
    // an alignment of 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, c->raster.unpackAlignment);
    c->KeyChanged();
}

void es1_glCompressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                   GLsizei height, GLenum format, GLsizei imageSize, const void* data)
{
    (void)level, (void)xoffset, (void)yoffset, (void)width, (void)height, (void)imageSize, (void)data;
    ES1_CONTEXT_OR_RETURN();
    // No call succeeds: a format that is not paletted is an unknown enum here, and a paletted one
    // gets the error below.
    if (target != GL_TEXTURE_2D || !es1::IsPalettedFormat(format)) return c->SetError(GL_INVALID_ENUM);
    // Paletted images are replaced whole, never in part.
    c->SetError(GL_INVALID_OPERATION);
}

void es1_glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                          GLsizei height, GLint border)
{
    ES1_CONTEXT_OR_RETURN();
    if (target != GL_TEXTURE_2D) return c->SetError(GL_INVALID_ENUM);
    if (!IsBaseFormat(internalformat) || !ValidImageGeometry(level, width, height, border)) {
        return c->SetError(GL_INVALID_VALUE);
    }
    es1::TextureObject* texture = BoundTexture(*c);
    if (texture == nullptr) return;
    const std::array<int, 4>& bits = c->ColorBits();
    // Red, green and blue decide the path; the alpha size is not looked at.
    if (bits[0] == 8 && bits[1] == 8 && bits[2] == 8) {
        // The level in the texture's one storage format, then the pixels copied into it.
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(es1::StorageFormat(internalformat)), width, height, 0,
                     internalformat, GL_UNSIGNED_BYTE, nullptr);
        // The level has been allocated by now, so an empty one has nothing left to copy.
        if (width > 0 && height > 0) glCopyTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, x, y, width, height);
    } else {
        // From a colour buffer of other sizes WebGL copies into its own format only.
        glCopyTexImage2D(GL_TEXTURE_2D, level, internalformat, x, y, width, height, 0);
    }
    // Recorded the same way on both paths, so later updates are checked against the format asked
    // for, not the one used for storage.
    RecordLevel(*texture, level, width, height, internalformat);
    c->KeyChanged();
}

void es1_glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                             GLsizei width, GLsizei height)
{
    ES1_CONTEXT_OR_RETURN();
    if (target != GL_TEXTURE_2D) return c->SetError(GL_INVALID_ENUM);
    es1::TextureObject* texture = BoundTexture(*c);
    if (texture == nullptr) return;
    if (level < 0 || level >= es1::kMaxTextureLevels || width < 0 || height < 0 || xoffset < 0 || yoffset < 0) {
        return c->SetError(GL_INVALID_VALUE);
    }
    const es1::TextureLevel& record = texture->levels[static_cast<size_t>(level)];
    // The level must have been defined before. No format is compared, as the pixels come from the
    // framebuffer and the caller names none.
    if (!record.defined) return c->SetError(GL_INVALID_OPERATION);
    if (xoffset + width > record.width || yoffset + height > record.height) return c->SetError(GL_INVALID_VALUE);
    // The size and format of the level stay as they were, so neither the record nor the key is
    // touched.
    glCopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, x, y, width, height);
}

void es1_glTexParameterx(GLenum target, GLenum pname, GLfixed param)
{
    // Enums pass through the fixed-point form as their plain values.
    SetTexParameter(target, pname, static_cast<GLenum>(param));
}

void es1_glTexEnvx(GLenum target, GLenum pname, GLfixed param)
{
    // The address of a single value is passed, so false keeps SetTexEnv from reading four.
    SetTexEnv(target, pname, &param, false);
}

void es1_glTexEnvxv(GLenum target, GLenum pname, const GLfixed* params)
{
    // The vector form can set the mode as well as the colour; for the mode only the first value is
    // read.
    SetTexEnv(target, pname, params, true);
}

}  // extern "C"
