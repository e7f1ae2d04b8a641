// Linked programs by ShaderKey, with the locations of their uniforms. A program is made
// the first time its key is drawn and kept for the context's life.
#ifndef DEMO3D_ES1_PROGRAM_CACHE_H
#define DEMO3D_ES1_PROGRAM_CACHE_H

#include "ContextState.h"
#include "ShaderKey.h"

#include "GlFunctions.h"

#include <array>
#include <vector>

namespace es1 {

struct LightUniforms {
    GLint ambient, diffuse, specular, position, spotDirection, spotExponent, spotCosCutoff, attenuation;
};

struct ProgramUniforms {
    GLint modelView, projection, normalMatrix, rescale, pointSize;
    std::array<GLint, kTextureUnitCount> textureMatrix, sampler, envColor;
    GLint materialAmbient, materialDiffuse, materialSpecular, materialEmission, shininess, modelAmbient;
    std::array<LightUniforms, kLightCount> lights;
    GLint fogColor, fog, alphaRef;
};

struct CachedProgram {
    ShaderKey key;
    GLuint program = 0;
    ProgramUniforms uniforms{};
};

class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;
    ~ProgramCache();

    // The program for a key, linked now if it is new; null when WebGL cannot link it.
    const CachedProgram* Find(const ShaderKey& key);
    size_t Size() const { return programs.size(); }
    void DestroyAll();

private:
    const CachedProgram* Link(const ShaderKey& key);

    std::vector<CachedProgram> programs;
    size_t lastFound = 0;
};

}  // namespace es1

#endif
