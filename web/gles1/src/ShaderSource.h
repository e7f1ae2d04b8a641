// GLSL ES 3.00 sources of the vertex and fragment shaders that carry out the ES 1.0
// fixed-function pipeline for one ShaderKey.
#ifndef DEMO3D_ES1_SHADER_SOURCE_H
#define DEMO3D_ES1_SHADER_SOURCE_H

#include "ShaderKey.h"

#include <string>

namespace es1 {

// Attribute locations shared by every generated program.
enum AttributeLocation : unsigned {
    kPositionAttribute = 0,
    kNormalAttribute = 1,
    kColorAttribute = 2,
    kTexCoordAttribute0 = 3,
};

std::string VertexShaderSource(const ShaderKey& key);
std::string FragmentShaderSource(const ShaderKey& key);

}  // namespace es1

#endif
