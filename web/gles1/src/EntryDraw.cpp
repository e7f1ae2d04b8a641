// Client array pointers, drawing and reading pixels back.
#include "EntryCommon.h"

#include "ShaderSource.h"

#include <cmath>

namespace {

bool IsCoordinateType(GLenum type)
{
    return type == GL_BYTE || type == GL_SHORT || type == GL_FIXED || type == GL_FLOAT;
}

void SetPointer(es1::ClientArray& array, GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    array.size = size;
    array.type = type;
    array.stride = stride;
    array.pointer = pointer;
}

es1::TextureBase BaseOf(GLenum format)
{
    switch (format) {
    case GL_ALPHA: return es1::TextureBase::Alpha;
    case GL_LUMINANCE: return es1::TextureBase::Luminance;
    case GL_LUMINANCE_ALPHA: return es1::TextureBase::LuminanceAlpha;
    case GL_RGB: return es1::TextureBase::Rgb;
    default: return es1::TextureBase::Rgba;
    }
}

es1::TextureEnv EnvOf(GLenum mode)
{
    switch (mode) {
    case GL_DECAL: return es1::TextureEnv::Decal;
    case GL_BLEND: return es1::TextureEnv::Blend;
    case GL_REPLACE: return es1::TextureEnv::Replace;
    case GL_ADD: return es1::TextureEnv::Add;
    default: return es1::TextureEnv::Modulate;
    }
}

es1::ShaderKey KeyOf(Es1Context& c)
{
    using es1::ShaderKey;
    ShaderKey key;
    const es1::LightingState& lighting = c.lighting;
    if (lighting.enabled) {
        key.Set(ShaderKey::kLighting, 1, 1);
        for (int light = 0; light < es1::kLightCount; ++light) {
            key.Set(ShaderKey::kLightMask + light, 1, lighting.lights[static_cast<size_t>(light)].enabled ? 1 : 0);
        }
        key.Set(ShaderKey::kTwoSide, 1, lighting.twoSide ? 1 : 0);
        key.Set(ShaderKey::kColorMaterial, 1, lighting.colorMaterial ? 1 : 0);
        key.Set(ShaderKey::kNormalize, 1, lighting.normalize ? 1 : 0);
        key.Set(ShaderKey::kRescale, 1, lighting.rescaleNormal ? 1 : 0);
    }
    key.Set(ShaderKey::kFlat, 1, c.shadeModel == GL_FLAT ? 1 : 0);
    if (c.fog.enabled) {
        key.Set(ShaderKey::kFog, 1, 1);
        const es1::FogMode mode = c.fog.mode == GL_LINEAR ? es1::FogMode::Linear
                                  : c.fog.mode == GL_EXP  ? es1::FogMode::Exp
                                                          : es1::FogMode::Exp2;
        key.Set(ShaderKey::kFogMode, 2, static_cast<uint64_t>(mode));
    }
    if (c.accepted.alphaTest) {
        key.Set(ShaderKey::kAlphaTest, 1, 1);
        key.Set(ShaderKey::kAlphaFunc, 3, c.accepted.alphaFunc - GL_NEVER);
    }
    for (int unit = 0; unit < es1::kTextureUnitCount; ++unit) {
        const es1::TextureUnitState& state = c.units[static_cast<size_t>(unit)];
        if (!state.enabled) continue;
        const es1::TextureObject* texture = c.textures.Find(state.boundName);
        // An incomplete texture leaves its unit as if texturing were off.
        if (texture == nullptr || !texture->Complete()) continue;
        key.SetUnit(unit, EnvOf(state.envMode), BaseOf(texture->BaseFormat()));
    }
    return key;
}

void Uniform4(GLint location, const es1::Vec4& value)
{
    if (location >= 0) glUniform4f(location, value[0], value[1], value[2], value[3]);
}

void SetUniforms(Es1Context& c, const es1::CachedProgram& program)
{
    const es1::ProgramUniforms& u = program.uniforms;
    const es1::Matrix4& modelView = c.modelView.Top();
    glUniformMatrix4fv(u.modelView, 1, GL_FALSE, modelView.m.data());
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, c.projection.Top().m.data());
    glUniform1f(u.pointSize, c.accepted.pointSize);
    for (size_t unit = 0; unit < es1::kTextureUnitCount; ++unit) {
        if (u.textureMatrix[unit] >= 0) {
            glUniformMatrix4fv(u.textureMatrix[unit], 1, GL_FALSE, c.texture[unit].Top().m.data());
        }
        Uniform4(u.envColor[unit], c.units[unit].envColor);
    }
    if (program.key.Flag(es1::ShaderKey::kLighting)) {
        const std::array<float, 9> normal = modelView.NormalMatrix();
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal.data());
        if (u.rescale >= 0) {
            // The third row of the inverse modelview is the normal matrix's third column.
            const float length = std::sqrt(normal[6] * normal[6] + normal[7] * normal[7] + normal[8] * normal[8]);
            glUniform1f(u.rescale, length > 0.0f ? 1.0f / length : 1.0f);
        }
        const es1::MaterialState& material = c.lighting.material;
        Uniform4(u.materialAmbient, material.ambient);
        Uniform4(u.materialDiffuse, material.diffuse);
        Uniform4(u.materialSpecular, material.specular);
        Uniform4(u.materialEmission, material.emission);
        glUniform1f(u.shininess, material.shininess);
        Uniform4(u.modelAmbient, c.lighting.modelAmbient);
        for (size_t index = 0; index < es1::kLightCount; ++index) {
            const es1::LightState& light = c.lighting.lights[index];
            const es1::LightUniforms& l = u.lights[index];
            if (!light.enabled || l.ambient < 0) continue;
            Uniform4(l.ambient, light.ambient);
            Uniform4(l.diffuse, light.diffuse);
            Uniform4(l.specular, light.specular);
            Uniform4(l.position, light.position);
            const auto& d = light.spotDirection;
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float scale = length > 0.0f ? 1.0f / length : 0.0f;
            glUniform3f(l.spotDirection, d[0] * scale, d[1] * scale, d[2] * scale);
            glUniform1f(l.spotExponent, light.spotExponent);
            // A cutoff of 180 degrees is no spot light; the shader tells it by a negative cosine.
            glUniform1f(l.spotCosCutoff,
                        light.spotCutoff == 180.0f ? -2.0f : std::cos(light.spotCutoff * 3.14159265358979323846f / 180.0f));
            glUniform3f(l.attenuation, light.constantAttenuation, light.linearAttenuation, light.quadraticAttenuation);
        }
    }
    if (u.fogColor >= 0) {
        Uniform4(u.fogColor, c.fog.color);
        glUniform3f(u.fog, c.fog.start, c.fog.end, c.fog.density);
    }
    if (u.alphaRef >= 0) glUniform1f(u.alphaRef, c.accepted.alphaRef);
}

