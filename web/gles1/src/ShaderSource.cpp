/*
 * Builds the GLSL text of a vertex and a fragment shader by appending lines to a string, with the
 * key's bits deciding which lines go in. The name tables feed the declarations and the lookup
 * names, but the shader bodies spell the pipeline uniforms out as literals, so renaming a row
 * means renaming those too. Both sources have to come from the same key, because the varyings one
 * shader writes must match those the other reads. No GL call is made and no state is kept.
 */
#include "ShaderSource.h"

namespace es1 {

const AttributeName kAttributeNames[] = {
    {"vec4", "aPosition"},
    {"vec3", "aNormal"},
    {"vec4", "aColor"},
    {"vec4", "aTexCoord"},
};

// The rows stand in the order of Uniform. AppendDeclarations writes a stage's rows whatever the
// key, so a uniform may be declared and then left unused by the body.
const UniformName kUniformNames[] = {
    {Stage::Vertex, "mat4", "uModelView"},
    {Stage::Vertex, "mat4", "uProjection"},
    {Stage::Vertex, "mat3", "uNormalMatrix"},
    {Stage::Vertex, "float", "uRescale"},
    {Stage::Vertex, "float", "uPointSize"},      // a whole number of pixels
    {Stage::Vertex, "vec4", "uViewport"},        // x, y, width, height
    {Stage::Vertex, "vec4", "uMaterialAmbient"},
    {Stage::Vertex, "vec4", "uMaterialDiffuse"},
    {Stage::Vertex, "vec4", "uMaterialSpecular"},
    {Stage::Vertex, "vec4", "uMaterialEmission"},
    {Stage::Vertex, "float", "uShininess"},
    {Stage::Vertex, "vec4", "uModelAmbient"},
    {Stage::Fragment, "vec4", "uFogColor"},
    {Stage::Fragment, "vec3", "uFog"},           // start, end, density
    {Stage::Fragment, "vec2", "uAlphaTest"},     // the alpha's largest value, the reference in its steps
    {Stage::Fragment, "vec4", "uColorMax"},      // the colour buffer's largest value per channel
    {Stage::Fragment, "sampler2D", "uDestination"},
};

const UniformName kUnitUniformNames[] = {
    {Stage::Vertex, "mat4", "uTextureMatrix"},
    {Stage::Fragment, "sampler2D", "uTexture"},
    {Stage::Fragment, "vec4", "uEnvColor"},
};

// These rows become the fields of the GLSL struct Light, so lightTerm depends on their names and
// types. Their stage is not read when they are declared.
const UniformName kLightUniformNames[] = {
    {Stage::Vertex, "vec4", "ambient"},
    {Stage::Vertex, "vec4", "diffuse"},
    {Stage::Vertex, "vec4", "specular"},
    {Stage::Vertex, "vec4", "position"},
    {Stage::Vertex, "vec3", "spotDirection"},
    {Stage::Vertex, "float", "spotExponent"},
    {Stage::Vertex, "float", "spotCosCutoff"},  // below -1: no spot light
    {Stage::Vertex, "vec3", "attenuation"},     // constant, linear, quadratic
};

// A row added without its enumerator, or the reverse, stops the build here. Two swapped rows still
// pass, so compare the order with the enums by eye.
static_assert(sizeof kUniformNames / sizeof kUniformNames[0] == static_cast<size_t>(Uniform::Count));
static_assert(sizeof kUnitUniformNames / sizeof kUnitUniformNames[0] == static_cast<size_t>(UnitUniform::Count));
static_assert(sizeof kLightUniformNames / sizeof kLightUniformNames[0] == static_cast<size_t>(LightUniform::Count));

std::string UnitUniformName(UnitUniform uniform, int unit)
{
    return kUnitUniformNames[static_cast<size_t>(uniform)].name + std::to_string(unit);
}

// LightUniform::Position of light 2 gives uLights[2].position, the path GL uses for a struct field
// in a uniform array.
std::string LightUniformName(LightUniform uniform, int light)
{
    return std::string(kLightArrayName) + "[" + std::to_string(light) + "]." +
           kLightUniformNames[static_cast<size_t>(uniform)].name;
}

namespace {

// One light's share of the colour, in eye space. A position with w of 0 is a direction and has no
// distance attenuation; otherwise factors 1, 0, 0.25 at distance 2 give 1 / (1 + 0 + 1) = 0.5.
// Outside the spot cone the ambient part is dropped too. spotDirection is not normalised here, so
// it must arrive at unit length for the cosine test. Zero exponents are handled apart because GLSL
// leaves pow(0, 0) undefined. The half vector adds (0, 0, 1), which is a viewer infinitely far
// along +z.
const char* kLightFunction = R"(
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
    if (light.spotCosCutoff >= -1.0) {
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

std::string Unit(int unit)
{
    return std::to_string(unit);
}

void AppendDeclarations(std::string& source, const ShaderKey& key, Stage stage)
{
    for (const UniformName& uniform : kUniformNames) {
        if (uniform.stage == stage) source += std::string("uniform ") + uniform.type + " " + uniform.name + ";\n";
    }
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        if (!key.units[static_cast<size_t>(unit)].enabled) continue;
        for (const UniformName& uniform : kUnitUniformNames) {
            if (uniform.stage == stage) source += std::string("uniform ") + uniform.type + " " + uniform.name + Unit(unit) + ";\n";
        }
    }
}

void AppendLightDeclarations(std::string& source)
{
    source += "struct Light {\n";
    for (const UniformName& field : kLightUniformNames) source += std::string("    ") + field.type + " " + field.name + ";\n";
    // The array holds kLightCount elements even when few are enabled, so a light's number is also
    // its index in the shader.
    source += "};\nuniform Light " + std::string(kLightArrayName) + "[" + std::to_string(kLightCount) + "];\n";
}

// Emits one lightTerm call per enabled light instead of a loop: lights 0 and 2 give calls on
// uLights[0] and uLights[2]. The sum is clamped once at the end, and alpha comes from the diffuse
// colour alone.
void AppendShade(std::string& source, const ShaderKey& key)
{
    source += "vec4 shade(vec3 n, vec3 vertex, vec4 ambient, vec4 diffuse) {\n"
              "    vec3 color = uMaterialEmission.rgb + ambient.rgb * uModelAmbient.rgb;\n";
    for (int light = 0; light < kLightCount; ++light) {
        if (key.lights[static_cast<size_t>(light)].enabled) {
            source += "    color += lightTerm(" + std::string(kLightArrayName) + "[" + std::to_string(light) +
                      "], n, vertex, ambient.rgb, diffuse.rgb);\n";
        }
    }
    source += "    return vec4(clamp(color, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));\n}\n";
}

// GLSL ES 3.00 wants the same interpolation qualifier on a varying's out and in, so both shaders
// take it from here.
const char* Interpolation(const ShaderKey& key)
{
    return key.flat ? "flat " : "";
}

// The texture environment of one unit, after ES 1.0's tables of the functions by base
// format; c is the incoming fragment colour, t the texel as WebGL samples it.
void AppendEnvironment(std::string& source, TextureEnv env, TextureBase base, const std::string& unit)
{
    const std::string t = "t" + unit;
    const std::string cc = std::string(kUnitUniformNames[static_cast<size_t>(UnitUniform::EnvColor)].name) + unit;
    // textureProj divides x and y by the fourth component, so a projective texture matrix works.
    source += "    vec4 " + t + " = textureProj(" + kUnitUniformNames[static_cast<size_t>(UnitUniform::Sampler)].name +
              unit + ", vTexCoord" + unit + ");\n";
    // WebGL samples an alpha texture as (0, 0, 0, a), so using its colour would blacken the
    // fragment. Luminance and RGB formats have no alpha, so c.a stays as it came in.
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
    // The texel is a weight per channel: c 0.2, environment 0.8 and texel 0.25 give 0.2 * 0.75 +
    // 0.8 * 0.25 = 0.35.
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

// The comparisons in GL's order from GL_NEVER, of the alpha and the reference as whole
// steps of the colour buffer.
const char* const kAlphaComparisons[] = {"false", "a < r", "a == r", "a <= r", "a > r", "a != r", "a >= r", "true"};

// The sixteen logic ops in GL's order from GL_CLEAR, on the source s and the destination d.
const char* const kLogicOps[] = {
    "uvec4(0u)", "s & d", "s & ~d", "s", "~s & d", "d", "s ^ d", "s | d",
    "~(s | d)", "~(s ^ d)", "~d", "s | ~d", "~s", "~s | d", "~(s & d)", "uvec4(~0u)",
};

}  // namespace

std::string VertexShaderSource(const ShaderKey& key)
{
    const bool lighting = key.lighting;
    // Unlit vertices have one colour for both faces, so twoSide counts only with lighting.
    // FragmentShaderSource must make the same test, or vBackColor would not link.
    const bool twoSide = lighting && key.twoSide;
    std::string source = "#version 300 es\nprecision highp float;\n";
    for (unsigned location = 0; location < kTexCoordAttribute0; ++location) {
        source += "layout(location = " + std::to_string(location) + ") in " + kAttributeNames[location].type + " " +
                  kAttributeNames[location].name + ";\n";
    }
    const AttributeName& texCoord = kAttributeNames[kTexCoordAttribute0];
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        if (!key.units[static_cast<size_t>(unit)].enabled) continue;
        // The location follows the unit's number, not how many units are enabled: unit 1 alone
        // still gets location 4, so vertex arrays keep their places between keys.
        source += "layout(location = " + std::to_string(kTexCoordAttribute0 + static_cast<unsigned>(unit)) + ") in " +
                  texCoord.type + " " + texCoord.name + Unit(unit) + ";\nout vec4 vTexCoord" + Unit(unit) + ";\n";
    }
    AppendDeclarations(source, key, Stage::Vertex);
    source += std::string(Interpolation(key)) + "out vec4 vColor;\n";
    if (twoSide) source += std::string(Interpolation(key)) + "out vec4 vBackColor;\n";
    if (key.fog) source += "out float vFogDistance;\n";
    // GLSL needs names declared before use, hence the order: uniforms above, then the Light
    // struct, lightTerm, and shade, which calls it.
    if (lighting) {
        AppendLightDeclarations(source);
        source += kLightFunction;
        AppendShade(source, key);
    }
    source += "void main() {\n"
              "    vec4 eye = uModelView * aPosition;\n"
              "    gl_Position = uProjection * eye;\n";
    if (key.fog) source += "    vFogDistance = abs(eye.z);\n";
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        if (key.units[static_cast<size_t>(unit)].enabled) {
            source += "    vTexCoord" + Unit(unit) + " = " + kUnitUniformNames[static_cast<size_t>(UnitUniform::TextureMatrix)].name +
                      Unit(unit) + " * " + texCoord.name + Unit(unit) + ";\n";
        }
    }
    if (lighting) {
        source += "    vec3 n = uNormalMatrix * aNormal;\n";
        if (key.rescale) source += "    n *= uRescale;\n";
        if (key.normalize) source += "    n = normalize(n);\n";
        source += "    vec3 vertex = eye.xyz / eye.w;\n";
        if (key.colorMaterial) {
            source += "    vec4 ambient = aColor;\n    vec4 diffuse = aColor;\n";
        } else {
            source += "    vec4 ambient = uMaterialAmbient;\n    vec4 diffuse = uMaterialDiffuse;\n";
        }
        source += "    vColor = shade(n, vertex, ambient, diffuse);\n";
        if (twoSide) source += "    vBackColor = shade(-n, vertex, ambient, diffuse);\n";
    } else {
        source += "    vColor = clamp(aColor, 0.0, 1.0);\n";
    }
    // Size 3 at window x 10.7 is centred on 10.5 and covers pixels 9 to 11; size 4 there is
    // centred on 11 and covers 9 to 12. The odd test compares with exactly 1.0, so uPointSize must
    // be whole. The new centre is multiplied by w because the perspective division still follows.
    // With w or a viewport side not above zero the point is left where it is.
    if (key.points) {
        // An aliased point of odd size is centred on the middle of the pixel its vertex is
        // in, one of even size on the nearest pixel corner; the square then covers exactly
        // size x size pixel centres whatever WebGL does with centres on its edges.
        source += "    gl_PointSize = uPointSize;\n"
                  "    if (gl_Position.w > 0.0 && uViewport.z > 0.0 && uViewport.w > 0.0) {\n"
                  "        vec2 window = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * uViewport.zw + uViewport.xy;\n"
                  "        vec2 centre = mod(uPointSize, 2.0) == 1.0 ? floor(window) + 0.5 : floor(window + 0.5);\n"
                  "        gl_Position.xy = ((centre - uViewport.xy) / uViewport.zw * 2.0 - 1.0) * gl_Position.w;\n"
                  "    }\n";
    }
    // WebGL takes no far < near range: mirrored z with the range given the other way round
    // lands every depth where near..far puts it.
    if (key.depthReversed) source += "    gl_Position.z = -gl_Position.z;\n";
    source += "}\n";
    return source;
}

