/*
 * Holds a table of small checks on the error codes, limits and strings of an OpenGL ES 1.0
 * implementation, each run through a TileGl. A check returns an empty string when it passes and
 * otherwise a text saying what differed. Most rows perform an action and hand the resulting GL
 * error to ExpectError; the others query state through the Expect helpers, which also end in
 * ExpectError so that a refused query is not mistaken for a wrong value. The checks rely on GL
 * starting with no pending error and with default state, since they do not reset either
 * themselves.
 */
#include "RuleCases.h"

#include <cstring>

namespace {

// Writes the low 16 bits as four digits, highest first, keeping leading zeros: 0x500 gives shifts
// 12, 8, 4 and 0 the digits 0, 5, 0, 0, hence "0x0500". Anything above 16 bits is dropped, which
// is enough for the GL enums passed here.
std::string Hex(unsigned value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xf];
    return text;
}

// The error after an action, and that the one after it is GL_NO_ERROR: GL keeps the first
// error until it is read, then forgets it.
std::string ExpectError(const TileGl& gl, GLenum expected)
{
    // Both reads come before either comparison, so the flag is read twice even when the first
    // value is already wrong.
    const GLenum first = gl.glGetError();
    const GLenum second = gl.glGetError();
    // A wrong first error is reported ahead of a leftover second one. With GL_INVALID_ENUM raised
    // where GL_INVALID_VALUE was due, the text is "error 0x0500, expected 0x0501".
    if (first != expected) return "error " + Hex(first) + ", expected " + Hex(expected);
    if (second != GL_NO_ERROR) return "second glGetError gave " + Hex(second);
    return "";
}

// Queries one state name and compares its leading values with the expected list, in order. The
// list sets how many values are compared, so {1, 1} checks a pair, and it must not hold more than
// the 32 the buffer has room for.
std::string ExpectIntegers(const TileGl& gl, GLenum pname, std::initializer_list<GLint> expected)
{
    GLint values[32];
    // The filler is an unlikely result, so a query that writes nothing shows up as -12345 in the
    // message instead of as an uninitialised value.
    for (GLint& value : values) value = -12345;
    gl.glGetIntegerv(pname, values);
    // The error is looked at before the values, because a refused query leaves the filler in place
    // and the error explains more than a mismatch would.
    std::string problem = ExpectError(gl, GL_NO_ERROR);
    if (!problem.empty()) return problem;
    size_t index = 0;
    for (GLint value : expected) {
        // The first mismatch ends the comparison, and its position is counted from zero.
        if (values[index] != value) {
            return "value " + std::to_string(index) + " is " + std::to_string(values[index]) + ", expected " +
                   std::to_string(value);
        }
        ++index;
    }
    return "";
}

// For limits where an implementation may offer more than the required minimum. It passes when the
// value equals the minimum, so 64 is accepted for a minimum of 64.
std::string ExpectAtLeast(const TileGl& gl, GLenum pname, GLint minimum)
{
    // Lies below the minimums used in the table, so a query that raises no error but writes
    // nothing still fails.
    GLint value = -12345;
    gl.glGetIntegerv(pname, &value);
    std::string problem = ExpectError(gl, GL_NO_ERROR);
    if (!problem.empty()) return problem;
    return value >= minimum ? "" : "value " + std::to_string(value) + " below " + std::to_string(minimum);
}

// Checks the start of a GL string only, so implementations may append their own version details
// after the expected text.
std::string ExpectString(const TileGl& gl, GLenum name, const char* prefix)
{
    const GLubyte* text = gl.glGetString(name);
    // Read before the null test, so a refused name is reported by its GL error and not merely as a
    // null string.
    std::string problem = ExpectError(gl, GL_NO_ERROR);
    if (!problem.empty()) return problem;
    // Must come before the std::string is built, since constructing one from a null pointer is
    // undefined.
    if (text == nullptr) return "null string";
    const std::string value(reinterpret_cast<const char*>(text));
    // The comparison covers at most as many characters as the prefix has. A string shorter than
    // the prefix compares unequal and is returned in the message.
    return value.compare(0, std::strlen(prefix), prefix) == 0 ? "" : "string \"" + value + "\"";
}

