// Client array pointers, drawing and reading pixels back.
#include "EntryCommon.h"

#include "ShaderSource.h"

#include <algorithm>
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

// The key of the state that changes a program's code, but for the primitive.
es1::ShaderKey KeyOf(Es1Context& c)
{
    es1::ShaderKey key;
    const es1::LightingState& lighting = c.lighting;
    if (lighting.enabled) {
        key.lighting = 1;
        for (size_t light = 0; light < es1::kLightCount; ++light) {
            key.lights[light].enabled = lighting.lights[light].enabled ? 1 : 0;
        }
        key.twoSide = lighting.twoSide ? 1 : 0;
        key.colorMaterial = lighting.colorMaterial ? 1 : 0;
        key.normalize = lighting.normalize ? 1 : 0;
        key.rescale = lighting.rescaleNormal ? 1 : 0;
    }
    key.flat = c.shadeModel == GL_FLAT ? 1 : 0;
    if (c.fog.enabled) {
        key.fog = 1;
        const es1::FogMode mode = c.fog.mode == GL_LINEAR ? es1::FogMode::Linear
                                  : c.fog.mode == GL_EXP  ? es1::FogMode::Exp
                                                          : es1::FogMode::Exp2;
        key.fogMode = static_cast<uint32_t>(mode);
    }
    if (c.emulated.alphaTest) {
        key.alphaTest = 1;
        key.alphaFunc = c.emulated.alphaFunc - GL_NEVER;
    }
    // GL_COPY draws the source as it is: only blending is off then.
    if (c.emulated.colorLogicOp && c.emulated.logicOp != GL_COPY) {
        key.logicOp = 1;
        key.logicOpcode = c.emulated.logicOp - GL_CLEAR;
    }
    key.depthReversed = c.raster.depthNear > c.raster.depthFar ? 1 : 0;
    for (size_t unit = 0; unit < es1::kTextureUnitCount; ++unit) {
        const es1::TextureUnitState& state = c.units[unit];
        if (!state.enabled) continue;
        const es1::TextureObject* texture = c.textures.Find(state.boundName);
        // An incomplete texture leaves its unit as if texturing were off.
        if (texture == nullptr || !texture->Complete()) continue;
        key.units[unit].enabled = 1;
        key.units[unit].env = static_cast<uint32_t>(EnvOf(state.envMode));
        key.units[unit].base = static_cast<uint32_t>(BaseOf(texture->BaseFormat()));
    }
    return key;
}

// Uniform setters that skip what the program already holds.
void SetIfChanged(GLint location, es1::Vec4& held, const es1::Vec4& value, int components)
{
    if (location < 0 || held == value) return;
    held = value;
    switch (components) {
    case 1: glUniform1f(location, value[0]); break;
    case 2: glUniform2f(location, value[0], value[1]); break;
    case 3: glUniform3f(location, value[0], value[1], value[2]); break;
    default: glUniform4f(location, value[0], value[1], value[2], value[3]); break;
    }
}

void Set(es1::CachedProgram& program, es1::Uniform uniform, const es1::Vec4& value, int components = 4)
{
    SetIfChanged(program.uniforms[uniform], program.values[static_cast<size_t>(uniform)], value, components);
}

void Set(es1::CachedProgram& program, es1::LightUniform uniform, size_t light, const es1::Vec4& value,
         int components = 4)
{
    SetIfChanged(program.uniforms.At(uniform, light), program.lightValues[light][static_cast<size_t>(uniform)], value,
                 components);
}

// The largest value of a channel of b bits; a buffer without the channel is taken as 8
// bits, which is what the value is compared at.
float ChannelMax(int bits)
{
    return static_cast<float>((1u << (bits > 0 && bits < 16 ? bits : 8)) - 1u);
}

// An aliased point's size is its size rounded to a whole number, at least 1, within what
// WebGL draws.
float AliasedPointSize(const Es1Context& c)
{
    const float rounded = std::max(1.0f, std::floor(c.emulated.pointSize + 0.5f));
    return std::min(rounded, std::max(1.0f, c.maxPointSize));
}

