#include "FixedMath.h"

#include "FixedSquareRoot.h"

#include "EntryPoint.h"
#include "Platform.h"

namespace {

// 64-bit dot product (wrapping, through unsigned), shifted right arithmetically by 16, low 32 bits.
Fixed Dot(const Vector3& v, Fixed x, Fixed y, Fixed z)
{
    uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(v.x) * x) +
                   static_cast<uint64_t>(static_cast<int64_t>(v.y) * y) +
                   static_cast<uint64_t>(static_cast<int64_t>(v.z) * z);
    return LowWord(static_cast<int64_t>(sum) >> 16);
}

// Each component is one exact difference of products, rounded once.
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    auto term = [](Fixed p, Fixed q, Fixed r, Fixed s) {
        return LowWord((static_cast<int64_t>(p) * q - static_cast<int64_t>(r) * s) >> 16);
    };
    return {term(a.y, b.z, a.z, b.y), term(a.z, b.x, a.x, b.z), term(a.x, b.y, a.y, b.x)};
}


}  // namespace

Fixed NormalizeInPlace(Vector3& v)
{
    // Three products of up to 2^62 each can exceed int64; the sum wraps, through unsigned.
    uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(v.x) * v.x) +
                   static_cast<uint64_t>(static_cast<int64_t>(v.y) * v.y) +
                   static_cast<uint64_t>(static_cast<int64_t>(v.z) * v.z);
    Fixed squared = LowWord(static_cast<int64_t>(sum) >> 16);
    Fixed length = xxgluSqrtFx(squared);
    if (length == 0) {
        return 0;
    }
    Fixed inverse = LowWord((static_cast<int64_t>(1) << 32) / length);
    v.x = FixedMul(inverse, v.x);
    v.y = FixedMul(inverse, v.y);
    v.z = FixedMul(inverse, v.z);
    return length;
}

extern "C" {

DEMO3D_EXPORT Fixed xxgluSqrtFx(Fixed x)
{
    if (x <= 0) {
        return 0;
    }
    return RoundedSquareRoot(x);
}

DEMO3D_EXPORT void xxgluCrossFx(Vector3* out, const Vector3* a, const Vector3* b)
{
    Vector3 result = Cross(*a, *b);
    out->x = result.x;
    out->y = result.y;
    out->z = result.z;
}

DEMO3D_EXPORT Fixed xxgluUnitFx(const Vector3* in, Vector3* out)
{
    // Another module may call this before the platform has loaded this one: without the
    // helper table there is only the plain copy.
    if (Platform::Helpers() != nullptr) {
        Platform::CopyMemory(out, in, sizeof(Vector3));
    } else {
        const Vector3 copy = *in;
        *out = copy;
    }
    return NormalizeInPlace(*out);
}

DEMO3D_EXPORT void xxgluLookAtMatrixFx(Fixed* m, Fixed eyeX, Fixed eyeY, Fixed eyeZ, Fixed centerX, Fixed centerY,
                                       Fixed centerZ, Fixed upX, Fixed upY, Fixed upZ)
{
    Vector3 f = Vector3(centerX, centerY, centerZ) - Vector3(eyeX, eyeY, eyeZ);
    NormalizeInPlace(f);
    Vector3 s = Cross(f, Vector3(upX, upY, upZ));
    NormalizeInPlace(s);
    Vector3 u = Cross(s, f);
    NormalizeInPlace(u);

    m[0] = s.x;
    m[1] = u.x;
    m[2] = WrapNeg(f.x);
    m[3] = 0;
    m[4] = s.y;
    m[5] = u.y;
    m[6] = WrapNeg(f.y);
    m[7] = 0;
    m[8] = s.z;
    m[9] = u.z;
    m[10] = WrapNeg(f.z);
    m[11] = 0;
    m[12] = WrapNeg(Dot(s, eyeX, eyeY, eyeZ));
    m[13] = WrapNeg(Dot(u, eyeX, eyeY, eyeZ));
    m[14] = Dot(f, eyeX, eyeY, eyeZ);
    m[15] = kFixedOne;
}

}
