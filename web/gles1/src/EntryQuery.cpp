// Errors, strings and the implementation values that ES 1.0's glGetIntegerv answers.
#include "EntryCommon.h"

#include <iterator>

namespace {

// Both the count and the list that es1_glGetIntegerv gives out come from this table, so an entry
// added here shows up in both answers.
constexpr GLenum kPalettedFormats[] = {
    GL_PALETTE4_RGB8_OES, GL_PALETTE4_RGBA8_OES, GL_PALETTE4_R5_G6_B5_OES, GL_PALETTE4_RGBA4_OES,
    GL_PALETTE4_RGB5_A1_OES, GL_PALETTE8_RGB8_OES, GL_PALETTE8_RGBA8_OES, GL_PALETTE8_R5_G6_B5_OES,
    GL_PALETTE8_RGBA4_OES, GL_PALETTE8_RGB5_A1_OES,
};

#ifndef GL_IMPLEMENTATION_COLOR_READ_TYPE_OES
#define GL_IMPLEMENTATION_COLOR_READ_TYPE_OES 0x8B9A
#define GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES 0x8B9B
#endif

// For values that come in twos: WebGL writes two integers, so data must have room for both.
void WebGlPair(GLenum pname, GLint* data)
{
    glGetIntegerv(pname, data);
}

}  // namespace

extern "C" {

GLenum es1_glGetError(void)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN(GL_NO_ERROR);
    // This is the error recorded by these entry points; WebGL's own error flag is not read here.
    const GLenum error = c->error;
    // Reading clears it, so a second call in a row gives GL_NO_ERROR.
    c->error = GL_NO_ERROR;
    return error;
}

const GLubyte* es1_glGetString(GLenum name)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN(nullptr);
    // Every answer is a string literal, so the pointer handed out stays valid for the whole run
    // and must not be freed.
    const char* text = nullptr;
    switch (name) {
    case GL_VENDOR: text = "demo3d"; break;
    case GL_RENDERER: text = "demo3d OpenGL ES 1.0 on WebGL 2"; break;
    case GL_VERSION: text = "OpenGL ES-CM 1.0"; break;
    case GL_EXTENSIONS:
        text = "GL_OES_byte_coordinates GL_OES_fixed_point GL_OES_single_precision "
               "GL_OES_compressed_paletted_texture GL_OES_read_format";
        break;
    default: c->SetError(GL_INVALID_ENUM); return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(text);
}

void es1_glGetIntegerv(GLenum pname, GLint* data)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    // This comes before the switch, so a null pointer records no error even for an unknown pname.
    if (data == nullptr) return;
    switch (pname) {
    case GL_MAX_LIGHTS: data[0] = es1::kLightCount; return;
    case GL_MAX_MODELVIEW_STACK_DEPTH: data[0] = static_cast<GLint>(es1::kModelViewStackDepth); return;
    case GL_MAX_PROJECTION_STACK_DEPTH: data[0] = static_cast<GLint>(es1::kProjectionStackDepth); return;
    case GL_MAX_TEXTURE_STACK_DEPTH: data[0] = static_cast<GLint>(es1::kTextureStackDepth); return;
    case GL_MAX_TEXTURE_UNITS: data[0] = es1::kTextureUnitCount; return;
    case GL_MAX_TEXTURE_SIZE: {
        // The smaller limit wins: the image checks refuse anything above kMaxTextureSize, and
        // WebGL refuses anything above its own. With 4096 from WebGL and a constant of 1024, the
        // answer would be 1024.
        GLint webGl = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &webGl);
        data[0] = webGl < es1::kMaxTextureSize ? webGl : es1::kMaxTextureSize;
        return;
    }
    case GL_MAX_ELEMENTS_INDICES: data[0] = 65536; return;
    case GL_MAX_ELEMENTS_VERTICES: data[0] = 65536; return;
    case GL_NUM_COMPRESSED_TEXTURE_FORMATS: data[0] = static_cast<GLint>(std::size(kPalettedFormats)); return;
    case GL_COMPRESSED_TEXTURE_FORMATS:
        // Writes ten integers, so the caller must size its array from
        // GL_NUM_COMPRESSED_TEXTURE_FORMATS first.
        for (size_t index = 0; index < std::size(kPalettedFormats); ++index) {
            data[index] = static_cast<GLint>(kPalettedFormats[index]);
        }
        return;
    case GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES: data[0] = GL_RGBA; return;
    case GL_IMPLEMENTATION_COLOR_READ_TYPE_OES: data[0] = GL_UNSIGNED_BYTE; return;
    // Lines are one pixel wide in WebGL whatever it says, and nothing is smooth.
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_SMOOTH_LINE_WIDTH_RANGE:
    // Both ends of the range are written, so these names need room for two integers as well.
    case GL_SMOOTH_POINT_SIZE_RANGE: data[0] = 1; data[1] = 1; return;
    case GL_ALIASED_POINT_SIZE_RANGE:
    case GL_MAX_VIEWPORT_DIMS: WebGlPair(pname, data); return;
    // These depend on the framebuffer WebGL really has, so they are passed through instead of
    // being fixed here.
    case GL_SUBPIXEL_BITS:
    case GL_SAMPLE_BUFFERS:
    case GL_SAMPLES:
    case GL_RED_BITS:
    case GL_GREEN_BITS:
    case GL_BLUE_BITS:
    case GL_ALPHA_BITS:
    case GL_DEPTH_BITS:
    case GL_STENCIL_BITS: glGetIntegerv(pname, data); return;
    // An unknown name leaves data untouched.
    default: c->SetError(GL_INVALID_ENUM); return;
    }
}

}  // extern "C"