void UploadLight(const es1::LightState& light, es1::CachedProgram& program, size_t index)
{
    using es1::LightUniform;
    Set(program, LightUniform::Ambient, index, light.ambient);
    Set(program, LightUniform::Diffuse, index, light.diffuse);
    Set(program, LightUniform::Specular, index, light.specular);
    Set(program, LightUniform::Position, index, light.position);
    const auto& d = light.spotDirection;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    Set(program, LightUniform::SpotDirection, index, es1::Vec4{d[0] * scale, d[1] * scale, d[2] * scale, 0.0f}, 3);
    Set(program, LightUniform::SpotExponent, index, es1::Vec4{light.spotExponent, 0.0f, 0.0f, 0.0f}, 1);
    // 180 degrees is no spot light, which the shader tells by a cosine below -1; a cutoff
    // of 90 or less has a cosine of 0 or more, though the float of 90 degrees' is not quite.
    const float cosine = light.spotCutoff == 180.0f
                             ? -2.0f
                             : std::max(0.0f, std::cos(light.spotCutoff * 3.14159265358979323846f / 180.0f));
    Set(program, LightUniform::SpotCosCutoff, index, es1::Vec4{cosine, 0.0f, 0.0f, 0.0f}, 1);
    Set(program, LightUniform::Attenuation, index,
        es1::Vec4{light.constantAttenuation, light.linearAttenuation, light.quadraticAttenuation, 0.0f}, 3);
}

// Sets the uniforms of the groups the program uses that changed since it last drew; the
// modelview is the draw's own, which need not be the stack's by then.
void SetUniforms(Es1Context& c, es1::CachedProgram& program, const es1::Matrix4& modelView)
{
    using es1::Uniform;
    namespace group = es1::group;
    const es1::ProgramUniforms& u = program.uniforms;
    const es1::ShaderKey& key = program.key;
    const auto stale = [&c, &program](size_t g) {
        if (program.uploaded[g] == c.stamps[g]) return false;
        program.uploaded[g] = c.stamps[g];
        return true;
    };
    if (program.modelView != modelView.m) {
        program.modelView = modelView.m;
        glUniformMatrix4fv(u[Uniform::ModelView], 1, GL_FALSE, modelView.m.data());
        if (key.lighting) {
            const std::array<float, 9> normal = modelView.NormalMatrix();
            glUniformMatrix3fv(u[Uniform::NormalMatrix], 1, GL_FALSE, normal.data());
            if (key.rescale) {
                // The third row of the inverse modelview is the normal matrix's third column.
                const float length = std::sqrt(normal[6] * normal[6] + normal[7] * normal[7] + normal[8] * normal[8]);
                Set(program, Uniform::Rescale, es1::Vec4{length > 0.0f ? 1.0f / length : 1.0f, 0.0f, 0.0f, 0.0f}, 1);
            }
        }
    }
    if (stale(group::kProjection)) {
        glUniformMatrix4fv(u[Uniform::Projection], 1, GL_FALSE, c.projection.Top().m.data());
    }
    for (size_t unit = 0; unit < es1::kTextureUnitCount; ++unit) {
        if (!key.units[unit].enabled || !stale(group::kUnit0 + unit)) continue;
        glUniformMatrix4fv(u.At(es1::UnitUniform::TextureMatrix, unit), 1, GL_FALSE, c.texture[unit].Top().m.data());
        const GLint envColor = u.At(es1::UnitUniform::EnvColor, unit);
        if (envColor >= 0) glUniform4fv(envColor, 1, c.units[unit].envColor.data());
    }
    if (key.lighting) {
        if (stale(group::kMaterial)) {
            const es1::MaterialState& material = c.lighting.material;
            Set(program, Uniform::MaterialAmbient, material.ambient);
            Set(program, Uniform::MaterialDiffuse, material.diffuse);
            Set(program, Uniform::MaterialSpecular, material.specular);
            Set(program, Uniform::MaterialEmission, material.emission);
            Set(program, Uniform::Shininess, es1::Vec4{material.shininess, 0.0f, 0.0f, 0.0f}, 1);
            Set(program, Uniform::ModelAmbient, c.lighting.modelAmbient);
        }
        for (size_t index = 0; index < es1::kLightCount; ++index) {
            if (key.lights[index].enabled && stale(group::kLight0 + index)) {
                UploadLight(c.lighting.lights[index], program, index);
            }
        }
    }
    if (key.fog && stale(group::kFog)) {
        Set(program, Uniform::FogColor, c.fog.color);
        Set(program, Uniform::Fog, es1::Vec4{c.fog.start, c.fog.end, c.fog.density, 0.0f}, 3);
    }
    if (key.alphaTest && stale(group::kAlphaTest)) {
        // The reference converted like an alpha component of the colour buffer.
        const float max = ChannelMax(c.ColorBits()[3]);
        Set(program, Uniform::AlphaTest, es1::Vec4{max, std::floor(c.emulated.alphaRef * max + 0.5f), 0.0f, 0.0f}, 2);
    }
    if (key.points && stale(group::kPoints)) {
        Set(program, Uniform::PointSize, es1::Vec4{AliasedPointSize(c), 0.0f, 0.0f, 0.0f}, 1);
        const auto& v = c.raster.viewport;
        Set(program, Uniform::Viewport,
            es1::Vec4{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])});
    }
    if (key.logicOp && stale(group::kColorBuffer)) {
        const std::array<int, 4>& bits = c.ColorBits();
        Set(program, Uniform::ColorMax,
            es1::Vec4{ChannelMax(bits[0]), ChannelMax(bits[1]), ChannelMax(bits[2]), ChannelMax(bits[3])});
    }
}