// Checks that a matrix stack holds exactly the allowed number of matrices: filling it must raise
// no error and one more push must overflow. It needs a stack at its initial depth, and leaves it
// full with the given matrix mode selected.
std::string PushUntilOverflow(const TileGl& gl, GLenum mode, int allowed)
{
    gl.glMatrixMode(mode);
    // Counting starts at 1 because a stack already holds one matrix. A depth of 16 therefore takes
    // 15 good pushes, and a depth of 2 takes a single one.
    for (int push = 1; push < allowed; ++push) gl.glPushMatrix();
    std::string problem = ExpectError(gl, GL_NO_ERROR);
    // Also catches an error from glMatrixMode. The prefix tells a stack that is too shallow from
    // one that is too deep, which fails at the last check instead.
    if (!problem.empty()) return "within depth: " + problem;
    // The refused push: the 16th for a depth of 16, the second for a depth of 2.
    gl.glPushMatrix();
    return ExpectError(gl, GL_STACK_OVERFLOW);
}

// Stands in wherever a call needs a valid pointer but the values do not matter, both for vertex
// arrays and for material parameters. It holds two 2-component fixed-point vertices, so a draw
// that really read more would run past its end.
const GLfixed kFour[] = {0, 0, 0, 0};

// Desktop GL names that ES 1.0 does not have.
constexpr GLenum kColorMatrixMode = 0x1800;
// An index type for glDrawElements, used to check that 32-bit indices are refused.
constexpr GLenum kUnsignedInt = 0x1405;
// A read-back format, used to check that glReadPixels refuses to return depth values.
constexpr GLenum kDepthComponent = 0x1902;

// Builds a row whose lambda performs the action and then checks the error. The action is variadic
// because the commas in array initialisers and declarations would otherwise split it into separate
// macro arguments, and it may hold several statements parted by semicolons. The lambda captures
// nothing, so an action can use gl, names at namespace scope and what it declares itself.
#define ERROR_CASE(name, shared, expected, ...)                        \
    {name, shared, [](const TileGl& gl) {                              \
         __VA_ARGS__;                                                  \
         return ExpectError(gl, expected);                             \
     }}

}  // namespace

