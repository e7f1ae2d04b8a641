// The part of the fixed-function state that changes a generated shader's code: named
// bit-fields, a sub-struct per texture unit and per light, compared and hashed whole so
// that a new field is one line here and one where the key is filled.
#ifndef DEMO3D_ES1_SHADER_KEY_H
#define DEMO3D_ES1_SHADER_KEY_H

#include "ContextState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace es1 {

enum class TextureEnv : uint32_t { Modulate = 0, Decal, Blend, Replace, Add };
enum class TextureBase : uint32_t { Alpha = 0, Luminance, LuminanceAlpha, Rgb, Rgba };
enum class FogMode : uint32_t { Linear = 0, Exp, Exp2 };

struct UnitKey {
    uint32_t enabled : 1;
    uint32_t env : 3;   // TextureEnv
    uint32_t base : 3;  // TextureBase

    TextureEnv Env() const { return static_cast<TextureEnv>(env); }
    TextureBase Base() const { return static_cast<TextureBase>(base); }
};

struct LightKey {
    uint32_t enabled : 1;
};

struct ShaderKey {
    uint32_t lighting : 1;
    uint32_t twoSide : 1;
    uint32_t colorMaterial : 1;
    uint32_t normalize : 1;
    uint32_t rescale : 1;
    uint32_t flat : 1;
    uint32_t fog : 1;
    uint32_t fogMode : 2;    // FogMode
    uint32_t alphaTest : 1;
    uint32_t alphaFunc : 3;  // GL_NEVER + n
    // glDepthRangex with near > far: z is mirrored in the shader and WebGL given far..near.
    uint32_t depthReversed : 1;
    // GL_POINTS: the point's centre moved to where ES's aliased points put it.
    uint32_t points : 1;
    // GL_COLOR_LOGIC_OP: the operation on the colour buffer's integers, blending off.
    uint32_t logicOp : 1;
    uint32_t logicOpcode : 4;  // GL_CLEAR + n
    std::array<UnitKey, kTextureUnitCount> units;
    std::array<LightKey, kLightCount> lights;

    // Every bit zero, padding included, so that whole keys compare and hash as bytes.
    ShaderKey() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
    ShaderKey(const ShaderKey& other) { std::memcpy(static_cast<void*>(this), &other, sizeof *this); }
    ShaderKey& operator=(const ShaderKey& other)
    {
        std::memmove(static_cast<void*>(this), &other, sizeof *this);
        return *this;
    }

    bool operator==(const ShaderKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
    bool operator!=(const ShaderKey& other) const { return !(*this == other); }
    size_t Hash() const
    {
        // FNV-1a over the bytes.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(this);
        uint32_t hash = 2166136261u;
        for (size_t index = 0; index < sizeof *this; ++index) {
            hash = (hash ^ bytes[index]) * 16777619u;
        }
        return hash;
    }
};

}  // namespace es1

#endif
