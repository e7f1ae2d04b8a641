// Capabilities, client states and the per-fragment and framebuffer state.
#include "EntryCommon.h"

#include <algorithm>

using es1::FromFixed;

namespace {

// Values outside 0 to 1 move to the nearer end: -0.2 gives 0 and 1.5 gives 1. A NaN fails both
// comparisons and comes back unchanged.
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The flag behind a capability, and whether WebGL holds it too; null for an unknown cap.
bool* Capability(Es1Context& c, GLenum cap, bool& webGlToo)
{
    // Set before the first return, so the caller's variable has a value on every path.
    webGlToo = false;
    // The light enums are consecutive, so GL_LIGHT0 + 3 maps to lights[3].
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + es1::kLightCount) {
        return &c.lighting.lights[cap - GL_LIGHT0].enabled;
    }
    switch (cap) {
    case GL_ALPHA_TEST: return &c.emulated.alphaTest;
    case GL_COLOR_LOGIC_OP: return &c.emulated.colorLogicOp;
    case GL_COLOR_MATERIAL: return &c.lighting.colorMaterial;
    case GL_FOG: return &c.fog.enabled;
    case GL_LIGHTING: return &c.lighting.enabled;
    case GL_LINE_SMOOTH: return &c.accepted.lineSmooth;
    case GL_MULTISAMPLE: return &c.accepted.multisample;
    case GL_NORMALIZE: return &c.lighting.normalize;
    case GL_POINT_SMOOTH: return &c.accepted.pointSmooth;
    case GL_RESCALE_NORMAL: return &c.lighting.rescaleNormal;
    case GL_SAMPLE_ALPHA_TO_ONE: return &c.accepted.sampleAlphaToOne;
    // Texturing is switched per unit, so the flag returned depends on the active texture at the
    // time of the call.
    case GL_TEXTURE_2D: return &c.units[static_cast<size_t>(c.activeTexture)].enabled;
    default: break;
    }
    // From here on it is true even when the cap turns out to be unknown, so the caller must test
    // the pointer before it trusts this value.
    webGlToo = true;
    switch (cap) {
    case GL_BLEND: return &c.raster.blend;
    case GL_CULL_FACE: return &c.raster.cullFace;
    case GL_DEPTH_TEST: return &c.raster.depthTest;
    case GL_DITHER: return &c.raster.dither;
    case GL_POLYGON_OFFSET_FILL: return &c.raster.polygonOffsetFill;
    case GL_SAMPLE_ALPHA_TO_COVERAGE: return &c.raster.sampleAlphaToCoverage;
    case GL_SAMPLE_COVERAGE: return &c.raster.sampleCoverage;
    case GL_SCISSOR_TEST: return &c.raster.scissorTest;
    case GL_STENCIL_TEST: return &c.raster.stencilTest;
    default: return nullptr;
    }
}

// Shared by enable and disable. Capability finds the flag, then one of three things happens:
// nothing if the value is the same, a plain store if WebGL holds the capability too, or a flush
// and a store if the layer emulates it.
void SetCapability(GLenum cap, bool on)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    bool webGlToo = false;
    bool* flag = Capability(*c, cap, webGlToo);
    if (flag == nullptr) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    // What changes nothing keeps the draws kept back, and so does a capability WebGL holds
    // too: WebGL is given those at the next draw, and only if they differ then.
    if (*flag == on) return;
    // Only the flag changes here. SyncWebGlCapabilities passes it on later, so code that makes
    // WebGL act on a capability outside a draw has to call that first, as es1_glClear does.
    if (webGlToo) {
        *flag = on;
        return;
    }
    // The flush has to come before the store, or draws issued under the old value would go out
    // under the new one.
    es1::FlushDraws(*c);
    *flag = on;
    c->KeyChanged();
    // Runs after the flag is stored, and on disabling as well as on enabling.
    if (cap == GL_COLOR_MATERIAL) c->TrackColorMaterial();
}

// Finds the array a client state names, or null for an unknown one. Texture coordinates follow the
// client active texture, which is separate from the active texture that Capability uses.
es1::ClientArray* ClientState(Es1Context& c, GLenum array)
{
    switch (array) {
    case GL_VERTEX_ARRAY: return &c.vertexArray;
    case GL_NORMAL_ARRAY: return &c.normalArray;
    case GL_COLOR_ARRAY: return &c.colorArray;
    case GL_TEXTURE_COORD_ARRAY: return &c.units[static_cast<size_t>(c.clientActiveTexture)].texCoordArray;
    default: return nullptr;
    }
}

void SetClientState(GLenum array, bool on)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    es1::ClientArray* state = ClientState(*c, array);
    if (state == nullptr) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    // The flag alone changes: no draws are flushed, the key is not marked and WebGL is not called.
    state->enabled = on;
}