// Attributes without a streamed array take the current value.
void SetConstantAttributes(Es1Context& c, const es1::StreamSources& sources)
{
    if (sources.normal == nullptr) {
        glDisableVertexAttribArray(es1::kNormalAttribute);
        glVertexAttrib4f(es1::kNormalAttribute, c.currentNormal[0], c.currentNormal[1], c.currentNormal[2], 0.0f);
    }
    if (sources.color == nullptr) {
        glDisableVertexAttribArray(es1::kColorAttribute);
        const es1::Vec4& color = c.currentColor;
        glVertexAttrib4f(es1::kColorAttribute, color[0], color[1], color[2], color[3]);
    }
    for (size_t unit = 0; unit < es1::kTextureUnitCount; ++unit) {
        if (sources.texCoord[unit] == nullptr) {
            const GLuint location = es1::kTexCoordAttribute0 + static_cast<GLuint>(unit);
            glDisableVertexAttribArray(location);
            const es1::Vec4& coord = c.units[unit].currentTexCoord;
            glVertexAttrib4f(location, coord[0], coord[1], coord[2], coord[3]);
        }
    }
}

bool IsPrimitive(GLenum mode)
{
    return mode <= GL_TRIANGLE_FAN;  // GL_POINTS (0) .. GL_TRIANGLE_FAN (6)
}

