#include "ShaderSource.h"

#include "ContextState.h"

namespace es1 {

namespace {

const char* kLightFunction = R"(
struct Light {
    vec4 ambient;
    vec4 diffuse;
    vec4 specular;
    vec4 position;
    vec3 spotDirection;
    float spotExponent;
    float spotCosCutoff;
    vec3 attenuation;
};
uniform Light uLights[8];
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmission;
uniform float uShininess;
uniform vec4 uModelAmbient;

vec3 lightTerm(Light light, vec3 n, vec3 vertex, vec3 ambient, vec3 diffuse) {
    vec3 toLight;
    float attenuation = 1.0;
    if (light.position.w != 0.0) {
        vec3 offset = light.position.xyz / light.position.w - vertex;
        float distance = length(offset);
        toLight = offset / distance;
        attenuation = 1.0 / (light.attenuation.x + light.attenuation.y * distance +
                             light.attenuation.z * distance * distance);
    } else {
        toLight = normalize(light.position.xyz);
    }
    if (light.spotCosCutoff >= 0.0) {
        float along = dot(-toLight, light.spotDirection);
        if (along < light.spotCosCutoff) {
            return vec3(0.0);
        }
        attenuation *= light.spotExponent == 0.0 ? 1.0 : pow(max(along, 0.0), light.spotExponent);
    }
    float diffuseFactor = max(dot(n, toLight), 0.0);
    vec3 color = ambient * light.ambient.rgb + diffuseFactor * diffuse * light.diffuse.rgb;
    if (diffuseFactor > 0.0) {
        float specularFactor = max(dot(n, normalize(toLight + vec3(0.0, 0.0, 1.0))), 0.0);
        float power = uShininess == 0.0 ? 1.0 : pow(specularFactor, uShininess);
        color += power * uMaterialSpecular.rgb * light.specular.rgb;
    }
    return attenuation * color;
}
)";

void AppendShade(std::string& source, const ShaderKey& key)
{
    source += "vec4 shade(vec3 n, vec3 vertex, vec4 ambient, vec4 diffuse) {\n"
              "    vec3 color = uMaterialEmission.rgb + ambient.rgb * uModelAmbient.rgb;\n";
    for (int light = 0; light < kLightCount; ++light) {
        if (key.Get(ShaderKey::kLightMask + light, 1) != 0) {
            source += "    color += lightTerm(uLights[" + std::to_string(light) +
                      "], n, vertex, ambient.rgb, diffuse.rgb);\n";
        }
    }
    source += "    return vec4(clamp(color, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));\n}\n";
}

const char* Interpolation(const ShaderKey& key)
{
    return key.Flag(ShaderKey::kFlat) ? "flat " : "";
}

std::string Unit(int unit)
{
    return std::to_string(unit);
}

// The texture environment of one unit, after ES 1.0's tables of the functions by base
// format; c is the incoming fragment colour, t the texel as WebGL samples it.
void AppendEnvironment(std::string& source, TextureEnv env, TextureBase base, const std::string& unit)
{
    const std::string t = "t" + unit;
    const std::string cc = "uEnvColor" + unit;
    source += "    vec4 " + t + " = textureProj(uTexture" + unit + ", vTexCoord" + unit + ");\n";
    const bool hasColor = base != TextureBase::Alpha;
    const bool hasAlpha = base == TextureBase::Alpha || base == TextureBase::LuminanceAlpha || base == TextureBase::Rgba;
    switch (env) {
    case TextureEnv::Replace:
        if (hasColor) source += "    c.rgb = " + t + ".rgb;\n";
        if (hasAlpha) source += "    c.a = " + t + ".a;\n";
        break;
    case TextureEnv::Modulate:
        if (hasColor) source += "    c.rgb *= " + t + ".rgb;\n";
        if (hasAlpha) source += "    c.a *= " + t + ".a;\n";
        break;
    case TextureEnv::Decal:
        // Defined for RGB and RGBA only; the others leave the fragment as it is.
        if (base == TextureBase::Rgb) source += "    c.rgb = " + t + ".rgb;\n";
        if (base == TextureBase::Rgba) source += "    c.rgb = mix(c.rgb, " + t + ".rgb, " + t + ".a);\n";
        break;
    case TextureEnv::Blend:
        if (hasColor) source += "    c.rgb = mix(c.rgb, " + cc + ".rgb, " + t + ".rgb);\n";
        if (hasAlpha) source += "    c.a *= " + t + ".a;\n";
        break;
    case TextureEnv::Add:
        if (hasColor) source += "    c.rgb = min(c.rgb + " + t + ".rgb, vec3(1.0));\n";
        if (hasAlpha) source += "    c.a *= " + t + ".a;\n";
        break;
    }
}

const char* AlphaComparison(AlphaFunc func)
{
    switch (func) {
    case 0: return "false";                   // GL_NEVER
    case 1: return "c.a < uAlphaRef";         // GL_LESS
    case 2: return "c.a == uAlphaRef";        // GL_EQUAL
    case 3: return "c.a <= uAlphaRef";        // GL_LEQUAL
    case 4: return "c.a > uAlphaRef";         // GL_GREATER
    case 5: return "c.a != uAlphaRef";        // GL_NOTEQUAL
    case 6: return "c.a >= uAlphaRef";        // GL_GEQUAL
    default: return "true";                   // GL_ALWAYS
    }
}

}  // namespace