// The two factor lists differ. A source may use the destination colour or GL_SRC_ALPHA_SATURATE
// but not the source colour. WebGL takes more combinations than this, so the narrower ES 1.0 rule
// has to be enforced here.
bool IsSourceFactor(GLenum factor)
{
    switch (factor) {
    case GL_ZERO: case GL_ONE: case GL_DST_COLOR: case GL_ONE_MINUS_DST_COLOR: case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA: case GL_DST_ALPHA: case GL_ONE_MINUS_DST_ALPHA: case GL_SRC_ALPHA_SATURATE:
        return true;
    default: return false;
    }
}

// The mirror of the source list: the source colour is allowed, while the destination colour and
// GL_SRC_ALPHA_SATURATE are not.
bool IsDestinationFactor(GLenum factor)
{
    switch (factor) {
    case GL_ZERO: case GL_ONE: case GL_SRC_COLOR: case GL_ONE_MINUS_SRC_COLOR: case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA: case GL_DST_ALPHA: case GL_ONE_MINUS_DST_ALPHA:
        return true;
    default: return false;
    }
}

// The wrapping increments and decrements that WebGL also knows are refused, as ES 1.0 lacks them.
bool IsStencilOp(GLenum op)
{
    switch (op) {
    case GL_KEEP: case GL_ZERO: case GL_REPLACE: case GL_INCR: case GL_DECR: case GL_INVERT: return true;
    default: return false;
    }
}

}  // namespace

extern "C" {

void es1_glEnable(GLenum cap)
{
    SetCapability(cap, true);
}

void es1_glDisable(GLenum cap)
{
    SetCapability(cap, false);
}

void es1_glEnableClientState(GLenum array)
{
    SetClientState(array, true);
}

void es1_glDisableClientState(GLenum array)
{
    SetClientState(array, false);
}

void es1_glActiveTexture(GLenum texture)
{
    ES1_CONTEXT_OR_RETURN();
    const int unit = es1::TextureUnitIndex(texture);
    // A negative index means the enum names no unit of this layer.
    if (unit < 0) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    if (c->activeTexture == unit) return;
    c->activeTexture = unit;
    // Texture calls in WebGL act on its own active unit, so it must stay equal to
    // c->activeTexture; otherwise parameters and uploads would reach another unit's texture.
    glActiveTexture(texture);
}

void es1_glClientActiveTexture(GLenum texture)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    const int unit = es1::TextureUnitIndex(texture);
    if (unit < 0) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    // Only picks which unit's coordinate array later client calls address, so WebGL is not told.
    c->clientActiveTexture = unit;
}

void es1_glAlphaFuncx(GLenum func, GLclampx ref)
{
    ES1_CONTEXT_OR_RETURN();
    if (!es1::IsComparison(func)) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    c->emulated.alphaFunc = func;
    // Converted first and clamped after: 0x8000 gives 0.5, while 0x20000 gives 2.0 and is stored
    // as 1.
    c->emulated.alphaRef = Clamp01(FromFixed(ref));
    // WebGL has no alpha test, so no gl call follows; the change is announced through the key and
    // the alpha test group.
    c->KeyChanged();
    c->Changed(es1::group::kAlphaTest);
}

void es1_glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    ES1_CONTEXT_OR_RETURN();
    // Both factors are checked before either is stored, so a bad one leaves the old pair whole.
    if (!IsSourceFactor(sfactor) || !IsDestinationFactor(dfactor)) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    // This skip relies on the raster copy matching what WebGL holds. Code that calls glBlendFunc
    // elsewhere must update the copy, or a needed call could be dropped. The same goes for the
    // other setters that return early on an equal value.
    if (c->raster.blendSource == sfactor && c->raster.blendDestination == dfactor) return;
    c->raster.blendSource = sfactor;
    c->raster.blendDestination = dfactor;
    glBlendFunc(sfactor, dfactor);
}

