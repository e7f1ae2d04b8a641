// Client arrays converted to floats and streamed to WebGL, each draw's vertices and
// indices given fresh buffer storage (glBufferData), so that no draw waits for WebGL to
// finish reading what the previous one uploaded. The staging arrays only grow, so a
// steady frame allocates nothing; attribute pointers, enables and constant values are
// set only when they differ from what WebGL already holds.
#ifndef DEMO3D_ES1_VERTEX_STREAM_H
#define DEMO3D_ES1_VERTEX_STREAM_H

#include "ContextState.h"
#include "ShaderSource.h"

#include <array>
#include <cstdint>
#include <vector>

namespace es1 {

// How a client array's integers become floats: ES 1.0 normalises normals and colours of
// integer types, and takes positions and texture coordinates as they are.
enum class ArrayKind { Position, Normal, Color, TexCoord };

// Which client arrays feed a draw, by attribute location; null for an attribute taken
// from its current value.
struct StreamSources {
    std::array<const ClientArray*, kAttributeCount> arrays{};
    std::array<ArrayKind, kAttributeCount> kinds{};
};

class VertexStream {
public:
    // More vertices than this in one draw are refused as out of memory.
    static constexpr size_t kMaxVertices = size_t{1} << 20;

    VertexStream() = default;
    VertexStream(const VertexStream&) = delete;
    VertexStream& operator=(const VertexStream&) = delete;
    ~VertexStream();

    bool Initialise();
    void Destroy();
    // WebGL's vertex state may have been changed by someone else: set all of it again.
    void Forget();

    // Converts vertices first .. first + count - 1 of the sources, uploads them and points
    // the attributes of the streamed arrays at them. False when the count is too large.
    bool StreamVertices(const StreamSources& sources, size_t first, size_t count);
    // Uploads indices, less the lowest, as 16-bit values; the caller streams the range.
    void StreamIndices(const uint16_t* rebased, size_t count);
    std::vector<uint16_t>& IndexScratch() { return indices; }
    // The value an attribute without a streamed array takes.
    void SetConstant(unsigned location, const Vec4& value);

private:
    void SetArrayEnabled(unsigned location, bool enabled);

    std::vector<float> staging;
    std::vector<uint16_t> indices;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    // What WebGL holds now; known false after Forget.
    bool known = false;
    std::array<bool, kAttributeCount> arrayEnabled{};
    std::array<int, kAttributeCount> pointerWidth{};  // components; 0: not pointed
    std::array<size_t, kAttributeCount> pointerOffset{};
    std::array<GLsizei, kAttributeCount> pointerStride{};
    std::array<Vec4, kAttributeCount> constant{};
    std::array<bool, kAttributeCount> constantKnown{};
};

size_t TypeSize(GLenum type);

}  // namespace es1

#endif