// The colour c passes through the steps in GL's order: texture units by rising number, fog, alpha
// test, logic op. Each works on what the one before left, so their order matters.
std::string FragmentShaderSource(const ShaderKey& key)
{
    const bool twoSide = key.lighting && key.twoSide;
    std::string source = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    source += std::string(Interpolation(key)) + "in vec4 vColor;\n";
    if (twoSide) source += std::string(Interpolation(key)) + "in vec4 vBackColor;\n";
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        if (key.units[static_cast<size_t>(unit)].enabled) source += "in vec4 vTexCoord" + Unit(unit) + ";\n";
    }
    if (key.fog) source += "in float vFogDistance;\n";
    AppendDeclarations(source, key, Stage::Fragment);
    source += "out vec4 fragColor;\n"
              "void main() {\n";
    source += twoSide ? "    vec4 c = gl_FrontFacing ? vColor : vBackColor;\n" : "    vec4 c = vColor;\n";
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        const UnitKey& unitKey = key.units[static_cast<size_t>(unit)];
        if (unitKey.enabled) AppendEnvironment(source, unitKey.Env(), unitKey.Base(), Unit(unit));
    }
    if (key.fog) {
        // f is the share of the fragment's own colour that stays. Linear fog from 10 to 50 at
        // distance 20 gives (50 - 20) / 40 = 0.75; at distance 5 it gives 1.125, which the clamp
        // below brings to 1. fogMode must be one of these three, since f is declared nowhere else.
        switch (static_cast<FogMode>(key.fogMode)) {
        case FogMode::Linear: source += "    float f = (uFog.y - vFogDistance) / (uFog.y - uFog.x);\n"; break;
        case FogMode::Exp: source += "    float f = exp(-uFog.z * vFogDistance);\n"; break;
        case FogMode::Exp2:
            source += "    float fd = uFog.z * vFogDistance;\n    float f = exp(-fd * fd);\n";
            break;
        }
        source += "    c.rgb = mix(uFogColor.rgb, c.rgb, clamp(f, 0.0, 1.0));\n";
    }
    // With uAlphaTest.x at 255, an alpha of 0.5 becomes floor(127.5 + 0.5) = 128. Fog changed only
    // the rgb, so this is still the alpha the texture units left.
    if (key.alphaTest) {
        // The alpha is compared as the colour buffer would hold it, with the reference
        // converted the same way when it was set.
        source += std::string("    float a = floor(clamp(c.a, 0.0, 1.0) * uAlphaTest.x + 0.5);\n"
                              "    float r = uAlphaTest.y;\n"
                              "    if (!(") + kAlphaComparisons[key.alphaFunc & 7u] + ")) discard;\n";
    }
    // uDestination is read at the fragment's own pixel, so it must already hold the colour
    // buffer's contents. A complement sets the high bits of the 32 as well, and the mask trims
    // them: with a largest value of 31, ~5 & 31 is 26. The operation needs its brackets, as &
    // binds tighter than | and ^.
    if (key.logicOp) {
        source += "    uvec4 s = uvec4(floor(clamp(c, 0.0, 1.0) * uColorMax + 0.5));\n"
                  "    uvec4 d = uvec4(floor(texelFetch(uDestination, ivec2(gl_FragCoord.xy), 0) * uColorMax + 0.5));\n"
                  "    c = vec4((" + std::string(kLogicOps[key.logicOpcode & 15u]) + ") & uvec4(uColorMax)) / uColorMax;\n";
    }
    source += "    fragColor = c;\n}\n";
    return source;
}

}  // namespace es1