// Logic ops read the colour buffer as it is before the draw: a copy of it on the
// destination unit, made again for every draw while one is on.
void CopyDestination(Es1Context& c)
{
    const int width = c.framebufferWidth;
    const int height = c.framebufferHeight;
    const GLenum format = c.ColorBits()[3] > 0 ? GL_RGBA : GL_RGB;
    glActiveTexture(GL_TEXTURE0 + es1::kDestinationUnit);
    if (c.destinationTexture == 0) {
        glGenTextures(1, &c.destinationTexture);
        glBindTexture(GL_TEXTURE_2D, c.destinationTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        glBindTexture(GL_TEXTURE_2D, c.destinationTexture);
    }
    if (width != c.destinationWidth || height != c.destinationHeight || format != c.destinationFormat) {
        // Unsized, so that the copy takes the colour buffer's own format.
        glCopyTexImage2D(GL_TEXTURE_2D, 0, format, 0, 0, width, height, 0);
        c.destinationWidth = width;
        c.destinationHeight = height;
        c.destinationFormat = format;
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(c.activeTexture));
}

bool IsPrimitive(GLenum mode)
{
    return mode <= GL_TRIANGLE_FAN;  // GL_POINTS (0) .. GL_TRIANGLE_FAN (6)
}

// Nothing of a draw reaches the framebuffer when every fragment fails the alpha test.
bool DrawsNothing(const Es1Context& c)
{
    return c.emulated.alphaTest && c.emulated.alphaFunc == GL_NEVER;
}

// What a draw needs of the state: its program and what each attribute it reads is
// streamed from.
struct DrawSetup {
    es1::ShaderKey key;
    es1::CachedProgram* program = nullptr;
    es1::StreamSources sources;
    es1::StreamLayout layout;
};

bool Setup(Es1Context& c, GLenum mode, DrawSetup& d)
{
    if (c.keyDirty) {
        c.key = KeyOf(c);
        c.keyDirty = false;
    }
    d.key = c.key;
    d.key.points = mode == GL_POINTS ? 1 : 0;
    // Linking a new program makes it current in WebGL: what was kept back goes first.
    if (c.pending.active && c.pending.key != d.key) es1::FlushDraws(c);
    d.program = c.programs.Find(d.key);
    if (d.program == nullptr) return false;
    es1::StreamSources& sources = d.sources;
    const auto stream = [&sources](unsigned location, const es1::ClientArray& array, es1::ArrayKind kind) {
        sources.arrays[location] = &array;
        sources.kinds[location] = kind;
    };
    const auto constant = [&sources](unsigned location, const es1::Vec4& value, int width) {
        sources.constants[location] = value;
        sources.constantWidths[location] = width;
    };
    stream(es1::kPositionAttribute, c.vertexArray, es1::ArrayKind::Position);
    if (d.key.lighting) {
        if (c.normalArray.enabled) {
            stream(es1::kNormalAttribute, c.normalArray, es1::ArrayKind::Normal);
        } else {
            constant(es1::kNormalAttribute, es1::Vec4{c.currentNormal[0], c.currentNormal[1], c.currentNormal[2], 0.0f},
                     3);
        }
    }
    if (c.colorArray.enabled) {
        stream(es1::kColorAttribute, c.colorArray, es1::ArrayKind::Color);
    } else {
        constant(es1::kColorAttribute, c.currentColor, 4);
    }
    for (size_t unit = 0; unit < es1::kTextureUnitCount; ++unit) {
        if (!d.key.units[unit].enabled) continue;
        const unsigned location = es1::kTexCoordAttribute0 + static_cast<unsigned>(unit);
        if (c.units[unit].texCoordArray.enabled) {
            stream(location, c.units[unit].texCoordArray, es1::ArrayKind::TexCoord);
        } else {
            constant(location, c.units[unit].currentTexCoord, 4);
        }
    }
    d.layout = es1::StreamLayout::Of(sources);
    return true;
}

// Sets WebGL up for a draw of the staged vertices.
void Issue(Es1Context& c, es1::CachedProgram& program, const es1::StreamLayout& layout, const es1::Matrix4& modelView,
           const uint16_t* order = nullptr, size_t orderCount = 0)
{
    c.stream.UploadStaged(layout, order, orderCount);
    if (program.program != c.currentProgram) {
        glUseProgram(program.program);
        c.currentProgram = program.program;
    }
    SetUniforms(c, program, modelView);
    if (program.key.logicOp) CopyDestination(c);
}

bool IsTriangles(GLenum mode)
{
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
}

bool IsLines(GLenum mode)
{
    return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP;
}

// The triangles of a strip or fan as GL makes them: a strip's odd triangles swap their
// first two vertices, so that every triangle keeps its facing and its last vertex.
void AppendTriangles(std::vector<uint16_t>& out, GLenum mode, size_t base, const uint16_t* indices, size_t count)
{
    const auto at = [base, indices](size_t position) {
        return static_cast<uint16_t>(base + (indices != nullptr ? indices[position] : position));
    };
    if (mode == GL_TRIANGLES) {
        for (size_t position = 0; position + 2 < count; position += 3) {
            out.insert(out.end(), {at(position), at(position + 1), at(position + 2)});
        }
        return;
    }
    for (size_t triangle = 0; triangle + 2 < count; ++triangle) {
        if (mode == GL_TRIANGLE_FAN) {
            out.insert(out.end(), {at(0), at(triangle + 1), at(triangle + 2)});
        } else if (triangle % 2 == 0) {
            out.insert(out.end(), {at(triangle), at(triangle + 1), at(triangle + 2)});
        } else {
            out.insert(out.end(), {at(triangle + 1), at(triangle), at(triangle + 2)});
        }
    }
}

// The segments of lines, a strip or a loop, each from its first vertex to its second as
// GL draws them, so that each keeps its provoking (second) vertex.
void AppendLines(std::vector<uint16_t>& out, GLenum mode, size_t base, const uint16_t* indices, size_t count)
{
    const auto at = [base, indices](size_t position) {
        return static_cast<uint16_t>(base + (indices != nullptr ? indices[position] : position));
    };
    if (mode == GL_LINES) {
        for (size_t position = 0; position + 1 < count; position += 2) out.insert(out.end(), {at(position), at(position + 1)});
        return;
    }
    for (size_t segment = 0; segment + 1 < count; ++segment) out.insert(out.end(), {at(segment), at(segment + 1)});
    if (mode == GL_LINE_LOOP && count >= 2) out.insert(out.end(), {at(count - 1), at(0)});
}

// Draws under different modelviews go together with their vertices moved to eye space on
// the CPU, as the generated vertex shader would move them, when nothing but positions
// and normals reads the modelview: not points (their placement needs the window), and
// only positions of three components under a modelview that keeps w at 1, so that the
// staged layout stays as it is.
bool CanGoInEyeSpace(const DrawSetup& d, const es1::Matrix4& modelView)
{
    const auto& m = modelView.m;
    return !d.key.points && d.layout.widths[es1::kPositionAttribute] == 3 && m[3] == 0.0f && m[7] == 0.0f &&
           m[11] == 0.0f && m[15] == 1.0f;
}

// Moves staged vertices first .. first + count - 1 to eye space: positions by the
// modelview, normals by its inverse transpose and, with GL_RESCALE_NORMAL, by the rescale
// factor; GL_NORMALIZE is left to the shader, which normalises what it is given.
void MoveToEyeSpace(Es1Context& c, const es1::ShaderKey& key, const es1::StreamLayout& layout, size_t first, size_t count,
                    const es1::Matrix4& modelView)
{
    const size_t floatsPerVertex = es1::FloatsPerVertex(layout);
    const bool normals = key.lighting && layout.widths[es1::kNormalAttribute] == 3;
    const size_t normalOffset = static_cast<size_t>(layout.widths[es1::kPositionAttribute]);
    const auto& m = modelView.m;
    const std::array<float, 9> n = modelView.NormalMatrix();
    float rescale = 1.0f;
    if (key.rescale) {
        const float length = std::sqrt(n[6] * n[6] + n[7] * n[7] + n[8] * n[8]);
        rescale = length > 0.0f ? 1.0f / length : 1.0f;
    }
    float* vertex = c.stream.StagedData() + first * floatsPerVertex;
    for (size_t index = 0; index < count; ++index, vertex += floatsPerVertex) {
        const float x = vertex[0], y = vertex[1], z = vertex[2];
        for (size_t row = 0; row < 3; ++row) vertex[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
        if (!normals) continue;
        float* normal = vertex + normalOffset;
        const float nx = normal[0], ny = normal[1], nz = normal[2];
        for (size_t row = 0; row < 3; ++row) normal[row] = (n[row] * nx + n[3 + row] * ny + n[6 + row] * nz) * rescale;
    }
}

const es1::Matrix4 kIdentity = es1::Matrix4::Identity();

constexpr size_t kBatchVertices = size_t{1} << 16;  // what 16-bit indices reach
// Draws of at most this many indices go in index order as arrays.
constexpr size_t kOrderedIndices = 4096;

// Draws vertices first .. first + count - 1, in order or by indices less first.
// Triangles and lines wait for the next draw of the same state, to go to WebGL with it.
void Draw(Es1Context& c, GLenum mode, size_t first, size_t count, const uint16_t* indices, size_t indexCount)
{
    if (count > es1::VertexStream::kMaxVertices) return c.SetError(GL_OUT_OF_MEMORY);
    c.SyncWebGlCapabilities();
    DrawSetup d;
    if (!Setup(c, mode, d)) return;
    es1::PendingDraws& pending = c.pending;
    const es1::Matrix4& modelView = c.modelView.Top();
    const GLenum batchMode = IsTriangles(mode) ? GL_TRIANGLES : IsLines(mode) ? GL_LINES : GL_POINTS;
    if (batchMode != GL_POINTS && !d.key.logicOp && count <= kBatchVertices) {
        bool eyeSpace = false;
        if (pending.active) {
            eyeSpace = pending.eyeSpace || pending.modelView.m != modelView.m;
            const bool joins = pending.mode == batchMode && pending.layout == d.layout &&
                               c.stream.StagedVertices() + count <= kBatchVertices &&
                               (!eyeSpace || (CanGoInEyeSpace(d, modelView) &&
                                              (pending.eyeSpace || CanGoInEyeSpace(d, pending.modelView))));
            if (!joins) {
                es1::FlushDraws(c);
                eyeSpace = false;
            }
        }
        if (!pending.active) {
            c.stream.ClearStaged();
            pending.active = true;
            pending.mode = batchMode;
            pending.key = d.key;
            pending.program = d.program;
            pending.layout = d.layout;
            pending.indices.clear();
            pending.modelView = modelView;
            pending.eyeSpace = false;
        } else if (eyeSpace && !pending.eyeSpace) {
            MoveToEyeSpace(c, d.key, d.layout, 0, c.stream.StagedVertices(), pending.modelView);
            pending.eyeSpace = true;
        }
        const size_t base = c.stream.Stage(d.sources, first, count);
        if (pending.eyeSpace) MoveToEyeSpace(c, d.key, d.layout, base, count, modelView);
        const size_t total = indices != nullptr ? indexCount : count;
        if (batchMode == GL_TRIANGLES) {
            AppendTriangles(pending.indices, mode, base, indices, total);
        } else {
            AppendLines(pending.indices, mode, base, indices, total);
        }
        return;
    }
    es1::FlushDraws(c);
    c.stream.ClearStaged();
    c.stream.Stage(d.sources, first, count);
    // A short indexed draw goes in index order as arrays, which spares WebGL an index buffer.
    if (indices != nullptr && indexCount <= kOrderedIndices) {
        Issue(c, *d.program, d.layout, modelView, indices, indexCount);
        glDrawArrays(mode, 0, static_cast<GLsizei>(indexCount));
        return;
    }
    Issue(c, *d.program, d.layout, modelView);
    if (indices != nullptr) {
        c.stream.UploadIndices(indices, indexCount);
        glDrawElements(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
    } else {
        glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    }
}

}  // namespace

namespace es1 {

void FlushDraws(Es1Context& c)
{
    PendingDraws& pending = c.pending;
    if (!pending.active) return;
    pending.active = false;
    if (pending.indices.empty()) return;
    const size_t count = pending.indices.size();
    const Matrix4& modelView = pending.eyeSpace ? kIdentity : pending.modelView;
    if (count <= kOrderedIndices) {
        Issue(c, *pending.program, pending.layout, modelView, pending.indices.data(), count);
        glDrawArrays(pending.mode, 0, static_cast<GLsizei>(count));
        return;
    }
    Issue(c, *pending.program, pending.layout, modelView);
    c.stream.UploadIndices(pending.indices.data(), count);
    glDrawElements(pending.mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace es1

extern "C" {

void es1_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    if (size < 2 || size > 4 || stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (!IsCoordinateType(type)) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->vertexArray, size, type, stride, pointer);
}

void es1_glNormalPointer(GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    if (stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (!IsCoordinateType(type)) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->normalArray, 3, type, stride, pointer);
}

void es1_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    if (size != 4 || stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (type != GL_UNSIGNED_BYTE && type != GL_FIXED && type != GL_FLOAT) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->colorArray, size, type, stride, pointer);
}

void es1_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    if (size < 2 || size > 4 || stride < 0) return c->SetError(GL_INVALID_VALUE);
    if (!IsCoordinateType(type)) return c->SetError(GL_INVALID_ENUM);
    SetPointer(c->units[static_cast<size_t>(c->clientActiveTexture)].texCoordArray, size, type, stride, pointer);
}

void es1_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    if (!IsPrimitive(mode)) return c->SetError(GL_INVALID_ENUM);
    if (first < 0 || count < 0) return c->SetError(GL_INVALID_VALUE);
    if (!c->vertexArray.enabled || count == 0 || c->vertexArray.pointer == nullptr || DrawsNothing(*c)) return;
    Draw(*c, mode, static_cast<size_t>(first), static_cast<size_t>(count), nullptr, 0);
}

void es1_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    if (!IsPrimitive(mode) || (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT)) {
        return c->SetError(GL_INVALID_ENUM);
    }
    if (count < 0) return c->SetError(GL_INVALID_VALUE);
    if (!c->vertexArray.enabled || count == 0 || c->vertexArray.pointer == nullptr || indices == nullptr ||
        DrawsNothing(*c)) {
        return;
    }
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
    Draw(*c, mode, lowest, static_cast<size_t>(highest - lowest) + 1, rebased.data(), total);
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