void es1_glClear(GLbitfield mask)
{
    ES1_CONTEXT_OR_RETURN();
    // One unknown bit refuses the whole call, so nothing is cleared even if valid bits are set
    // beside it.
    if ((mask & ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    // SetCapability only stores these flags, so without this step a scissor test enabled just
    // before the clear would not limit it.
    c->SyncWebGlCapabilities();  // the scissor test and dithering apply
    glClear(mask);
}

void es1_glClearColorf(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    ES1_CONTEXT_OR_RETURN();
    // Clamped before the comparison, so a red of 1.5 after a red of 1.0 counts as no change.
    const es1::Vec4 color{Clamp01(red), Clamp01(green), Clamp01(blue), Clamp01(alpha)};
    if (c->raster.clearColor == color) return;
    c->raster.clearColor = color;
    glClearColor(c->raster.clearColor[0], c->raster.clearColor[1], c->raster.clearColor[2], c->raster.clearColor[3]);
}

void es1_glClearColorx(GLclampx red, GLclampx green, GLclampx blue, GLclampx alpha)
{
    es1_glClearColorf(FromFixed(red), FromFixed(green), FromFixed(blue), FromFixed(alpha));
}

void es1_glClearDepthx(GLclampx depth)
{
    ES1_CONTEXT_OR_RETURN();
    c->raster.clearDepth = Clamp01(FromFixed(depth));
    glClearDepthf(c->raster.clearDepth);
}

void es1_glClearStencil(GLint s)
{
    ES1_CONTEXT_OR_RETURN();
    c->raster.clearStencil = s;
    glClearStencil(s);
}

void es1_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    ES1_CONTEXT_OR_RETURN();
    // Turned into bools so that any nonzero value counts as true when compared; 2 and GL_TRUE give
    // the same mask.
    const std::array<bool, 4> mask{red != GL_FALSE, green != GL_FALSE, blue != GL_FALSE, alpha != GL_FALSE};
    if (c->raster.colorMask == mask) return;
    c->raster.colorMask = mask;
    glColorMask(red, green, blue, alpha);
}

void es1_glCullFace(GLenum mode)
{
    ES1_CONTEXT_OR_RETURN();
    if (mode != GL_FRONT && mode != GL_BACK && mode != GL_FRONT_AND_BACK) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    if (c->raster.cullMode == mode) return;
    // Chooses the faces only. Whether culling happens at all is the separate GL_CULL_FACE flag.
    c->raster.cullMode = mode;
    glCullFace(mode);
}

void es1_glDepthFunc(GLenum func)
{
    ES1_CONTEXT_OR_RETURN();
    if (!es1::IsComparison(func)) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    if (c->raster.depthFunc == func) return;
    c->raster.depthFunc = func;
    glDepthFunc(func);
}

void es1_glDepthMask(GLboolean flag)
{
    ES1_CONTEXT_OR_RETURN();
    // The argument is reduced to a bool first, so a nonzero value other than GL_TRUE still matches
    // a stored true.
    if (c->raster.depthMask == (flag != GL_FALSE)) return;
    c->raster.depthMask = flag != GL_FALSE;
    glDepthMask(flag);
}

void es1_glDepthRangex(GLclampx n, GLclampx f)
{
    ES1_CONTEXT_OR_RETURN();
    // The stored pair keeps the caller's order, which is how a reversed range can still be told
    // apart. With near 1 and far 0, WebGL gets 0 and 1 while these fields hold 1 and 0.
    c->raster.depthNear = Clamp01(FromFixed(n));
    c->raster.depthFar = Clamp01(FromFixed(f));
    // WebGL refuses near > far; the generated shaders mirror z for that range instead.
    glDepthRangef(std::min(c->raster.depthNear, c->raster.depthFar), std::max(c->raster.depthNear, c->raster.depthFar));
    // Needed because a range that turns round, or back again, calls for a different shader.
    c->KeyChanged();
}

void es1_glFinish(void)
{
    ES1_CONTEXT_OR_RETURN();
    glFinish();
}

void es1_glFlush(void)
{
    ES1_CONTEXT_OR_RETURN();
    glFlush();
}

void es1_glFrontFace(GLenum mode)
{
    ES1_CONTEXT_OR_RETURN();
    if (mode != GL_CW && mode != GL_CCW) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    if (c->raster.frontFace == mode) return;
    c->raster.frontFace = mode;
    glFrontFace(mode);
}

void es1_glHint(GLenum target, GLenum mode)
{
    ES1_CONTEXT_OR_RETURN();
    // Stays null for an unknown target, so a bad target and a bad mode share one error exit below.
    GLenum* hint = nullptr;
    switch (target) {
    case GL_PERSPECTIVE_CORRECTION_HINT: hint = &c->accepted.perspectiveHint; break;
    case GL_POINT_SMOOTH_HINT: hint = &c->accepted.pointSmoothHint; break;
    case GL_LINE_SMOOTH_HINT: hint = &c->accepted.lineSmoothHint; break;
    case GL_FOG_HINT: hint = &c->accepted.fogHint; break;
    default: break;
    }
    if (hint == nullptr || (mode != GL_FASTEST && mode != GL_NICEST && mode != GL_DONT_CARE)) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    *hint = mode;
}

void es1_glLineWidthx(GLfixed width)
{
    ES1_CONTEXT_OR_RETURN();
    // Tested in fixed point, so the smallest width accepted is 1, which is 1/65536 of a pixel.
    if (width <= 0) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    // WebGL draws every line one pixel wide; the width is kept for what it would be.
    c->accepted.lineWidth = FromFixed(width);
}

void es1_glLogicOp(GLenum opcode)
{
    ES1_CONTEXT_OR_RETURN();
    // The sixteen logic operations have consecutive values from GL_CLEAR to GL_SET, so a range
    // test covers them all.
    if (opcode < GL_CLEAR || opcode > GL_SET) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    // Kept even while GL_COLOR_LOGIC_OP is off, so the operation is ready when it is enabled.
    c->emulated.logicOp = opcode;
    c->KeyChanged();
}

void es1_glPixelStorei(GLenum pname, GLint param)
{
    ES1_CONTEXT_OR_RETURN();
    // WebGL 2 knows further names, such as row lengths and skips; only the two alignments exist in
    // ES 1.0.
    if (pname != GL_PACK_ALIGNMENT && pname != GL_UNPACK_ALIGNMENT) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    if (param != 1 && param != 2 && param != 4 && param != 8) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    (pname == GL_PACK_ALIGNMENT ? c->raster.packAlignment : c->raster.unpackAlignment) = param;
    // WebGL gets the same value as the raster copy. The paletted upload changes the unpack
    // alignment for a while and restores it from that copy, so the two must agree.
    glPixelStorei(pname, param);
}

void es1_glPointSizex(GLfixed size)
{
    ES1_CONTEXT_OR_RETURN();
    if (size <= 0) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    // WebGL has no call for the point size, so the value travels with the points group marked
    // below.
    c->emulated.pointSize = FromFixed(size);
    c->Changed(es1::group::kPoints);
}

void es1_glPolygonOffsetx(GLfixed factor, GLfixed units)
{
    ES1_CONTEXT_OR_RETURN();
    // Neither value is clamped, and negative offsets are valid: they pull polygons towards the
    // viewer.
    c->raster.polygonOffsetFactor = FromFixed(factor);
    c->raster.polygonOffsetUnits = FromFixed(units);
    glPolygonOffset(c->raster.polygonOffsetFactor, c->raster.polygonOffsetUnits);
}

void es1_glSampleCoveragex(GLclampx value, GLboolean invert)
{
    ES1_CONTEXT_OR_RETURN();
    c->raster.sampleCoverageValue = Clamp01(FromFixed(value));
    c->raster.sampleCoverageInvert = invert != GL_FALSE;
    glSampleCoverage(c->raster.sampleCoverageValue, invert);
}

void es1_glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    ES1_CONTEXT_OR_RETURN();
    // Only the size must not be negative; x and y may be, for a box that starts outside the
    // framebuffer.
    if (width < 0 || height < 0) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    c->raster.scissorBox = {x, y, width, height};
    // Raised only after the checks, so a refused box does not count as set.
    c->scissorSet = true;
    glScissor(x, y, width, height);
}