// GL keeps the first error, so an unexpected one from a setup call fails a row too.
// FirstErrorKeptUntilRead depends on this: the bad glEnable sets GL_INVALID_ENUM and the negative
// viewport after it must not replace that. Paletted sizes count the palette and the indices. A 2x2
// GL_PALETTE4_RGB8_OES image takes 16 * 3 + 2 = 50 bytes, while GL_PALETTE8_RGBA8_OES needs 256 *
// 4 + 4 = 1028, so 64 bytes are too few. Where a row is about one bad argument, keep the others
// valid, or another rule may raise the error.
const RuleCase kRuleCases[] = {
    ERROR_CASE("NoErrorAtStart", true, GL_NO_ERROR, (void)gl),
    ERROR_CASE("FirstErrorKeptUntilRead", true, GL_INVALID_ENUM, gl.glEnable(0x1234); gl.glViewport(0, 0, -1, -1)),
    ERROR_CASE("EnableUnknownCap", true, GL_INVALID_ENUM, gl.glEnable(GL_TEXTURE_ENV)),
    ERROR_CASE("DisableUnknownCap", true, GL_INVALID_ENUM, gl.glDisable(0x0B50 + 99)),
    ERROR_CASE("EnableLightPastLast", true, GL_INVALID_ENUM, gl.glEnable(GL_LIGHT0 + 8)),
    ERROR_CASE("EnableClientStateUnknown", true, GL_INVALID_ENUM, gl.glEnableClientState(GL_TEXTURE_2D)),
    ERROR_CASE("HintUnknownTarget", true, GL_INVALID_ENUM, gl.glHint(GL_FOG, GL_NICEST)),
    ERROR_CASE("HintUnknownMode", true, GL_INVALID_ENUM, gl.glHint(GL_FOG_HINT, GL_FOG)),
    ERROR_CASE("MatrixModeUnknown", true, GL_INVALID_ENUM, gl.glMatrixMode(kColorMatrixMode)),
    ERROR_CASE("PopModelviewUnderflow", true, GL_STACK_UNDERFLOW, gl.glPopMatrix()),
    ERROR_CASE("PopProjectionUnderflow", true, GL_STACK_UNDERFLOW, gl.glMatrixMode(GL_PROJECTION); gl.glPopMatrix()),
    ERROR_CASE("PopTextureUnderflow", true, GL_STACK_UNDERFLOW, gl.glMatrixMode(GL_TEXTURE); gl.glPopMatrix()),
    {"PushModelviewOverflow", false, [](const TileGl& gl) { return PushUntilOverflow(gl, GL_MODELVIEW, 16); }},
    {"PushProjectionOverflow", false, [](const TileGl& gl) { return PushUntilOverflow(gl, GL_PROJECTION, 2); }},
    {"PushTextureOverflow", false, [](const TileGl& gl) { return PushUntilOverflow(gl, GL_TEXTURE, 2); }},
    ERROR_CASE("FrustumZeroNear", true, GL_INVALID_VALUE, gl.glFrustumx(-1, 1, -1, 1, 0, Fx(2))),
    ERROR_CASE("FrustumEqualLeftRight", true, GL_INVALID_VALUE, gl.glFrustumx(Fx(1), Fx(1), -1, 1, Fx(1), Fx(2))),
    ERROR_CASE("OrthoEqualNearFar", true, GL_INVALID_VALUE, gl.glOrthox(-1, 1, -1, 1, Fx(1), Fx(1))),
    ERROR_CASE("ViewportNegative", true, GL_INVALID_VALUE, gl.glViewport(0, 0, -1, 4)),
    ERROR_CASE("ScissorNegative", true, GL_INVALID_VALUE, gl.glScissor(0, 0, 4, -1)),
    ERROR_CASE("ClearUnknownBit", true, GL_INVALID_VALUE, gl.glClear(0x00000001)),
    ERROR_CASE("BlendFuncBadSource", false, GL_INVALID_ENUM, gl.glBlendFunc(GL_SRC_COLOR, GL_ZERO)),
    ERROR_CASE("BlendFuncBadDestination", true, GL_INVALID_ENUM, gl.glBlendFunc(GL_ONE, GL_SRC_ALPHA_SATURATE)),
    ERROR_CASE("DepthFuncUnknown", true, GL_INVALID_ENUM, gl.glDepthFunc(GL_KEEP)),
    ERROR_CASE("AlphaFuncUnknown", true, GL_INVALID_ENUM, gl.glAlphaFuncx(GL_ZERO, 0)),
    ERROR_CASE("StencilFuncUnknown", true, GL_INVALID_ENUM, gl.glStencilFunc(GL_REPLACE, 0, 0xff)),
    ERROR_CASE("StencilOpUnknown", true, GL_INVALID_ENUM, gl.glStencilOp(GL_KEEP, GL_LESS, GL_KEEP)),
    ERROR_CASE("CullFaceUnknown", true, GL_INVALID_ENUM, gl.glCullFace(GL_CW)),
    ERROR_CASE("FrontFaceUnknown", true, GL_INVALID_ENUM, gl.glFrontFace(GL_BACK)),
    ERROR_CASE("ShadeModelUnknown", true, GL_INVALID_ENUM, gl.glShadeModel(GL_LINEAR)),
    ERROR_CASE("LogicOpUnknown", true, GL_INVALID_ENUM, gl.glLogicOp(GL_NEVER)),
    ERROR_CASE("LineWidthZero", true, GL_INVALID_VALUE, gl.glLineWidthx(0)),
    ERROR_CASE("PointSizeNegative", true, GL_INVALID_VALUE, gl.glPointSizex(Fx(-1))),
    ERROR_CASE("PixelStoreBadAlignment", true, GL_INVALID_VALUE, gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 3)),
    ERROR_CASE("PixelStoreUnknown", true, GL_INVALID_ENUM, gl.glPixelStorei(GL_TEXTURE_2D, 4)),
    ERROR_CASE("ActiveTexturePastLast", false, GL_INVALID_ENUM, gl.glActiveTexture(GL_TEXTURE0 + 2)),
    ERROR_CASE("ClientActiveTexturePastLast", false, GL_INVALID_ENUM, gl.glClientActiveTexture(GL_TEXTURE0 + 2)),
    ERROR_CASE("MultiTexCoordPastLast", false, GL_INVALID_ENUM, gl.glMultiTexCoord4x(GL_TEXTURE0 + 2, 0, 0, 0, 0)),
    ERROR_CASE("VertexPointerSizeOne", true, GL_INVALID_VALUE, gl.glVertexPointer(1, GL_FLOAT, 0, kFour)),
    ERROR_CASE("VertexPointerUnsignedByte", true, GL_INVALID_ENUM, gl.glVertexPointer(3, GL_UNSIGNED_BYTE, 0, kFour)),
    ERROR_CASE("VertexPointerNegativeStride", true, GL_INVALID_VALUE, gl.glVertexPointer(3, GL_FIXED, -4, kFour)),
    ERROR_CASE("ColorPointerSizeThree", true, GL_INVALID_VALUE, gl.glColorPointer(3, GL_UNSIGNED_BYTE, 0, kFour)),
    ERROR_CASE("ColorPointerByte", true, GL_INVALID_ENUM, gl.glColorPointer(4, GL_BYTE, 0, kFour)),
    ERROR_CASE("NormalPointerUnsignedByte", true, GL_INVALID_ENUM, gl.glNormalPointer(GL_UNSIGNED_BYTE, 0, kFour)),
    ERROR_CASE("TexCoordPointerSizeOne", true, GL_INVALID_VALUE, gl.glTexCoordPointer(1, GL_FIXED, 0, kFour)),
    ERROR_CASE("DrawArraysUnknownMode", true, GL_INVALID_ENUM, gl.glDrawArrays(GL_TRIANGLE_FAN + 1, 0, 3)),
    ERROR_CASE("DrawArraysNegativeCount", true, GL_INVALID_VALUE, gl.glDrawArrays(GL_TRIANGLES, 0, -1)),
    // Refused before any vertex is read, so the small array is never overrun.
    ERROR_CASE("DrawArraysTooManyVertices", false, GL_OUT_OF_MEMORY, gl.glEnableClientState(GL_VERTEX_ARRAY);
               gl.glVertexPointer(2, GL_FIXED, 0, kFour); gl.glDrawArrays(GL_POINTS, 0, 1 << 24)),
    ERROR_CASE("DrawElementsUnsignedInt", false, GL_INVALID_ENUM,
               static const GLuint indices[] = {0, 1, 2};
               gl.glDrawElements(GL_TRIANGLES, 3, kUnsignedInt, indices)),
    ERROR_CASE("DrawElementsNegativeCount", true, GL_INVALID_VALUE,
               static const GLubyte indices[] = {0};
               gl.glDrawElements(GL_TRIANGLES, -3, GL_UNSIGNED_BYTE, indices)),
    ERROR_CASE("LightUnknown", true, GL_INVALID_ENUM, gl.glLightx(GL_LIGHT0 + 8, GL_SPOT_EXPONENT, 0)),
    ERROR_CASE("LightScalarWithVectorName", false, GL_INVALID_ENUM, gl.glLightx(GL_LIGHT0, GL_POSITION, 0)),
    ERROR_CASE("LightSpotExponentTooLarge", true, GL_INVALID_VALUE, gl.glLightx(GL_LIGHT0, GL_SPOT_EXPONENT, Fx(129))),
    ERROR_CASE("LightSpotCutoffNinetyOne", true, GL_INVALID_VALUE, gl.glLightx(GL_LIGHT0, GL_SPOT_CUTOFF, Fx(91))),
    ERROR_CASE("LightSpotCutoffHundredEighty", true, GL_NO_ERROR, gl.glLightx(GL_LIGHT0, GL_SPOT_CUTOFF, Fx(180))),
    ERROR_CASE("LightNegativeAttenuation", true, GL_INVALID_VALUE,
               gl.glLightx(GL_LIGHT1, GL_LINEAR_ATTENUATION, Fx(-0.5))),
    ERROR_CASE("LightModelUnknown", true, GL_INVALID_ENUM, gl.glLightModelx(GL_LIGHT0, 0)),
    ERROR_CASE("LightModelAmbientScalar", false, GL_INVALID_ENUM, gl.glLightModelx(GL_LIGHT_MODEL_AMBIENT, 0)),
    ERROR_CASE("MaterialShininessTooLarge", true, GL_INVALID_VALUE,
               gl.glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, Fx(129))),
    ERROR_CASE("MaterialScalarWithVectorName", true, GL_INVALID_ENUM,
               gl.glMaterialx(GL_FRONT_AND_BACK, GL_DIFFUSE, 0)),
    ERROR_CASE("MaterialFrontOnly", false, GL_INVALID_ENUM, gl.glMaterialxv(GL_FRONT, GL_DIFFUSE, kFour)),
    ERROR_CASE("FogUnknownMode", true, GL_INVALID_ENUM, gl.glFogx(GL_FOG_MODE, GL_NEAREST)),
    ERROR_CASE("FogNegativeDensity", true, GL_INVALID_VALUE, gl.glFogx(GL_FOG_DENSITY, Fx(-1))),
    ERROR_CASE("FogColorScalar", false, GL_INVALID_ENUM, gl.glFogx(GL_FOG_COLOR, 0)),
    ERROR_CASE("FogModeAsEnumValue", true, GL_NO_ERROR, gl.glFogx(GL_FOG_MODE, GL_EXP2)),
    ERROR_CASE("BindTextureUnknownTarget", true, GL_INVALID_ENUM, gl.glBindTexture(GL_TEXTURE_ENV, 1)),
    ERROR_CASE("GenTexturesNegative", true, GL_INVALID_VALUE, gl.glGenTextures(-1, nullptr)),
    ERROR_CASE("DeleteTexturesNegative", true, GL_INVALID_VALUE, gl.glDeleteTextures(-1, nullptr)),
    ERROR_CASE("TexImageNonPowerOfTwo", false, GL_INVALID_VALUE,
               static const unsigned char texels[3 * 3 * 4] = {};
               gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels)),
    ERROR_CASE("TexImageLargerThanMaxSize", true, GL_INVALID_VALUE,
               gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1 << 16, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr)),
    ERROR_CASE("CompressedTexImageTooManyLevels", true, GL_INVALID_VALUE,
               static const unsigned char data[64] = {};
               gl.glCompressedTexImage2D(GL_TEXTURE_2D, -20, GL_PALETTE4_RGB8_OES, 2, 2, 0, 64, data)),
    ERROR_CASE("TexImageBorder", true, GL_INVALID_VALUE,
               static const unsigned char texels[16] = {};
               gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels)),
    ERROR_CASE("TexImageNegativeLevel", true, GL_INVALID_VALUE,
               static const unsigned char texels[16] = {};
               gl.glTexImage2D(GL_TEXTURE_2D, -1, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels)),
    ERROR_CASE("TexImageFormatMismatch", true, GL_INVALID_OPERATION,
               static const unsigned char texels[16] = {};
               gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels)),
    ERROR_CASE("TexImagePackedTypeMismatch", true, GL_INVALID_OPERATION,
               static const unsigned short texels[4] = {};
               gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, texels)),
    ERROR_CASE("TexImageUnknownType", false, GL_INVALID_ENUM,
               static const float texels[16] = {};
               gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_FLOAT, texels)),
    ERROR_CASE("TexSubImageUndefinedLevel", true, GL_INVALID_OPERATION,
               static const unsigned char texels[16] = {};
               gl.glTexSubImage2D(GL_TEXTURE_2D, 3, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels)),
    ERROR_CASE("TexSubImageOutside", true, GL_INVALID_VALUE,
               static const unsigned char texels[64] = {};
               gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
               gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 1, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels)),
    ERROR_CASE("CompressedTexImageUnknownFormat", true, GL_INVALID_ENUM,
               static const unsigned char data[64] = {};
               gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, 64, data)),
    ERROR_CASE("CompressedTexImageShortData", true, GL_INVALID_VALUE,
               static const unsigned char data[64] = {};
               gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_PALETTE8_RGBA8_OES, 2, 2, 0, 64, data)),
    ERROR_CASE("CompressedTexImagePositiveLevel", true, GL_INVALID_VALUE,
               static const unsigned char data[64] = {};
               gl.glCompressedTexImage2D(GL_TEXTURE_2D, 1, GL_PALETTE4_RGBA8_OES, 2, 2, 0, 64, data)),
    ERROR_CASE("CompressedTexSubImagePaletted", false, GL_INVALID_OPERATION,
               static const unsigned char data[16 * 3 + 2] = {};
               gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_PALETTE4_RGB8_OES, 2, 2, 0, sizeof data, data);
               gl.glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_PALETTE4_RGB8_OES, sizeof data, data)),
    ERROR_CASE("TexParameterUnknownValue", true, GL_INVALID_ENUM,
               gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR_MIPMAP_LINEAR)),
    ERROR_CASE("TexParameterUnknownName", true, GL_INVALID_ENUM,
               gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_ENV_MODE, GL_REPEAT)),
    ERROR_CASE("TexEnvUnknownMode", true, GL_INVALID_ENUM,
               gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_LINEAR)),
    ERROR_CASE("TexEnvColorScalar", true, GL_INVALID_ENUM, gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, 0)),
    ERROR_CASE("TexEnvUnknownTarget", true, GL_INVALID_ENUM, gl.glTexEnvx(GL_TEXTURE_2D, GL_TEXTURE_ENV_MODE, GL_ADD)),
    ERROR_CASE("ReadPixelsNegative", true, GL_INVALID_VALUE,
               unsigned char pixels[16]; gl.glReadPixels(0, 0, -1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels)),
    ERROR_CASE("ReadPixelsUnknownFormat", false, GL_INVALID_ENUM,
               unsigned char pixels[16]; gl.glReadPixels(0, 0, 1, 1, kDepthComponent, GL_UNSIGNED_BYTE, pixels)),
    ERROR_CASE("GetIntegerUnknown", true, GL_INVALID_ENUM, GLint value; gl.glGetIntegerv(GL_TEXTURE_ENV, &value)),
    ERROR_CASE("GetIntegerDynamicState", false, GL_INVALID_ENUM, GLint value; gl.glGetIntegerv(GL_MATRIX_MODE, &value)),
    ERROR_CASE("GetStringUnknown", true, GL_INVALID_ENUM, gl.glGetString(GL_TEXTURE_2D)),
    {"VersionIsCommonProfile10", false, [](const TileGl& gl) { return ExpectString(gl, GL_VERSION, "OpenGL ES-CM 1.0"); }},
    {"ExtensionsNamePaletted", false,
     [](const TileGl& gl) {
         // ExpectString does not fit here, because the extension may stand anywhere in the list
         // and not just at its start.
         const GLubyte* text = gl.glGetString(GL_EXTENSIONS);
         // Spelled as a std::string because the lambda has no declared return type, so its return
         // statements must all deduce the same one.
         if (text == nullptr) return std::string("null string");
         // The pending error is checked only once the name has been found; a missing name is
         // reported by itself.
         return std::strstr(reinterpret_cast<const char*>(text), "GL_OES_compressed_paletted_texture") != nullptr
                    ? ExpectError(gl, GL_NO_ERROR)
                    : std::string("no GL_OES_compressed_paletted_texture");
     }},
    {"VendorAndRenderer", true,
     [](const TileGl& gl) {
         // The renderer is queried only after the vendor passes, so a vendor problem is returned
         // unchanged.
         const std::string vendor = ExpectString(gl, GL_VENDOR, "");
         return vendor.empty() ? ExpectString(gl, GL_RENDERER, "") : vendor;
     }},
    {"MaxLights", false, [](const TileGl& gl) { return ExpectIntegers(gl, GL_MAX_LIGHTS, {8}); }},
    {"MaxModelviewDepth", false, [](const TileGl& gl) { return ExpectIntegers(gl, GL_MAX_MODELVIEW_STACK_DEPTH, {16}); }},
    {"MaxProjectionDepth", false,
     [](const TileGl& gl) { return ExpectIntegers(gl, GL_MAX_PROJECTION_STACK_DEPTH, {2}); }},
    {"MaxTextureDepth", false, [](const TileGl& gl) { return ExpectIntegers(gl, GL_MAX_TEXTURE_STACK_DEPTH, {2}); }},
    {"MaxTextureUnits", false, [](const TileGl& gl) { return ExpectIntegers(gl, GL_MAX_TEXTURE_UNITS, {2}); }},
    {"MaxTextureSize", true, [](const TileGl& gl) { return ExpectAtLeast(gl, GL_MAX_TEXTURE_SIZE, 64); }},
    {"CompressedFormats", true,
     [](const TileGl& gl) {
         // Ten is the number of paletted formats the loop below looks for, so a shorter list fails
         // here without being fetched.
         const std::string count = ExpectAtLeast(gl, GL_NUM_COMPRESSED_TEXTURE_FORMATS, 10);
         if (!count.empty()) return count;
         // Zeroed so that entries the query leaves unfilled cannot match a format, as none of
         // those looked for is zero.
         GLint formats[64] = {};
         gl.glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats);
         // The paletted formats have consecutive values, from 0x8B90 to 0x8B99, so counting
         // through them visits all ten.
         for (GLint format = GL_PALETTE4_RGB8_OES; format <= GL_PALETTE8_RGB5_A1_OES; ++format) {
             bool found = false;
             // Searches the whole array for each format, so the order of the list and any other
             // formats in it make no difference.
             for (GLint listed : formats) found = found || listed == format;
             if (!found) return "format " + Hex(static_cast<unsigned>(format)) + " not listed";
         }
         // Covers the second query; ExpectAtLeast has already read any error from the first.
         return ExpectError(gl, GL_NO_ERROR);
     }},
    {"ColourBits", true,
     [](const TileGl& gl) {
         // Colour channels must have exactly eight bits, to match the RGBA8 tile whose pixels are
         // compared. The first channel that differs ends the check.
         for (GLenum pname : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS}) {
             const std::string problem = ExpectIntegers(gl, pname, {8});
             // The message from ExpectIntegers does not say which state was queried, so the name's
             // hex value is put in front.
             if (!problem.empty()) return Hex(pname) + ": " + problem;
         }
         // Depth needs only a minimum, so a 24-bit buffer passes as well as a 16-bit one.
         return ExpectAtLeast(gl, GL_DEPTH_BITS, 16);
     }},
    {"SmoothLineWidthRange", false,
     [](const TileGl& gl) { return ExpectIntegers(gl, GL_SMOOTH_LINE_WIDTH_RANGE, {1, 1}); }},
    {"ViewportDimensions", true, [](const TileGl& gl) { return ExpectAtLeast(gl, GL_MAX_VIEWPORT_DIMS, kTileSize); }},
};

// Taken from the array itself, so adding or removing a row needs no change here.
const size_t kRuleCaseCount = sizeof kRuleCases / sizeof kRuleCases[0];
