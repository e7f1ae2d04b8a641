/*
 * Turns an ES 1.0 draw's sources into one interleaved float buffer and points WebGL's attributes
 * at it. Stage appends vertices to the staging vector, possibly over several calls of one layout;
 * UploadStaged sends them, UploadIndices may follow with indices, and ClearStaged starts the next
 * batch. The layout alone fixes the interleaving: locations in ascending order, each taking its
 * width in floats, so Stage and UploadStaged must be given the same one. What WebGL was last told
 * is remembered and trusted while known is true.
 */
#include "VertexStream.h"

#include "FixedPoint.h"

#include <GLES3/gl3.h>

#include <cstring>

namespace es1 {

// Bytes of one component, not of a whole element: a GL_SHORT array of size 3 takes 3 * 2 = 6 bytes
// a vertex. A type not listed counts as 4.
size_t TypeSize(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: return 2;
    default: return 4;  // GL_FIXED, GL_FLOAT
    }
}

namespace {

// One element of each type as float; normalised signed values map 2c + 1 over 2^b - 1,
// as ES 1.0 converts them.
template <typename T, bool normalised>
struct Element;

template <bool normalised>
struct Element<int8_t, normalised> {
    static float Read(const unsigned char* at)
    {
        int8_t value;
        // Copied bytewise because the caller's pointer and stride need not align the value for its
        // type.
        std::memcpy(&value, at, sizeof value);
        // The ends come out exact: -128 gives (-256 + 1) / 255 = -1 and 127 gives (254 + 1) / 255
        // = 1. Zero becomes 1/255, not 0.
        return normalised ? (2.0f * value + 1.0f) / 255.0f : static_cast<float>(value);
    }
};

template <bool normalised>
struct Element<uint8_t, normalised> {
    static float Read(const unsigned char* at) { return normalised ? *at / 255.0f : static_cast<float>(*at); }
};

template <bool normalised>
struct Element<int16_t, normalised> {
    static float Read(const unsigned char* at)
    {
        int16_t value;
        std::memcpy(&value, at, sizeof value);
        // As for bytes, over 2^16 - 1: -32768 gives -65535 / 65535 = -1 and 32767 gives 1.
        return normalised ? (2.0f * value + 1.0f) / 65535.0f : static_cast<float>(value);
    }
};

struct FixedElement {
    static float Read(const unsigned char* at)
    {
        GLfixed value;
        std::memcpy(&value, at, sizeof value);
        return FromFixed(value);
    }
};

struct FloatElement {
    static float Read(const unsigned char* at)
    {
        float value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
};

using Converter = void (*)(const ClientArray& array, size_t first, size_t count, float* out, size_t outStride);

// Instantiated per element type, so the inner loop has no switch on the type. The array's stride
// counts bytes, while outStride counts floats and steps over the other attributes of the
// interleaved vertex.
template <typename Reader, size_t elementSize>
void ConvertArray(const ClientArray& array, size_t first, size_t count, float* out, size_t outStride)
{
    const size_t components = static_cast<size_t>(array.size);
    // A stride of 0 means tightly packed: four unsigned bytes give 1 * 4 = 4 bytes from one vertex
    // to the next.
    const size_t stride = array.stride != 0 ? static_cast<size_t>(array.stride) : elementSize * components;
    const unsigned char* at = static_cast<const unsigned char*>(array.pointer) + first * stride;
    for (size_t vertex = 0; vertex < count; ++vertex, at += stride, out += outStride) {
        for (size_t component = 0; component < components; ++component) {
            out[component] = Reader::Read(at + component * elementSize);
        }
    }
}

// The converter of an array, chosen once per draw.
Converter ConverterOf(GLenum type, ArrayKind kind)
{
    // The kind matters to the integer types only; fixed and float elements are converted alike for
    // all kinds.
    const bool normalised = kind == ArrayKind::Normal || kind == ArrayKind::Color;
    switch (type) {
    case GL_BYTE:
        return normalised ? ConvertArray<Element<int8_t, true>, 1> : ConvertArray<Element<int8_t, false>, 1>;
    case GL_UNSIGNED_BYTE:
        return normalised ? ConvertArray<Element<uint8_t, true>, 1> : ConvertArray<Element<uint8_t, false>, 1>;
    case GL_SHORT:
        return normalised ? ConvertArray<Element<int16_t, true>, 2> : ConvertArray<Element<int16_t, false>, 2>;
    case GL_FIXED: return ConvertArray<FixedElement, 4>;
    default: return ConvertArray<FloatElement, 4>;
    }
}

}  // namespace

VertexStream::~VertexStream()
{
    Destroy();
}

// Leaves known false, so the buffers are first bound by UploadStaged. The reserved sizes are only
// a start, in floats for the first two and in indices for the third; the vectors grow past them.
bool VertexStream::Initialise()
{
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    staging.reserve(4096);
    ordered.reserve(4096);
    indices.reserve(1024);
    return vertexBuffer != 0 && indexBuffer != 0;
}

void VertexStream::Destroy()
{
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    // With the names at 0 a second call deletes nothing, and with known false the next upload
    // binds and sets everything again.
    vertexBuffer = indexBuffer = 0;
    known = false;
}

void VertexStream::Forget()
{
    known = false;
}

// Skips the call only when the remembered state can be relied on. During the first upload after
// Forget, known stays false for the whole loop, so each location is set whatever arrayEnabled
// says.
void VertexStream::SetArrayEnabled(unsigned location, bool enabled)
{
    if (known && arrayEnabled[location] == enabled) return;
    if (enabled) {
        glEnableVertexAttribArray(location);
    } else {
        glDisableVertexAttribArray(location);
    }
    arrayEnabled[location] = enabled;
}

// An array's own size wins over the constant width, which counts only where no array is given.
StreamLayout StreamLayout::Of(const StreamSources& sources)
{
    StreamLayout layout;
    for (unsigned location = 0; location < kAttributeCount; ++location) {
        layout.widths[location] =
            sources.arrays[location] != nullptr ? sources.arrays[location]->size : sources.constantWidths[location];
    }
    return layout;
}

size_t FloatsPerVertex(const StreamLayout& layout)
{
    size_t floats = 0;
    for (int width : layout.widths) floats += static_cast<size_t>(width);
    return floats;
}

void VertexStream::ClearStaged()
{
    // clear keeps the capacity, so the next batch reuses the memory.
    staging.clear();
    stagedVertices = 0;
}

// The returned number is what callers add to their indices when several draws share one upload.
// The arrays are read during the call, so the client may change them afterwards.
size_t VertexStream::Stage(const StreamSources& sources, size_t first, size_t count)
{
    // Each streamed array keeps its own component count; WebGL fills in the rest of a
    // vec4 with 0, 0, 1 as ES 1.0 does.
    const size_t floatsPerVertex = FloatsPerVertex(StreamLayout::Of(sources));
    const size_t start = stagedVertices;
    // Keeps the vertices staged before but may move them, so a pointer from StagedData does not
    // outlast this. With 7 floats a vertex, 2 staged and 3 to add, the size becomes 35 and writing
    // starts at float 14.
    staging.resize(floatsPerVertex * (start + count));
    size_t offset = floatsPerVertex * start;
    for (unsigned location = 0; location < kAttributeCount; ++location) {
        const ClientArray* array = sources.arrays[location];
        if (array != nullptr) {
            ConverterOf(array->type, sources.kinds[location])(*array, first, count, staging.data() + offset,
                                                              floatsPerVertex);
            // The offset moves within the first new vertex only; the converter steps from vertex
            // to vertex by floatsPerVertex.
            offset += static_cast<size_t>(array->size);
            continue;
        }
        const size_t width = static_cast<size_t>(sources.constantWidths[location]);
        if (width == 0) continue;
        float* out = staging.data() + offset;
        for (size_t vertex = 0; vertex < count; ++vertex, out += floatsPerVertex) {
            std::memcpy(out, sources.constants[location].data(), width * sizeof(float));
        }
        offset += width;
    }
    stagedVertices += count;
    return start;
}

void VertexStream::UploadStaged(const StreamLayout& layout, const uint16_t* order, size_t orderCount)
{
    // Both bindings last from one upload to the next, so they are made only when the state is
    // unknown.
    if (!known) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }
    const size_t floatsPerVertex = FloatsPerVertex(layout);
    const std::vector<float>* upload = &staging;
    if (order != nullptr) {
        ordered.resize(floatsPerVertex * orderCount);
        // Whole vertices are copied, repeats included: order {2, 0, 2} uploads three vertices, the
        // first and last the same.
        for (size_t vertex = 0; vertex < orderCount; ++vertex) {
            std::memcpy(ordered.data() + vertex * floatsPerVertex, staging.data() + order[vertex] * floatsPerVertex,
                        floatsPerVertex * sizeof(float));
        }
        upload = &ordered;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload->size() * sizeof(float)), upload->data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = static_cast<GLsizei>(floatsPerVertex * sizeof(float));
    size_t offset = 0;
    for (unsigned location = 0; location < kAttributeCount; ++location) {
        const int width = layout.widths[location];
        // An array left enabled would point past this draw's vertices.
        if (width == 0) {
            SetArrayEnabled(location, false);
            continue;
        }
        const size_t byteOffset = offset * sizeof(float);
        SetArrayEnabled(location, true);
        // A pointer names the buffer object, not its storage, so it survives the glBufferData
        // above. With widths 3 and 4 the second attribute starts at byte 12 and the stride is 28;
        // a next draw of the same layout sets nothing here.
        if (!known || pointerWidth[location] != width || pointerOffset[location] != byteOffset ||
            pointerStride[location] != stride) {
            glVertexAttribPointer(location, width, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(byteOffset));
            pointerWidth[location] = width;
            pointerOffset[location] = byteOffset;
            pointerStride[location] = stride;
        }
        offset += static_cast<size_t>(width);
    }
    // Set only after the loop, since the tests in it must see the old value to set every location.
    known = true;
}

// After Initialise or Forget, UploadStaged must come first, as it makes the binding this relies
// on.
void VertexStream::UploadIndices(const uint16_t* values, size_t count)
{
    // The element buffer was bound with the vertex buffer, in the default vertex array.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(uint16_t)), values, GL_STREAM_DRAW);
}

}  // namespace es1
