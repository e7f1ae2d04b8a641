#include "VertexStream.h"

#include "FixedPoint.h"
#include "ShaderSource.h"

#include <GLES3/gl3.h>

#include <cstring>

namespace es1 {

size_t TypeSize(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: return 2;
    default: return 4;  // GL_FIXED, GL_FLOAT
    }
}

float ReadComponent(const ClientArray& array, ArrayKind kind, size_t vertex, int component)
{
    const size_t elementSize = TypeSize(array.type);
    const size_t stride = array.stride != 0 ? static_cast<size_t>(array.stride)
                                            : elementSize * static_cast<size_t>(array.size);
    const unsigned char* at = static_cast<const unsigned char*>(array.pointer) + vertex * stride +
                              elementSize * static_cast<size_t>(component);
    // Normalised signed values map 2c + 1 over 2^b - 1, as ES 1.0 converts them.
    const bool normalised = kind == ArrayKind::Normal || kind == ArrayKind::Color;
    switch (array.type) {
    case GL_BYTE: {
        int8_t value;
        std::memcpy(&value, at, sizeof value);
        return normalised ? (2.0f * value + 1.0f) / 255.0f : static_cast<float>(value);
    }
    case GL_UNSIGNED_BYTE: {
        uint8_t value;
        std::memcpy(&value, at, sizeof value);
        return normalised ? value / 255.0f : static_cast<float>(value);
    }
    case GL_SHORT: {
        int16_t value;
        std::memcpy(&value, at, sizeof value);
        return normalised ? (2.0f * value + 1.0f) / 65535.0f : static_cast<float>(value);
    }
    case GL_FIXED: {
        GLfixed value;
        std::memcpy(&value, at, sizeof value);
        return FromFixed(value);
    }
    default: {
        float value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    }
}

VertexStream::~VertexStream()
{
    Destroy();
}

bool VertexStream::Initialise()
{
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    staging.reserve(4096);
    indices.reserve(1024);
    return vertexBuffer != 0 && indexBuffer != 0;
}

void VertexStream::Destroy()
{
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = indexBuffer = 0;
    vertexCapacity = indexCapacity = 0;
}

namespace {

void Convert(const ClientArray& array, ArrayKind kind, size_t first, size_t count, int width, float defaultW,
             float* out, size_t outStride)
{
    for (size_t vertex = 0; vertex < count; ++vertex) {
        float* target = out + vertex * outStride;
        int component = 0;
        for (; component < array.size && component < width; ++component) {
            target[component] = ReadComponent(array, kind, first + vertex, component);
        }
        for (; component < width; ++component) {
            target[component] = component == 3 ? defaultW : 0.0f;
        }
    }
}

}  // namespace

bool VertexStream::StreamVertices(const StreamSources& sources, size_t first, size_t count)
{
    if (count > kMaxVertices) {
        return false;
    }
    struct Part {
        const ClientArray* array;
        ArrayKind kind;
        int width;
        GLuint location;
    };
    const Part parts[] = {
        {sources.position, ArrayKind::Position, 4, kPositionAttribute},
        {sources.normal, ArrayKind::Normal, 3, kNormalAttribute},
        {sources.color, ArrayKind::Color, 4, kColorAttribute},
        {sources.texCoord[0], ArrayKind::TexCoord, 4, kTexCoordAttribute0},
        {sources.texCoord[1], ArrayKind::TexCoord, 4, kTexCoordAttribute0 + 1},
    };
    size_t floatsPerVertex = 0;
    for (const Part& part : parts) {
        if (part.array != nullptr) floatsPerVertex += static_cast<size_t>(part.width);
    }
    staging.resize(floatsPerVertex * count);
    size_t offset = 0;
    for (const Part& part : parts) {
        if (part.array == nullptr) continue;
        Convert(*part.array, part.kind, first, count, part.width, 1.0f, staging.data() + offset, floatsPerVertex);
        offset += static_cast<size_t>(part.width);
    }

    const size_t bytes = staging.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (bytes > vertexCapacity) {
        vertexCapacity = bytes < 65536 ? 65536 : bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging.data());
    }
    offset = 0;
    const GLsizei stride = static_cast<GLsizei>(floatsPerVertex * sizeof(float));
    for (const Part& part : parts) {
        if (part.array == nullptr) continue;
        glEnableVertexAttribArray(part.location);
        glVertexAttribPointer(part.location, part.width, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(part.width);
    }
    return true;
}

void VertexStream::StreamIndices(const uint16_t* rebased, size_t count)
{
    const size_t bytes = count * sizeof(uint16_t);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (bytes > indexCapacity) {
        indexCapacity = bytes < 16384 ? 16384 : bytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), rebased);
    }
}

}  // namespace es1
