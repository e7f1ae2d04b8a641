// The part of the fixed-function state that changes a generated shader's code, packed
// into one number so that programs are found by comparing integers.
#ifndef DEMO3D_ES1_SHADER_KEY_H
#define DEMO3D_ES1_SHADER_KEY_H

#include <cstdint>

namespace es1 {

// Per texture unit: enabled (1), environment (3), base format (3).
enum class TextureEnv : uint32_t { Modulate = 0, Decal, Blend, Replace, Add };
enum class TextureBase : uint32_t { Alpha = 0, Luminance, LuminanceAlpha, Rgb, Rgba };
enum class FogMode : uint32_t { Linear = 0, Exp, Exp2 };
// The comparison of the alpha test, in GL's order from GL_NEVER.
using AlphaFunc = uint32_t;

struct ShaderKey {
    uint64_t bits = 0;

    bool operator==(const ShaderKey& other) const { return bits == other.bits; }

    // Field positions.
    static constexpr int kLighting = 0;
    static constexpr int kLightMask = 1;  // 8 bits
    static constexpr int kTwoSide = 9;
    static constexpr int kColorMaterial = 10;
    static constexpr int kNormalize = 11;
    static constexpr int kRescale = 12;
    static constexpr int kFlat = 13;
    static constexpr int kFog = 14;
    static constexpr int kFogMode = 15;  // 2 bits
    static constexpr int kAlphaTest = 17;
    static constexpr int kAlphaFunc = 18;  // 3 bits
    static constexpr int kUnit0 = 21;      // 7 bits per unit
    static constexpr int kUnitBits = 7;

    void Set(int position, int width, uint64_t value)
    {
        const uint64_t mask = ((uint64_t{1} << width) - 1) << position;
        bits = (bits & ~mask) | ((value << position) & mask);
    }
    uint64_t Get(int position, int width) const { return (bits >> position) & ((uint64_t{1} << width) - 1); }
    bool Flag(int position) const { return Get(position, 1) != 0; }

    bool UnitEnabled(int unit) const { return Flag(kUnit0 + unit * kUnitBits); }
    TextureEnv UnitEnv(int unit) const { return static_cast<TextureEnv>(Get(kUnit0 + unit * kUnitBits + 1, 3)); }
    TextureBase UnitBase(int unit) const { return static_cast<TextureBase>(Get(kUnit0 + unit * kUnitBits + 4, 3)); }
    void SetUnit(int unit, TextureEnv env, TextureBase base)
    {
        Set(kUnit0 + unit * kUnitBits, 1, 1);
        Set(kUnit0 + unit * kUnitBits + 1, 3, static_cast<uint64_t>(env));
        Set(kUnit0 + unit * kUnitBits + 4, 3, static_cast<uint64_t>(base));
    }
};

}  // namespace es1

#endif
