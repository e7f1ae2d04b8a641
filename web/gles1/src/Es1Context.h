// One ES 1.0 state machine over a WebGL 2 context: every value the entry points set, the
// matrix stacks, the texture objects, and the generated programs and streaming buffers.
#ifndef DEMO3D_ES1_CONTEXT_H
#define DEMO3D_ES1_CONTEXT_H

#include "ContextState.h"
#include "Matrix.h"
#include "ProgramCache.h"
#include "Textures.h"
#include "VertexStream.h"

#include "Es1OnWebGl.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace es1 {

constexpr size_t kModelViewStackDepth = 16;
constexpr size_t kProjectionStackDepth = 2;
constexpr size_t kTextureStackDepth = 2;

// Triangle or line draws kept back so that the next ones of the same state go to WebGL
// with them, as one draw of indexed triangles or lines; any call that changes state but
// for the current vertex values sends them first.
struct PendingDraws {
    bool active = false;
    GLenum mode = GL_TRIANGLES;  // or GL_LINES
    ShaderKey key;
    CachedProgram* program = nullptr;
    StreamLayout layout;
    std::vector<uint16_t> indices;
    // The modelview the draws were staged under; or, once draws under different ones were
    // put together, their vertices are in eye space and go with an identity modelview.
    Matrix4 modelView;
    bool eyeSpace = false;
};

// The capabilities WebGL holds as well, which it is given only when a draw, a clear or a
// flush needs them, so that turning one off and on again between draws costs nothing.
constexpr size_t kWebGlCapabilityCount = 9;

template <size_t... unit>
std::array<MatrixStack, sizeof...(unit)> TextureStacks(std::index_sequence<unit...>)
{
    return {{((void)unit, MatrixStack{kTextureStackDepth})...}};
}

}  // namespace es1

struct Es1Context {
    Es1Context();
    ~Es1Context();
    Es1Context(const Es1Context&) = delete;
    Es1Context& operator=(const Es1Context&) = delete;

    // Records an error unless one is waiting to be read: GL keeps the first.
    void SetError(GLenum error)
    {
        if (this->error == GL_NO_ERROR) this->error = error;
    }
    // The stack of the matrix mode, for a change to it: its group is stamped changed.
    es1::MatrixStack& CurrentStack();
    // A group of uniform state changed (es1::group).
    void Changed(size_t group) { stamps[group] = ++lastStamp; }
    // State that the shader key is made of changed.
    void KeyChanged() { keyDirty = true; }
    // The colour buffer's bits per channel (red, green, blue, alpha), read from WebGL the
    // first time a draw needs them after the framebuffer may have changed.
    const std::array<int, 4>& ColorBits();
    void FramebufferMayHaveChanged()
    {
        colorBitsKnown = false;
        Changed(es1::group::kColorBuffer);
        Changed(es1::group::kAlphaTest);
    }
    // Gives WebGL the capabilities that differ from what it holds, sending the draws kept
    // back first. WebGL's blending is off while a logic op is on, as ES 1.0 ignores it then.
    void SyncWebGlCapabilities();
    // While GL_COLOR_MATERIAL is on, the material's ambient and diffuse follow the
    // current colour, and keep the last one when it is turned off.
    void TrackColorMaterial()
    {
        es1::MaterialState& material = lighting.material;
        if (!lighting.colorMaterial || (material.ambient == currentColor && material.diffuse == currentColor)) return;
        material.ambient = material.diffuse = currentColor;
        Changed(es1::group::kMaterial);
    }
    // Sets every piece of WebGL state the library owns from this context's values.
    void RestoreWebGlState();

    intptr_t webGlContext = 0;
    GLenum error = GL_NO_ERROR;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    // Until the program sets them, the viewport and scissor box follow the framebuffer.
    bool viewportSet = false;
    bool scissorSet = false;

    GLenum matrixMode = GL_MODELVIEW;
    es1::MatrixStack modelView{es1::kModelViewStackDepth};
    es1::MatrixStack projection{es1::kProjectionStackDepth};
    std::array<es1::MatrixStack, es1::kTextureUnitCount> texture =
        es1::TextureStacks(std::make_index_sequence<es1::kTextureUnitCount>());

    int activeTexture = 0;
    int clientActiveTexture = 0;
    std::array<es1::TextureUnitState, es1::kTextureUnitCount> units;

    es1::ClientArray vertexArray{false, 4, GL_FLOAT, 0, nullptr};
    es1::ClientArray normalArray{false, 3, GL_FLOAT, 0, nullptr};
    es1::ClientArray colorArray{false, 4, GL_FLOAT, 0, nullptr};
    es1::Vec4 currentColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 3> currentNormal{0.0f, 0.0f, 1.0f};

    GLenum shadeModel = GL_SMOOTH;
    es1::LightingState lighting;
    es1::FogState fog;
    es1::RasterState raster;
    es1::EmulatedState emulated;
    es1::AcceptedState accepted;

    // What the last draw computed, and what WebGL holds from the draw path.
    bool keyDirty = true;
    es1::ShaderKey key;
    std::array<uint64_t, es1::kStateGroupCount> stamps{};
    uint64_t lastStamp = 0;
    GLuint currentProgram = 0;
    bool colorBitsKnown = false;
    std::array<int, 4> colorBits{8, 8, 8, 8};
    std::array<bool, es1::kWebGlCapabilityCount> webGlCapabilities{};
    float maxPointSize = 1.0f;  // WebGL's largest aliased point
    // The copy of the colour buffer that logic ops read, on kDestinationUnit.
    GLuint destinationTexture = 0;
    int destinationWidth = 0;
    int destinationHeight = 0;
    GLenum destinationFormat = 0;

    es1::TextureTable textures;
    es1::ProgramCache programs;
    es1::VertexStream stream;
    es1::PendingDraws pending;
};

namespace es1 {

// The context the entry points act on; null when none is current.
Es1Context* Current();

// Sends the draws kept back to WebGL.
void FlushDraws(Es1Context& c);

// Texture unit enum (GL_TEXTURE0 + i) as an index; -1 when out of range.
int TextureUnitIndex(GLenum texture);

}  // namespace es1

#endif
