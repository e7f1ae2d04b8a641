/*
 * Builds the GL transform matrices, multiplies and applies them, and keeps the bounded stacks they
 * live on. Vectors are columns, so in A * B it is B that acts first, and a translation sits in
 * m[12] to m[14]. Rotation and NormalMatrix fall back to a fixed result for input they cannot
 * divide by; Frustum and Ortho divide unchecked, so their callers must rule out equal planes.
 */
#include "Matrix.h"

#include <cmath>

namespace es1 {

Matrix4 Matrix4::Identity()
{
    Matrix4 result;
    // With m[column * 4 + row] the diagonal lies 5 apart.
    result.m[0] = result.m[5] = result.m[10] = result.m[15] = 1.0f;
    return result;
}

Matrix4 Matrix4::Translation(float x, float y, float z)
{
    Matrix4 result = Identity();
    result.m[12] = x;
    result.m[13] = y;
    result.m[14] = z;
    return result;
}

Matrix4 Matrix4::Scaling(float x, float y, float z)
{
    Matrix4 result = Identity();
    result.m[0] = x;
    result.m[5] = y;
    result.m[10] = z;
    return result;
}

// Axis-angle formula on the normalised axis. For 90 degrees about z, c is about 0 and s is 1, so
// m[1] = 1 and m[4] = -1, and (1, 0, 0) turns to (0, 1, 0).
Matrix4 Matrix4::Rotation(float degrees, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // Besides the zero axis this catches squares that overflow: a component of 1e20 gives an
    // infinite length, and dividing by it would lose the direction.
    if (length == 0.0f || !std::isfinite(length)) {
        return Identity();
    }
    x /= length;
    y /= length;
    z /= length;
    const float radians = degrees * 3.14159265358979323846f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float k = 1.0f - c;
    Matrix4 result = Identity();
    result.m[0] = x * x * k + c;
    result.m[1] = y * x * k + z * s;
    result.m[2] = x * z * k - y * s;
    result.m[4] = x * y * k - z * s;
    result.m[5] = y * y * k + c;
    result.m[6] = y * z * k + x * s;
    result.m[8] = x * z * k + y * s;
    result.m[9] = y * z * k - x * s;
    result.m[10] = z * z * k + c;
    return result;
}

Matrix4 Matrix4::Frustum(float l, float r, float b, float t, float n, float f)
{
    // Starts from zeros, not the identity, because m[15] must stay 0: m[11] = -1 makes w equal to
    // -z for the perspective divide. With n = 1 and f = 3, m[10] = -2 and m[14] = -3, so z = -1
    // lands on -1 and z = -3 on 3 / 3 = 1.
    Matrix4 result;
    result.m[0] = 2.0f * n / (r - l);
    result.m[5] = 2.0f * n / (t - b);
    result.m[8] = (r + l) / (r - l);
    result.m[9] = (t + b) / (t - b);
    result.m[10] = -(f + n) / (f - n);
    result.m[11] = -1.0f;
    result.m[14] = -2.0f * f * n / (f - n);
    return result;
}

Matrix4 Matrix4::Ortho(float l, float r, float b, float t, float n, float f)
{
    // The identity keeps w at 1, so there is no perspective. With l = 0 and r = 640, m[0] = 2 /
    // 640 and m[12] = -1, which takes x = 0 to -1 and x = 640 to 1.
    Matrix4 result = Identity();
    result.m[0] = 2.0f / (r - l);
    result.m[5] = 2.0f / (t - b);
    result.m[10] = -2.0f / (f - n);
    result.m[12] = -(r + l) / (r - l);
    result.m[13] = -(t + b) / (t - b);
    result.m[14] = -(f + n) / (f - n);
    return result;
}

Matrix4 Matrix4::operator*(const Matrix4& other) const
{
    // Built apart from the operands, so a matrix may be multiplied by itself or assigned its own
    // product.
    Matrix4 result;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += At(row, k) * other.At(k, column);
            }
            result.m[static_cast<size_t>(column * 4 + row)] = sum;
        }
    }
    return result;
}

std::array<float, 4> Matrix4::Transform(const std::array<float, 4>& v) const
{
    std::array<float, 4> result{};
    for (int row = 0; row < 4; ++row) {
        result[static_cast<size_t>(row)] =
            At(row, 0) * v[0] + At(row, 1) * v[1] + At(row, 2) * v[2] + At(row, 3) * v[3];
    }
    return result;
}

std::array<float, 9> Matrix4::NormalMatrix() const
{
    const float a = At(0, 0), b = At(0, 1), c = At(0, 2);
    const float d = At(1, 0), e = At(1, 1), f = At(1, 2);
    const float g = At(2, 0), h = At(2, 1), i = At(2, 2);
    // The first row's cofactors serve twice: for the determinant and as the first row of the
    // result.
    const float cofactor00 = e * i - f * h;
    const float cofactor01 = -(d * i - f * g);
    const float cofactor02 = d * h - e * g;
    const float determinant = a * cofactor00 + b * cofactor01 + c * cofactor02;
    std::array<float, 9> result{};
    if (determinant == 0.0f) {
        return result;
    }
    // A scaling by (2, 1, 1) has determinant 2 and diagonal cofactors 1, 2, 2, giving 0.5, 1, 1:
    // normals shrink along the stretched axis.
    const float s = 1.0f / determinant;
    // (M^-1)^T is the cofactor matrix over the determinant; stored column-major.
    const float cof[3][3] = {
        {cofactor00, cofactor01, cofactor02},
        {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
        {b * f - c * e, -(a * f - c * d), a * e - b * d},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            result[static_cast<size_t>(column * 3 + row)] = cof[row][column] * s;
        }
    }
    return result;
}

// A larger depth is cut to the size of the fixed array. One entry is in use from the start, so Top
// is valid even before a push.
MatrixStack::MatrixStack(size_t depth) : depth(depth < kMaxDepth ? depth : kMaxDepth)
{
    entries[0] = Matrix4::Identity();
}

bool MatrixStack::Push()
{
    if (used >= depth) {
        return false;
    }
    // The new top starts as a copy of the old one. At depth 2 the first push fills entries[1] and
    // the second returns false.
    entries[used] = entries[used - 1];
    ++used;
    return true;
}

bool MatrixStack::Pop()
{
    // The last entry stays, since Top reads entries[used - 1].
    if (used <= 1) {
        return false;
    }
    --used;
    return true;
}

}  // namespace es1
