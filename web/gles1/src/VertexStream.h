// Client arrays converted to floats and streamed into one WebGL vertex buffer (and one
// index buffer), both kept and only grown, so a steady frame allocates nothing.
#ifndef DEMO3D_ES1_VERTEX_STREAM_H
#define DEMO3D_ES1_VERTEX_STREAM_H

#include "ContextState.h"

#include <cstdint>
#include <vector>

namespace es1 {

// Which client arrays feed a draw; null for an attribute taken from the current value.
struct StreamSources {
    const ClientArray* position = nullptr;
    const ClientArray* normal = nullptr;
    const ClientArray* color = nullptr;
    std::array<const ClientArray*, kTextureUnitCount> texCoord{};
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

    // Converts vertices first .. first + count - 1 of the sources, uploads them and points
    // the attributes of the streamed arrays at them. False when the count is too large.
    bool StreamVertices(const StreamSources& sources, size_t first, size_t count);
    // Uploads indices, less the lowest, as 16-bit values; the caller streams the range.
    void StreamIndices(const uint16_t* rebased, size_t count);
    std::vector<uint16_t>& IndexScratch() { return indices; }

private:
    std::vector<float> staging;
    std::vector<uint16_t> indices;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    size_t vertexCapacity = 0;
    size_t indexCapacity = 0;
};

// Component index of a client array element as float, by GL's conversion for the array's
// kind: normals and colours of integer types are normalised, positions and coordinates not.
enum class ArrayKind { Position, Normal, Color, TexCoord };
float ReadComponent(const ClientArray& array, ArrayKind kind, size_t vertex, int component);
size_t TypeSize(GLenum type);

}  // namespace es1

#endif
