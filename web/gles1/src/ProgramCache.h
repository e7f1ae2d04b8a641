// Linked programs by ShaderKey, with the locations of their uniforms and the state
// stamps of what each was last given. A program is made the first time its key is drawn
// and kept for the context's life.
#ifndef DEMO3D_ES1_PROGRAM_CACHE_H
#define DEMO3D_ES1_PROGRAM_CACHE_H

#include "ContextState.h"
#include "ShaderKey.h"
#include "ShaderSource.h"

#include "GlFunctions.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace es1 {

struct ProgramUniforms {
    std::array<GLint, static_cast<size_t>(Uniform::Count)> global;
    std::array<std::array<GLint, static_cast<size_t>(UnitUniform::Count)>, kTextureUnitCount> unit;
    std::array<std::array<GLint, static_cast<size_t>(LightUniform::Count)>, kLightCount> light;

    GLint operator[](Uniform uniform) const { return global[static_cast<size_t>(uniform)]; }
    GLint At(UnitUniform uniform, size_t index) const { return unit[index][static_cast<size_t>(uniform)]; }
    GLint At(LightUniform uniform, size_t index) const { return light[index][static_cast<size_t>(uniform)]; }
};

struct CachedProgram {
    ShaderKey key;
    GLuint program = 0;
    ProgramUniforms uniforms{};
    // The context's stamp of each state group when this program's uniforms were last set
    // from it; 0: never.
    std::array<uint64_t, kStateGroupCount> uploaded{};
    // The values last given to the vector and scalar uniforms (a scalar in [0]), so that a
    // group that changed uploads only the uniforms whose values did; NaN: never given.
    std::array<Vec4, static_cast<size_t>(Uniform::Count)> values;
    std::array<std::array<Vec4, static_cast<size_t>(LightUniform::Count)>, kLightCount> lightValues;
    std::array<float, 16> modelView;

    CachedProgram();
};

class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;
    ~ProgramCache();

    // The program for a key, linked now if it is new; null when WebGL cannot link it.
    CachedProgram* Find(const ShaderKey& key);
    size_t Size() const { return programs.size(); }
    void DestroyAll();

private:
    struct KeyHash {
        size_t operator()(const ShaderKey& key) const { return key.Hash(); }
    };

    CachedProgram* Link(const ShaderKey& key);

    std::unordered_map<ShaderKey, CachedProgram, KeyHash> programs;
};

}  // namespace es1

#endif
