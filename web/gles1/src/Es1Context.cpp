/*
 * Creates, switches, resizes and destroys the emulated contexts, and hands their recorded state to
 * WebGL. One pointer names the context in use; draws kept back by a context are sent before it is
 * switched, resized or destroyed while current, because they belong to the state before that step.
 * Capabilities go over lazily, by comparing the raster values with a mirror of what WebGL holds,
 * whereas a switch rewrites the state in full and makes the draw path forget what it had cached. A
 * WebGL 2 context has to be current before a context can be created.
 */
#include "Es1Context.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <new>

namespace {

// Null until es1MakeCurrent is given a context, and null again once that context is destroyed, so
// that it does not dangle.
Es1Context* current = nullptr;

void SetCapability(GLenum cap, bool on)
{
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

}  // namespace

Es1Context::Es1Context()
{
    // Every group starts changed, so that each program's first draw sets all it uses.
    lastStamp = 1;
    // A new CachedProgram has 0 in its uploaded stamps, so 1 already differs from them in each
    // group; the first Changed call then hands out 2.
    stamps.fill(lastStamp);
}

Es1Context::~Es1Context()
{
    // A bare GL name with no owning object, so it is deleted by hand; ProgramCache deletes its
    // programs in its own destructor.
    if (destinationTexture != 0) glDeleteTextures(1, &destinationTexture);
}

// The stamp is made before the caller touches the stack, so use this only for changes: even a push
// or pop that then fails has marked the group. In texture mode with activeTexture 1 it stamps
// kUnit0 + 1 and returns texture[1], which relies on the unit groups being consecutive.
es1::MatrixStack& Es1Context::CurrentStack()
{
    switch (matrixMode) {
    case GL_PROJECTION: Changed(es1::group::kProjection); return projection;
    case GL_TEXTURE:
        Changed(es1::group::kUnit0 + static_cast<size_t>(activeTexture));
        return texture[static_cast<size_t>(activeTexture)];
    default: Changed(es1::group::kModelView); return modelView;
    }
}

const std::array<int, 4>& Es1Context::ColorBits()
{
    if (!colorBitsKnown) {
        const GLenum names[] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
        for (size_t channel = 0; channel < 4; ++channel) {
            // Starts at 0, so a query that writes nothing counts as a channel without bits.
            GLint bits = 0;
            glGetIntegerv(names[channel], &bits);
            colorBits[channel] = bits;
        }
        colorBitsKnown = true;
    }
    return colorBits;
}

namespace {

// Same order as the list in WantedCapabilities, since the two are matched by index alone: 0 is
// blending in both, 7 the scissor test. Add or move an entry in both places and in
// kWebGlCapabilityCount.
const GLenum kWebGlCapabilities[es1::kWebGlCapabilityCount] = {
    GL_BLEND,        GL_CULL_FACE,  GL_DEPTH_TEST,    GL_DITHER,      GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
};

std::array<bool, es1::kWebGlCapabilityCount> WantedCapabilities(const Es1Context& c)
{
    const es1::RasterState& r = c.raster;
    return {r.blend && !c.emulated.colorLogicOp, r.cullFace, r.depthTest, r.dither, r.polygonOffsetFill,
            r.sampleAlphaToCoverage, r.sampleCoverage, r.scissorTest, r.stencilTest};
}

}  // namespace

void Es1Context::SyncWebGlCapabilities()
{
    const std::array<bool, es1::kWebGlCapabilityCount> wanted = WantedCapabilities(*this);
    // Returning here also spares the flush, so a capability turned off and on again does not split
    // the draws being gathered.
    if (wanted == webGlCapabilities) return;
    // The draws kept back were issued under the old capabilities, so they must reach WebGL before
    // the first one changes.
    es1::FlushDraws(*this);
    for (size_t index = 0; index < es1::kWebGlCapabilityCount; ++index) {
        if (wanted[index] != webGlCapabilities[index]) SetCapability(kWebGlCapabilities[index], wanted[index]);
    }
    webGlCapabilities = wanted;
}

// Writes without comparing, because another context may have left any value in WebGL. It sends no
// kept-back draws of the context being left; es1MakeCurrent does that beforehand.
void Es1Context::RestoreWebGlState()
{
    const es1::RasterState& r = raster;
    glClearColor(r.clearColor[0], r.clearColor[1], r.clearColor[2], r.clearColor[3]);
    glClearDepthf(r.clearDepth);
    glClearStencil(r.clearStencil);
    glViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
    glScissor(r.scissorBox[0], r.scissorBox[1], r.scissorBox[2], r.scissorBox[3]);
    // ES accepts a reversed range, but WebGL raises an error when near is greater than far, so
    // near 1 and far 0 are sent as 0 and 1.
    glDepthRangef(std::min(r.depthNear, r.depthFar), std::max(r.depthNear, r.depthFar));
    // The mirror is replaced first and then each entry is sent, on or off, so that later
    // comparisons in SyncWebGlCapabilities start from the truth.
    webGlCapabilities = WantedCapabilities(*this);
    for (size_t index = 0; index < es1::kWebGlCapabilityCount; ++index) {
        SetCapability(kWebGlCapabilities[index], webGlCapabilities[index]);
    }
    glBlendFunc(r.blendSource, r.blendDestination);
    // ES 1.0 has no choice of blend equation: source and destination are added.
    glBlendEquation(GL_FUNC_ADD);
    glDepthFunc(r.depthFunc);
    glDepthMask(r.depthMask ? GL_TRUE : GL_FALSE);
    glColorMask(r.colorMask[0], r.colorMask[1], r.colorMask[2], r.colorMask[3]);
    glStencilFunc(r.stencilFunc, r.stencilRef, r.stencilValueMask);
    glStencilMask(r.stencilWriteMask);
    glStencilOp(r.stencilFail, r.stencilDepthFail, r.stencilPass);
    glCullFace(r.cullMode);
    glFrontFace(r.frontFace);
    glPolygonOffset(r.polygonOffsetFactor, r.polygonOffsetUnits);
    glSampleCoverage(r.sampleCoverageValue, r.sampleCoverageInvert ? GL_TRUE : GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, r.packAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, r.unpackAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    for (int unit = es1::kTextureUnitCount - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        // A bound name that has no texture object leaves the unit with texture 0.
        const es1::TextureObject* bound = textures.Find(units[static_cast<size_t>(unit)].boundName);
        glBindTexture(GL_TEXTURE_2D, bound != nullptr ? bound->webGlName : 0);
    }
    // The loop has moved the active unit, so the one the program selected is put back.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(activeTexture));
    // The draw path sets again whatever it finds unknown.
    stream.Forget();
    // No linked program is named 0, so the next draw cannot mistake its program for the one in
    // use.
    currentProgram = 0;
    keyDirty = true;
    FramebufferMayHaveChanged();
}

namespace es1 {

Es1Context* Current()
{
    return current;
}

int TextureUnitIndex(GLenum texture)
{
    // The lower bound is tested before subtracting because GLenum is unsigned: a smaller value
    // would wrap to a huge index.
    if (texture < GL_TEXTURE0 || texture >= GL_TEXTURE0 + static_cast<GLenum>(kTextureUnitCount)) {
        return -1;
    }
    return static_cast<int>(texture - GL_TEXTURE0);
}

}  // namespace es1

extern "C" {

Es1Context* es1CreateContext(void)
{
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_get_current_context();
    if (handle <= 0) {
        return nullptr;
    }
    EmscriptenWebGLContextAttributes attributes;
    if (emscripten_webgl_get_context_attributes(handle, &attributes) != EMSCRIPTEN_RESULT_SUCCESS ||
        attributes.majorVersion < 2) {
        return nullptr;
    }
    // Running out of memory here gives the C caller a null pointer instead of an exception.
    Es1Context* context = new (std::nothrow) Es1Context();
    if (context == nullptr) {
        return nullptr;
    }
    context->webGlContext = handle;
    // Stays at 1 if the query writes nothing; element 1 is the upper end of the range.
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
    context->maxPointSize = pointSizes[1];
    int width = 0;
    int height = 0;
    emscripten_webgl_get_drawing_buffer_size(handle, &width, &height);
    // Must come before RestoreWebGlState: the new context is not current, so this only records the
    // size and the default viewport and scissor box, which the restore then sends.
    es1FramebufferSize(context, width, height);
    if (!context->textures.Initialise() || !context->stream.Initialise()) {
        delete context;
        return nullptr;
    }
    context->RestoreWebGlState();
    // Making a context does not make it current: WebGL goes back to the current one's state.
    if (current != nullptr) current->RestoreWebGlState();
    return context;
}

// Flushes first, while WebGL still holds the old context's state. Making the same context current
// again only flushes, and null leaves WebGL's state as it is.
void es1MakeCurrent(Es1Context* context)
{
    if (current != nullptr) es1::FlushDraws(*current);
    if (context != nullptr && context != current) {
        current = context;
        context->RestoreWebGlState();
        return;
    }
    current = context;
}

void es1DestroyContext(Es1Context* context)
{
    if (context == nullptr) {
        return;
    }
    if (current == context) {
        // Needs the context alive and its state still in WebGL. A context that is not current had
        // its draws sent when es1MakeCurrent left it.
        es1::FlushDraws(*context);
        current = nullptr;
    }
    delete context;
}

void es1Flush(void)
{
    if (current == nullptr) return;
    // The host may look at WebGL's capabilities (the scissor test, for a blit of its own).
    current->SyncWebGlCapabilities();
    // Still needed after the sync, which returns without flushing when no capability differs.
    es1::FlushDraws(*current);
}

void es1FramebufferSize(Es1Context* context, int width, int height)
{
    if (context == nullptr) {
        return;
    }
    es1::FlushDraws(*context);
    // A negative size becomes 0, as glViewport and glScissor reject negative ones.
    context->framebufferWidth = width > 0 ? width : 0;
    context->framebufferHeight = height > 0 ? height : 0;
    const std::array<GLint, 4> whole{0, 0, context->framebufferWidth, context->framebufferHeight};
    if (!context->viewportSet) context->raster.viewport = whole;
    if (!context->scissorSet) context->raster.scissorBox = whole;
    context->Changed(es1::group::kPoints);
    context->FramebufferMayHaveChanged();
    // Another context's values wait in its raster state until it is made current.
    if (context == current) {
        glViewport(context->raster.viewport[0], context->raster.viewport[1], context->raster.viewport[2],
                   context->raster.viewport[3]);
        glScissor(context->raster.scissorBox[0], context->raster.scissorBox[1], context->raster.scissorBox[2],
                  context->raster.scissorBox[3]);
    }
}

}  // extern "C"