void es1_glShadeModel(GLenum mode)
{
    ES1_CONTEXT_OR_RETURN();
    if (mode != GL_FLAT && mode != GL_SMOOTH) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    // WebGL has no shade model; flat or smooth reaches the drawing through the key.
    c->shadeModel = mode;
    c->KeyChanged();
}

void es1_glStencilFunc(GLenum func, GLint ref, GLuint mask)
{
    ES1_CONTEXT_OR_RETURN();
    if (!es1::IsComparison(func)) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    c->raster.stencilFunc = func;
    c->raster.stencilRef = ref;
    c->raster.stencilValueMask = mask;
    glStencilFunc(func, ref, mask);
}

void es1_glStencilMask(GLuint mask)
{
    ES1_CONTEXT_OR_RETURN();
    c->raster.stencilWriteMask = mask;
    glStencilMask(mask);
}

void es1_glStencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    ES1_CONTEXT_OR_RETURN();
    // All three are checked first, so a bad last argument does not leave the first two changed.
    if (!IsStencilOp(fail) || !IsStencilOp(zfail) || !IsStencilOp(zpass)) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    c->raster.stencilFail = fail;
    c->raster.stencilDepthFail = zfail;
    c->raster.stencilPass = zpass;
    glStencilOp(fail, zfail, zpass);
}

void es1_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    ES1_CONTEXT_OR_RETURN();
    if (width < 0 || height < 0) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    // Set before the early return below, so a call that repeats the current viewport still counts
    // as the application having set one.
    c->viewportSet = true;
    const std::array<GLint, 4> viewport{x, y, width, height};
    if (c->raster.viewport == viewport) return;
    c->raster.viewport = viewport;
    // The points group depends on the viewport as well as on the point size, so it is marked here
    // and in es1_glPointSizex.
    c->Changed(es1::group::kPoints);
    glViewport(x, y, width, height);
}

}  // extern "C"