std::string VertexShaderSource(const ShaderKey& key)
{
    const bool lighting = key.Flag(ShaderKey::kLighting);
    const bool twoSide = lighting && key.Flag(ShaderKey::kTwoSide);
    std::string source = "#version 300 es\nprecision highp float;\n"
                         "layout(location = 0) in vec4 aPosition;\n"
                         "layout(location = 1) in vec3 aNormal;\n"
                         "layout(location = 2) in vec4 aColor;\n"
                         "layout(location = 3) in vec4 aTexCoord0;\n"
                         "layout(location = 4) in vec4 aTexCoord1;\n"
                         "uniform mat4 uModelView;\n"
                         "uniform mat4 uProjection;\n"
                         "uniform mat3 uNormalMatrix;\n"
                         "uniform float uRescale;\n"
                         "uniform float uPointSize;\n"
                         "uniform mat4 uTextureMatrix0;\n"
                         "uniform mat4 uTextureMatrix1;\n";
    source += std::string(Interpolation(key)) + "out vec4 vColor;\n";
    if (twoSide) {
        source += std::string(Interpolation(key)) + "out vec4 vBackColor;\n";
    }
    source += "out vec4 vTexCoord0;\nout vec4 vTexCoord1;\nout float vFogDistance;\n";
    if (lighting) {
        source += kLightFunction;
        AppendShade(source, key);
    }
    source += "void main() {\n"
              "    vec4 eye = uModelView * aPosition;\n"
              "    gl_Position = uProjection * eye;\n"
              "    gl_PointSize = uPointSize;\n"
              "    vFogDistance = abs(eye.z);\n"
              "    vTexCoord0 = uTextureMatrix0 * aTexCoord0;\n"
              "    vTexCoord1 = uTextureMatrix1 * aTexCoord1;\n";
    if (lighting) {
        source += "    vec3 n = uNormalMatrix * aNormal;\n";
        if (key.Flag(ShaderKey::kRescale)) source += "    n *= uRescale;\n";
        if (key.Flag(ShaderKey::kNormalize)) source += "    n = normalize(n);\n";
        source += "    vec3 vertex = eye.xyz / eye.w;\n";
        if (key.Flag(ShaderKey::kColorMaterial)) {
            source += "    vec4 ambient = aColor;\n    vec4 diffuse = aColor;\n";
        } else {
            source += "    vec4 ambient = uMaterialAmbient;\n    vec4 diffuse = uMaterialDiffuse;\n";
        }
        source += "    vColor = shade(n, vertex, ambient, diffuse);\n";
        if (twoSide) source += "    vBackColor = shade(-n, vertex, ambient, diffuse);\n";
    } else {
        source += "    vColor = clamp(aColor, 0.0, 1.0);\n";
    }
    source += "}\n";
    return source;
}

std::string FragmentShaderSource(const ShaderKey& key)
{
    const bool twoSide = key.Flag(ShaderKey::kLighting) && key.Flag(ShaderKey::kTwoSide);
    std::string source = "#version 300 es\nprecision highp float;\n";
    source += std::string(Interpolation(key)) + "in vec4 vColor;\n";
    if (twoSide) {
        source += std::string(Interpolation(key)) + "in vec4 vBackColor;\n";
    }
    source += "in vec4 vTexCoord0;\nin vec4 vTexCoord1;\nin float vFogDistance;\n"
              "uniform sampler2D uTexture0;\nuniform sampler2D uTexture1;\n"
              "uniform vec4 uEnvColor0;\nuniform vec4 uEnvColor1;\n"
              "uniform vec4 uFogColor;\nuniform vec3 uFog;\nuniform float uAlphaRef;\n"
              "out vec4 fragColor;\n"
              "void main() {\n";
    source += twoSide ? "    vec4 c = gl_FrontFacing ? vColor : vBackColor;\n" : "    vec4 c = vColor;\n";
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        if (key.UnitEnabled(unit)) {
            AppendEnvironment(source, key.UnitEnv(unit), key.UnitBase(unit), Unit(unit));
        }
    }
    if (key.Flag(ShaderKey::kFog)) {
        // uFog: start, end, density.
        switch (static_cast<FogMode>(key.Get(ShaderKey::kFogMode, 2))) {
        case FogMode::Linear: source += "    float f = (uFog.y - vFogDistance) / (uFog.y - uFog.x);\n"; break;
        case FogMode::Exp: source += "    float f = exp(-uFog.z * vFogDistance);\n"; break;
        case FogMode::Exp2:
            source += "    float fd = uFog.z * vFogDistance;\n    float f = exp(-fd * fd);\n";
            break;
        }
        source += "    c.rgb = mix(uFogColor.rgb, c.rgb, clamp(f, 0.0, 1.0));\n";
    }
    if (key.Flag(ShaderKey::kAlphaTest)) {
        source += std::string("    if (!(") + AlphaComparison(static_cast<AlphaFunc>(key.Get(ShaderKey::kAlphaFunc, 3))) +
                  ")) discard;\n";
    }
    source += "    fragColor = c;\n}\n";
    return source;
}

}  // namespace es1
