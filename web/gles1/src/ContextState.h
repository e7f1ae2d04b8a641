// The plain values of an ES 1.0 context, as the entry points set them and the draw path
// reads them. Colours and vectors are floats in GL's order; positions are in eye space.
#ifndef DEMO3D_ES1_CONTEXT_STATE_H
#define DEMO3D_ES1_CONTEXT_STATE_H

#include "GlFunctions.h"

#include <array>
#include <cstddef>

namespace es1 {

constexpr int kLightCount = 8;
constexpr int kTextureUnitCount = 2;

// Groups of state behind the generated programs' uniforms. The context stamps a group
// when it changes and each program keeps the stamps it was last given, so a draw uploads
// only the groups that changed since its program last drew.
namespace group {
constexpr size_t kModelView = 0;
constexpr size_t kProjection = 1;
constexpr size_t kMaterial = 2;  // the material and the light model's ambient
constexpr size_t kFog = 3;
constexpr size_t kAlphaTest = 4;
constexpr size_t kPoints = 5;       // point size and viewport
constexpr size_t kColorBuffer = 6;  // the colour buffer's bits
constexpr size_t kUnit0 = 7;        // texture matrix and environment colour, per unit
constexpr size_t kLight0 = kUnit0 + kTextureUnitCount;
}  // namespace group
constexpr size_t kStateGroupCount = group::kLight0 + kLightCount;

using Vec4 = std::array<float, 4>;

struct LightState {
    bool enabled = false;
    Vec4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 position{0.0f, 0.0f, 1.0f, 0.0f};
    std::array<float, 3> spotDirection{0.0f, 0.0f, -1.0f};
    float spotExponent = 0.0f;
    float spotCutoff = 180.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

struct MaterialState {
    Vec4 ambient{0.2f, 0.2f, 0.2f, 1.0f};
    Vec4 diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    Vec4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 emission{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
};

struct ClientArray {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct TextureUnitState {
    bool enabled = false;  // GL_TEXTURE_2D on this unit
    GLuint boundName = 0;
    GLenum envMode = GL_MODULATE;
    Vec4 envColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 currentTexCoord{0.0f, 0.0f, 0.0f, 1.0f};
    ClientArray texCoordArray;
};

struct FogState {
    bool enabled = false;
    GLenum mode = GL_EXP;
    float density = 1.0f;
    float start = 0.0f;
    float end = 1.0f;
    Vec4 color{0.0f, 0.0f, 0.0f, 0.0f};
};

// Fragment and framebuffer state that WebGL keeps as well; the copy answers queries and
// restores WebGL when the context becomes current again.
struct RasterState {
    Vec4 clearColor{0.0f, 0.0f, 0.0f, 0.0f};
    float clearDepth = 1.0f;
    GLint clearStencil = 0;
    std::array<GLint, 4> viewport{0, 0, 0, 0};
    std::array<GLint, 4> scissorBox{0, 0, 0, 0};
    float depthNear = 0.0f;
    float depthFar = 1.0f;
    bool blend = false;
    GLenum blendSource = GL_ONE;
    GLenum blendDestination = GL_ZERO;
    bool depthTest = false;
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    std::array<bool, 4> colorMask{true, true, true, true};
    bool stencilTest = false;
    GLenum stencilFunc = GL_ALWAYS;
    GLint stencilRef = 0;
    GLuint stencilValueMask = ~0u;
    GLuint stencilWriteMask = ~0u;
    GLenum stencilFail = GL_KEEP;
    GLenum stencilDepthFail = GL_KEEP;
    GLenum stencilPass = GL_KEEP;
    bool scissorTest = false;
    bool cullFace = false;
    GLenum cullMode = GL_BACK;
    GLenum frontFace = GL_CCW;
    bool polygonOffsetFill = false;
    float polygonOffsetFactor = 0.0f;
    float polygonOffsetUnits = 0.0f;
    bool dither = true;
    bool sampleCoverage = false;
    bool sampleAlphaToCoverage = false;
    float sampleCoverageValue = 1.0f;
    bool sampleCoverageInvert = false;
    GLint packAlignment = 4;
    GLint unpackAlignment = 4;
};

// Per-fragment state with no WebGL counterpart, which the generated shaders carry out.
struct EmulatedState {
    bool alphaTest = false;
    GLenum alphaFunc = GL_ALWAYS;
    float alphaRef = 0.0f;
    bool colorLogicOp = false;
    GLenum logicOp = GL_COPY;
    float pointSize = 1.0f;
};

// State with no WebGL counterpart, kept only so that it is accepted and remembered.
struct AcceptedState {
    bool lineSmooth = false;
    bool pointSmooth = false;
    bool multisample = true;
    bool sampleAlphaToOne = false;
    float lineWidth = 1.0f;
    GLenum perspectiveHint = GL_DONT_CARE;
    GLenum pointSmoothHint = GL_DONT_CARE;
    GLenum lineSmoothHint = GL_DONT_CARE;
    GLenum fogHint = GL_DONT_CARE;
};

struct LightingState {
    // Light 0 starts white, the others black, as ES 1.0 takes them from OpenGL 1.3.
    LightingState()
    {
        lights[0].diffuse = lights[0].specular = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
    }

    bool enabled = false;
    bool twoSide = false;
    bool colorMaterial = false;
    bool normalize = false;
    bool rescaleNormal = false;
    Vec4 modelAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    MaterialState material;
    std::array<LightState, kLightCount> lights;
};

}  // namespace es1

#endif