// Streams vertices first .. first + count - 1 and prepares the program; false when
// nothing is to be drawn.
bool Prepare(Es1Context& c, size_t first, size_t count)
{
    const es1::ShaderKey key = KeyOf(c);
    const es1::CachedProgram* program = c.programs.Find(key);
    if (program == nullptr) return false;
    es1::StreamSources sources;
    sources.position = &c.vertexArray;
    if (key.Flag(es1::ShaderKey::kLighting) && c.normalArray.enabled) sources.normal = &c.normalArray;
    if (c.colorArray.enabled) sources.color = &c.colorArray;
    for (size_t unit = 0; unit < es1::kTextureUnitCount; ++unit) {
        if (key.UnitEnabled(static_cast<int>(unit)) && c.units[unit].texCoordArray.enabled) {
            sources.texCoord[unit] = &c.units[unit].texCoordArray;
        }
    }
    if (!c.stream.StreamVertices(sources, first, count)) {
        c.SetError(GL_OUT_OF_MEMORY);
        return false;
    }
    SetConstantAttributes(c, sources);
    glUseProgram(program->program);
    SetUniforms(c, *program);
    return true;
}

}  // namespace

extern "C" {

void es1_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_OR_RETURN();
    if (size < 2 || size > 4 || stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (!IsCoordinateType(type)) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->vertexArray, size, type, stride, pointer);
}

void es1_glNormalPointer(GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_OR_RETURN();
    if (stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (!IsCoordinateType(type)) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->normalArray, 3, type, stride, pointer);
}

void es1_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_OR_RETURN();
    if (size != 4 || stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (type != GL_UNSIGNED_BYTE && type != GL_FIXED && type != GL_FLOAT) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->colorArray, size, type, stride, pointer);
}

void es1_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_OR_RETURN();
    if (size < 2 || size > 4 || stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (!IsCoordinateType(type)) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->units[static_cast<size_t>(c->clientActiveTexture)].texCoordArray, size, type, stride, pointer);
}

void es1_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ES1_CONTEXT_OR_RETURN();
    if (!IsPrimitive(mode)) return c->SetError(GL_INVALID_ENUM);
    if (first < 0 || count < 0) return c->SetError(GL_INVALID_VALUE);
    if (!c->vertexArray.enabled || count == 0 || c->vertexArray.pointer == nullptr) return;
    if (!Prepare(*c, static_cast<size_t>(first), static_cast<size_t>(count))) return;
    glDrawArrays(mode, 0, count);
}

void es1_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ES1_CONTEXT_OR_RETURN();
    if (!IsPrimitive(mode) || (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT)) {
        return c->SetError(GL_INVALID_ENUM);
    }
    if (count < 0) return c->SetError(GL_INVALID_VALUE);
    if (!c->vertexArray.enabled || count == 0 || c->vertexArray.pointer == nullptr || indices == nullptr) return;
    const size_t total = static_cast<size_t>(count);
    const auto indexAt = [type, indices](size_t position) -> uint16_t {
        return type == GL_UNSIGNED_BYTE ? static_cast<const uint8_t*>(indices)[position]
                                        : static_cast<const uint16_t*>(indices)[position];
    };
    uint16_t lowest = 0xffff;
    uint16_t highest = 0;
    for (size_t position = 0; position < total; ++position) {
        const uint16_t index = indexAt(position);
        lowest = index < lowest ? index : lowest;
        highest = index > highest ? index : highest;
    }
    std::vector<uint16_t>& rebased = c->stream.IndexScratch();
    rebased.resize(total);
    for (size_t position = 0; position < total; ++position) {
        rebased[position] = static_cast<uint16_t>(indexAt(position) - lowest);
    }
    if (!Prepare(*c, lowest, static_cast<size_t>(highest - lowest) + 1)) return;
    c->stream.StreamIndices(rebased.data(), total);
    glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
}

void es1_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    ES1_CONTEXT_OR_RETURN();
    const bool knownFormat = format == GL_ALPHA || format == GL_RGB || format == GL_RGBA || format == GL_LUMINANCE ||
                             format == GL_LUMINANCE_ALPHA;
    const bool knownType = type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT_5_6_5 ||
                           type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1;
    if (!knownFormat || !knownType) return c->SetError(GL_INVALID_ENUM);
    if (width < 0 || height < 0) return c->SetError(GL_INVALID_VALUE);
    // RGBA bytes is the one pair every context reads, and the one this one names as its own.
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) return c->SetError(GL_INVALID_OPERATION);
    if (pixels == nullptr || width == 0 || height == 0) return;
    glReadPixels(x, y, width, height, format, type, pixels);
}

}  // extern "C"
