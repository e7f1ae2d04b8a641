#include "FixedMath.h"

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

// One step of the digit-by-digit square root; bit is the square of the root bit tried.
// Afterwards root holds the root so far, and remainder x less its square.
template <uint32_t bit>
inline void RootStep(uint32_t& remainder, uint32_t& root)
{
    const uint32_t trial = root + bit;
    if (remainder >= trial) {
        remainder -= trial;
        root += bit << 1;
    }
    root >>= 1;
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
    uint32_t remainder = static_cast<uint32_t>(x);
    uint32_t root = 0;
    // The steps for bits above x's highest pair leave everything as it is, so the unrolled
    // steps start at that pair: a spring's length needs about 11 of the 16.
    switch ((31 - __builtin_clz(remainder)) >> 1) {
    case 15: RootStep<1u << 30>(remainder, root); [[fallthrough]];
    case 14: RootStep<1u << 28>(remainder, root); [[fallthrough]];
    case 13: RootStep<1u << 26>(remainder, root); [[fallthrough]];
    case 12: RootStep<1u << 24>(remainder, root); [[fallthrough]];
    case 11: RootStep<1u << 22>(remainder, root); [[fallthrough]];
    case 10: RootStep<1u << 20>(remainder, root); [[fallthrough]];
    case 9: RootStep<1u << 18>(remainder, root); [[fallthrough]];
    case 8: RootStep<1u << 16>(remainder, root); [[fallthrough]];
    case 7: RootStep<1u << 14>(remainder, root); [[fallthrough]];
    case 6: RootStep<1u << 12>(remainder, root); [[fallthrough]];
    case 5: RootStep<1u << 10>(remainder, root); [[fallthrough]];
    case 4: RootStep<1u << 8>(remainder, root); [[fallthrough]];
    case 3: RootStep<1u << 6>(remainder, root); [[fallthrough]];
    case 2: RootStep<1u << 4>(remainder, root); [[fallthrough]];
    case 1: RootStep<1u << 2>(remainder, root); [[fallthrough]];
    default: RootStep<1u>(remainder, root);
    }
    // Rounded to nearest: up when x - root^2 exceeds root.
    if (remainder > root) {
        ++root;
    }
    return static_cast<Fixed>(root << 8);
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
