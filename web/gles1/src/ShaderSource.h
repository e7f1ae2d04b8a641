// GLSL ES 3.00 sources of the vertex and fragment shaders that carry out the ES 1.0
// fixed-function pipeline for one ShaderKey, and the one list of the names of their
// attributes and uniforms, which the generated declarations and the lookups share.
#ifndef DEMO3D_ES1_SHADER_SOURCE_H
#define DEMO3D_ES1_SHADER_SOURCE_H

#include "ContextState.h"
#include "ShaderKey.h"

#include <cstddef>
#include <string>

namespace es1 {

// Attribute locations shared by every generated program; the texture units' follow.
enum AttributeLocation : unsigned {
    kPositionAttribute = 0,
    kNormalAttribute = 1,
    kColorAttribute = 2,
    kTexCoordAttribute0 = 3,
};
constexpr unsigned kAttributeCount = kTexCoordAttribute0 + kTextureUnitCount;

struct AttributeName {
    const char* type;
    const char* name;  // a texture unit's coordinates have the unit's number after it
};
// By location; the last is every texture unit's.
extern const AttributeName kAttributeNames[kTexCoordAttribute0 + 1];

enum class Stage { Vertex, Fragment };

struct UniformName {
    Stage stage;
    const char* type;
    const char* name;
};

// Uniforms of the whole pipeline.
enum class Uniform : size_t {
    ModelView,
    Projection,
    NormalMatrix,
    Rescale,
    PointSize,
    Viewport,
    MaterialAmbient,
    MaterialDiffuse,
    MaterialSpecular,
    MaterialEmission,
    Shininess,
    ModelAmbient,
    FogColor,
    Fog,
    AlphaTest,
    ColorMax,
    Destination,
    Count
};
// Uniforms of each texture unit, named with the unit's number after them.
enum class UnitUniform : size_t { TextureMatrix, Sampler, EnvColor, Count };
// Fields of each light, in the uLights array of structs.
enum class LightUniform : size_t {
    Ambient,
    Diffuse,
    Specular,
    Position,
    SpotDirection,
    SpotExponent,
    SpotCosCutoff,
    Attenuation,
    Count
};

extern const UniformName kUniformNames[static_cast<size_t>(Uniform::Count)];
extern const UniformName kUnitUniformNames[static_cast<size_t>(UnitUniform::Count)];
extern const UniformName kLightUniformNames[static_cast<size_t>(LightUniform::Count)];
constexpr const char* kLightArrayName = "uLights";

// The name a lookup passes to glGetUniformLocation.
std::string UnitUniformName(UnitUniform uniform, int unit);
std::string LightUniformName(LightUniform uniform, int light);

// The texture unit the destination colour is copied into for logic ops.
constexpr int kDestinationUnit = kTextureUnitCount;

std::string VertexShaderSource(const ShaderKey& key);
std::string FragmentShaderSource(const ShaderKey& key);

}  // namespace es1

#endif
