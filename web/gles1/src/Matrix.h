// Column-major 4x4 float matrices as GL keeps them, and the bounded matrix stacks.
#ifndef DEMO3D_ES1_MATRIX_H
#define DEMO3D_ES1_MATRIX_H

#include <array>
#include <cstddef>

namespace es1 {

struct Matrix4 {
    std::array<float, 16> m{};  // m[column * 4 + row]

    static Matrix4 Identity();
    static Matrix4 Translation(float x, float y, float z);
    static Matrix4 Scaling(float x, float y, float z);
    // Angle in degrees about an axis; an axis of zero length gives the identity.
    static Matrix4 Rotation(float degrees, float x, float y, float z);
    static Matrix4 Frustum(float l, float r, float b, float t, float n, float f);
    static Matrix4 Ortho(float l, float r, float b, float t, float n, float f);

    Matrix4 operator*(const Matrix4& other) const;
    float At(int row, int column) const { return m[static_cast<size_t>(column * 4 + row)]; }
    // The point or direction (w = 0) transformed.
    std::array<float, 4> Transform(const std::array<float, 4>& v) const;
    // The inverse transpose of the upper 3x3, column-major, for normals; zeros when singular.
    std::array<float, 9> NormalMatrix() const;
};

// A stack whose depth is fixed when it is made; push and pop report overflow and
// underflow instead of changing anything.
class MatrixStack {
public:
    static constexpr size_t kMaxDepth = 16;

    explicit MatrixStack(size_t depth);
    Matrix4& Top() { return entries[used - 1]; }
    const Matrix4& Top() const { return entries[used - 1]; }
    bool Push();
    bool Pop();
    size_t Depth() const { return depth; }
    size_t Used() const { return used; }

private:
    std::array<Matrix4, kMaxDepth> entries;
    size_t depth;
    size_t used = 1;
};

}  // namespace es1

#endif
