// Client arrays converted to floats and streamed to WebGL, each draw's vertices and
// indices given fresh buffer storage (glBufferData), so that no draw waits for WebGL to
// finish reading what the previous one uploaded. The staging arrays only grow, so a
// steady frame allocates nothing; attribute pointers and enables are set only when they
// differ from what WebGL already holds. An attribute without an enabled client array is
// streamed too, its current value repeated for every vertex: draws that differ only in
// the current colour or normal can then go to WebGL as one, and WebGL never hears of
// current values.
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

// What feeds each attribute location of a draw: a client array, or a current value of
// constantWidths components (0: the location takes nothing).
struct StreamSources {
    std::array<const ClientArray*, kAttributeCount> arrays{};
    std::array<ArrayKind, kAttributeCount> kinds{};
    std::array<Vec4, kAttributeCount> constants{};
    std::array<int, kAttributeCount> constantWidths{};
};

// The components each attribute location takes from the stream; 0 for none. Draws of one
// layout can share one upload.
struct StreamLayout {
    std::array<int, kAttributeCount> widths{};

    bool operator==(const StreamLayout& other) const { return widths == other.widths; }
    bool operator!=(const StreamLayout& other) const { return !(*this == other); }
    static StreamLayout Of(const StreamSources& sources);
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

    // Converts vertices first .. first + count - 1 of the sources and appends them to the
    // staged ones, which must have the sources' layout; the staged number of the first.
    size_t Stage(const StreamSources& sources, size_t first, size_t count);
    size_t StagedVertices() const { return stagedVertices; }
    void ClearStaged();
    // Uploads the staged vertices and points the attributes of the layout at them; with
    // order, the staged vertices order[0 .. orderCount - 1] one after another instead, so
    // that they are drawn as arrays, with no index buffer.
    void UploadStaged(const StreamLayout& layout, const uint16_t* order = nullptr, size_t orderCount = 0);
    // Uploads 16-bit indices into the staged vertices.
    void UploadIndices(const uint16_t* indices, size_t count);
    std::vector<uint16_t>& IndexScratch() { return indices; }
    // The staged vertices as floats, floatsPerVertex each, for changes in place.
    float* StagedData() { return staging.data(); }

private:
    void SetArrayEnabled(unsigned location, bool enabled);

    std::vector<float> staging;
    std::vector<float> ordered;
    size_t stagedVertices = 0;
    std::vector<uint16_t> indices;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    // What WebGL holds now; known false after Forget.
    bool known = false;
    std::array<bool, kAttributeCount> arrayEnabled{};
    std::array<int, kAttributeCount> pointerWidth{};  // components; 0: not pointed
    std::array<size_t, kAttributeCount> pointerOffset{};
    std::array<GLsizei, kAttributeCount> pointerStride{};
};

size_t TypeSize(GLenum type);
size_t FloatsPerVertex(const StreamLayout& layout);

}  // namespace es1

#endif
