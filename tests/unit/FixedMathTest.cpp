// Raw-unit tables for the fixed-point rules, and a sweep that compares every function
// with a plain wide-integer reference over random and boundary inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "FakePlatform.h"
#include "Fixed.h"
#include "FixedMath.h"
#include "ReferenceArithmetic.h"
#include "Vector3.h"

namespace {

// ---------------------------------------------------------------------------------
// Reference arithmetic: 64-bit intermediates (no 128-bit type, so that 32-bit targets
// build it too), floor and truncation spelled out, the one sum that can leave the 64-bit
// range wrapped explicitly.

using Wide = int64_t;

int32_t Low32(Wide value)
{
    // Two's-complement low word, computed without relying on narrowing conversions.
    uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    // The upper half is mapped to negatives without an out-of-range cast: 0xFFFFFFFF gives -0 - 1
    // = -1, and 0x80000000 gives -0x7FFFFFFF - 1 = INT32_MIN.
    return low >= 0x80000000u ? -static_cast<int32_t>(0xFFFFFFFFu - low) - 1 : static_cast<int32_t>(low);
}

// Floor of value / 2^16.
Wide FloorShift16(Wide value)
{
    // Division truncates toward zero, so an inexact negative quotient needs one less: -1 / 65536
    // is 0 and becomes -1, while -65536 divides exactly and stays -1.
    Wide quotient = value / 65536;
    if (value % 65536 != 0 && value < 0) {
        quotient -= 1;
    }
    return quotient;
}

// Three products of up to 2^62 each, summed modulo 2^64 into the signed 64-bit range
// (what a 64-bit sum holds).
Wide WrappedSum(Wide a, Wide b, Wide c)
{
    // Unsigned addition wraps where a signed sum would be undefined. Three times 2^62 is at least
    // 2^63, so the result is -(2^62 - 1) - 1 = -2^62.
    const uint64_t sum = static_cast<uint64_t>(a) + static_cast<uint64_t>(b) + static_cast<uint64_t>(c);
    return sum >= (static_cast<uint64_t>(1) << 63) ? -static_cast<Wide>(~sum) - 1 : static_cast<Wide>(sum);
}

int32_t RefMul(int32_t a, int32_t b) { return Low32(FloorShift16(static_cast<Wide>(a) * b)); }

int32_t RefDiv(int32_t a, int32_t b)
{
    Wide dividend = static_cast<Wide>(a) * 65536;
    Wide magnitude = (dividend < 0 ? -dividend : dividend) / (b < 0 ? -static_cast<Wide>(b) : static_cast<Wide>(b));
    bool negative = (dividend < 0) != (b < 0);
    return Low32(negative ? -magnitude : magnitude);
}

Vector3 RefCross(const Vector3& a, const Vector3& b)
{
    // Both products are subtracted at full width and floored once, so a component carries a single
    // rounding.
    auto term = [](int32_t p, int32_t q, int32_t r, int32_t s) {
        // The difference lies within +-(2^63 - 2^31): no 64-bit overflow.
        return Low32(FloorShift16(static_cast<Wide>(p) * q - static_cast<Wide>(r) * s));
    };
    return {term(a.y, b.z, a.z, b.y), term(a.z, b.x, a.x, b.z), term(a.x, b.y, a.y, b.x)};
}

// Scales v to unit length in place and returns its old length, or returns 0 and leaves v alone
// when the root is zero. For (3.0, 4.0, 0) the squared length is 25.0, the length 0x50000 and the
// inverse 2^32 / 0x50000 = 0x3333, so v becomes (0x9999, 0xCCCC, 0). The truncated inverse is why
// the result falls just short of 0.6 and 0.8.
Fixed RefNormalize(Vector3& v)
{
    Wide sum = WrappedSum(static_cast<Wide>(v.x) * v.x, static_cast<Wide>(v.y) * v.y, static_cast<Wide>(v.z) * v.z);
    // The squares are summed before the shift, unlike LengthSquared, which rounds each one. Only
    // the low word is kept, so a long vector can show up here as a negative number, whose root is
    // 0.
    int32_t q = Low32(FloorShift16(sum));
    int32_t length = reference::Sqrt(q);
    if (length == 0) {
        return 0;
    }
    int32_t inverse = Low32((static_cast<Wide>(1) << 32) / length);
    v = Vector3(RefMul(inverse, v.x), RefMul(inverse, v.y), RefMul(inverse, v.z));
    return length;
}

int32_t RefDot(const Vector3& v, int32_t x, int32_t y, int32_t z)
{
    return Low32(FloorShift16(WrappedSum(static_cast<Wide>(v.x) * x, static_cast<Wide>(v.y) * y, static_cast<Wide>(v.z) * z)));
}

// Builds the matrix in column order: s, u and the negated f fill its first three rows, and
// elements 12 to 14 hold the translation. The steps must run in this order, since each cross
// product takes the already rounded and normalized vectors before it, and a different order would
// change the low bits.
void RefLookAt(int32_t m[16], const Vector3& eye, const Vector3& centre, const Vector3& up)
{
    Vector3 f(Low32(static_cast<Wide>(centre.x) - eye.x), Low32(static_cast<Wide>(centre.y) - eye.y),
              Low32(static_cast<Wide>(centre.z) - eye.z));
    RefNormalize(f);
    Vector3 s = RefCross(f, up);
    // f and up need not be perpendicular, nor up of unit length, so s has to be normalized as
    // well. If f and up are parallel, s is zero and stays zero, and so does u.
    RefNormalize(s);
    Vector3 u = RefCross(s, f);
    RefNormalize(u);
    // Negating in 64 bits keeps INT32_MIN defined: 2^31 wraps back to INT32_MIN.
    auto neg = [](int32_t value) { return Low32(-static_cast<Wide>(value)); };
    const int32_t expected[16] = {s.x, u.x, neg(f.x), 0, s.y, u.y, neg(f.y), 0, s.z, u.z, neg(f.z), 0,
                                  neg(RefDot(s, eye.x, eye.y, eye.z)), neg(RefDot(u, eye.x, eye.y, eye.z)),
                                  RefDot(f, eye.x, eye.y, eye.z), 0x10000};
    for (int i = 0; i < 16; ++i) {
        m[i] = expected[i];
    }
}

// ---------------------------------------------------------------------------------
// Inputs: the values where rounding and range limits bite, then random words of every
// magnitude.

const std::vector<int32_t>& Boundaries()
{
    // Several values sit on either side of a limit. 0xB504F3 squared is just below 2^47, so after
    // the 16-bit shift it still fits a positive word; 0xB50500 squared is above it and does not.
    static const std::vector<int32_t> values = {
        0,           1,          -1,          2,          -2,          3,           0x7F,       0x80,
        0xFF,        0x100,      0x7FFF,      0x8000,     -0x8000,     0xFFFF,      0x10000,    -0x10000,
        0x10001,     -0x10001,   0x18000,     -0x18000,   0x20000,     0x50000,     0xB504F3,   0xB50500,
        0xB50600,    0x1000000,  0x3FFFFFFF,  0x40000000, -0x40000000, 0x7FFEFFFF,  0x7FFF0000, INT32_MAX,
        INT32_MAX - 1, INT32_MIN, INT32_MIN + 1, -0x7FFF0000,
    };
    return values;
}

// Draws test words from a generator with a fixed seed, so a failing sample comes back on each run.
class Inputs {
public:
    explicit Inputs(uint32_t seed) : generator(seed) {}
    // A random word whose magnitude is spread over all bit lengths.
    int32_t Next()
    {
        uint32_t word = generator();
        int bits = static_cast<int>(generator() % 33);
        // Shifting a 32-bit one by 32 is undefined, so the full word is a case of its own. With
        // bits 0 the mask is 0 and so is the word; with bits 8 the word lies in 0 to 255.
        uint32_t masked = bits == 32 ? word : (word & ((1u << bits) - 1u));
        if (generator() & 1u) {
            // Negating as unsigned is defined for every word, 0x80000000 included.
            masked = 0u - masked;
        }
        return static_cast<int32_t>(masked);
    }
    int32_t Pick()
    {
        // About one word in eight comes from the boundary list, so that limits also meet random
        // operands.
        if (generator() % 8 == 0) {
            const auto& b = Boundaries();
            return b[generator() % b.size()];
        }
        return Next();
    }
    // A braced list is evaluated left to right, which keeps the x, y, z draws in a fixed order on
    // any compiler.
    Vector3 PickVector() { return {Pick(), Pick(), Pick()}; }

private:
    std::mt19937 generator;
};

constexpr int kSweep = 200000;

// ---------------------------------------------------------------------------------

struct BinaryCase {
    Fixed a, b, expected;
};

// The product is floored, not truncated: -3 * 0x5555 is -65535, which lies between -1 and 0 after
// the shift and gives -1.
TEST(FixedArithmetic, MulRoundsTowardMinusInfinity)
{
    const BinaryCase cases[] = {
        {-1, 0x8000, -1},                 // -1 raw times 0.5 stays -1 raw
        {1, 0x8000, 0},
        {-0x10000, 0x8000, -0x8000},
        {0x30000, 0x20000, 0x60000},
        {-0x30000, 0x20000, -0x60000},
        {0x18000, 0x18000, 0x24000},      // 1.5 * 1.5 = 2.25
        {-3, 0x5555, -1},
        {INT32_MIN, INT32_MIN, 0},        // 2^46: only the low word is kept
        {INT32_MAX, 0x10000, INT32_MAX},
        {INT32_MIN, -0x10000, INT32_MIN}, // 2^31 wraps to INT32_MIN
        {0x7FFF0000, 0x20000, -0x20000},  // 65534.0 wraps
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
    }
}

// Unlike multiplication, division drops the fraction toward zero, so -1 raw / 2.0 is 0. INT32_MAX
// / 1 raw is 2^47 - 2^16, whose low word 0xFFFF0000 reads as -0x10000.
TEST(FixedArithmetic, DivTruncatesTowardZero)
{
    const BinaryCase cases[] = {
        {-1, 0x20000, 0},                        // -1 raw / 2.0
        {-0x30000, 0x20000, static_cast<Fixed>(0xFFFE8000u)},  // -3.0 / 2.0 = -1.5
        {0x30000, 0x20000, 0x18000},
        {0x10000, 0x30000, 0x5555},
        {-0x10000, 0x30000, -0x5555},
        {0x10000, -0x30000, -0x5555},
        {1, 0x10001, 0},
        {INT32_MIN, -0x10000, INT32_MIN},        // 2^31 wraps
        {0x10000, 1, 0},                         // 2^32 keeps its low word
        {INT32_MAX, 1, -0x10000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

// The result is the integer root of the raw value, rounded to nearest, times 256. For 0x8000 the
// root of 32768 is 181.02, so 181 = 0xB5 gives 0xB500; for 3 the root 1.73 rounds to 2 and gives
// 0x200. Negative input gives 0.
TEST(FixedArithmetic, SquareRootTable)
{
    const std::pair<Fixed, Fixed> cases[] = {
        {0, 0},
        {1, 0x100},
        {2, 0x100},
        {3, 0x200},
        {0x10000, 0x10000},
        {0x20000, 0x16A00},
        {0x40000, 0x20000},
        {0x8000, 0xB500},
        {0x3FFFFFFF, 0x800000},
        {0x40000000, 0x800000},
        {0x7FFFFFFF, 0xB50500},
        {-1, 0},
        {-0x10000, 0},
        {INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xxgluSqrtFx(c.first), c.second) << std::hex << c.first;
    }
}

TEST(FixedArithmetic, SquareRootRoundsAtTheMidpoints)
{
    // Between n^2 + n (rounds down) and n^2 + n + 1 (rounds up).
    for (int64_t n : {1LL, 2LL, 255LL, 4096LL, 46339LL}) {
        // The midpoint (n + 1/2)^2 is n^2 + n + 1/4, so no integer lands on it and there is no tie
        // to settle.
        EXPECT_EQ(xxgluSqrtFx(static_cast<Fixed>(n * n + n)), n << 8) << n;
        EXPECT_EQ(xxgluSqrtFx(static_cast<Fixed>(n * n + n + 1)), (n + 1) << 8) << n;
        EXPECT_EQ(xxgluSqrtFx(static_cast<Fixed>(n * n)), n << 8) << n;
    }
}

TEST(FixedArithmetic, VectorOperations)
{
    EXPECT_EQ(Vector3(0x30000, 0x40000, 0).LengthSquared(), 0x190000);
    // Each square is rounded by itself: three times (-1 raw)^2 = 0.
    EXPECT_EQ(Vector3(-1, -1, -1).LengthSquared(), 0);
    EXPECT_EQ(Vector3(0x100, 0x100, 0x100).LengthSquared(), 3);
    // The sum wraps in 32 bits: 3 * 128.0^2 = 49152.0.
    EXPECT_EQ(Vector3(0x800000, 0x800000, 0x800000).LengthSquared(), static_cast<Fixed>(0xC0000000u));

    // The same -1 raw halves to -1 by multiplication, which floors, but to 0 by division, which
    // truncates.
    EXPECT_EQ(Vector3(-1, 2, 0x10000) * 0x8000, Vector3(-1, 1, 0x8000));
    EXPECT_EQ(Vector3(-1, -0x30000, 0x30000) / 0x20000, Vector3(0, -0x18000, 0x18000));
    EXPECT_EQ(Vector3(1, 2, 3) - Vector3(4, 6, 8), Vector3(-3, -4, -5));
    EXPECT_EQ(-Vector3(INT32_MIN, 1, 0), Vector3(INT32_MIN, -1, 0));
    Vector3 sum(INT32_MAX, 1, 2);
    sum += Vector3(1, 1, 1);
    EXPECT_EQ(sum, Vector3(INT32_MIN, 2, 3));
    EXPECT_EQ(Vector3(), Vector3(0, 0, 0));
}

struct UnitCase {
    Vector3 in;
    Vector3 out;
    Fixed length;
};

// A zero length means the vector was copied unchanged. 200.0 squared is 40000.0, past the 32767 a
// Fixed can hold, so it turns negative and its root is 0. For 181.0 the inverse is 362 raw, and
// 362 * 181 = 65522 = 0xFFF2, a little short of one.
TEST(FixedArithmetic, UnitTable)
{
    FakePlatform platform;  // the copy goes through the platform's helpers
    const UnitCase cases[] = {
        {{0x30000, 0x40000, 0}, {0x9999, 0xCCCC, 0}, 0x50000},
        {{-0x30000, 0, -0x40000}, {-0x9999, 0, -0xCCCC}, 0x50000},
        {{0x10000, 0, 0}, {0x10000, 0, 0}, 0x10000},
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{1, 0, 0}, {1, 0, 0}, 0},                     // too short for a square root
        {{0xC8 << 16, 0, 0}, {0xC8 << 16, 0, 0}, 0},   // 200.0: squared length out of range
        {{0xB5 << 16, 0, 0}, {0xFFF2, 0, 0}, 0xB50000},  // 181.0 still fits; inv = 362 raw
        {{0x400000, 0x400000, 0x400000}, {0x93C0, 0x93C0, 0x93C0}, 0x6EDA00},  // sqrt(3) * 64 rounds up
        {{-0x10000, 0, 0}, {-0x10000, 0, 0}, 0x10000},
        {{-1, -1, -1}, {-1, -1, -1}, 0},
    };
    for (const auto& c : cases) {
        // Junk in the output shows that the zero-length cases still write it.
        Vector3 out(0x1234, 0x5678, 0x9ABC);
        EXPECT_EQ(xxgluUnitFx(&c.in, &out), c.length) << c.in.x;
        EXPECT_EQ(out, c.out) << c.in.x;
    }
}

// Input and output may be the same vector, so the components must not be overwritten before they
// have been used.
TEST(FixedArithmetic, UnitInPlace)
{
    FakePlatform platform;
    Vector3 v(0x30000, 0x40000, 0);
    EXPECT_EQ(xxgluUnitFx(&v, &v), 0x50000);
    EXPECT_EQ(v, Vector3(0x9999, 0xCCCC, 0));
}

TEST(FixedArithmetic, CrossProduct)
{
    const Vector3 x(0x10000, 0, 0), y(0, 0x10000, 0), z(0, 0, 0x10000);
    Vector3 out;
    xxgluCrossFx(&out, &x, &y);
    EXPECT_EQ(out, z);
    xxgluCrossFx(&out, &y, &x);
    EXPECT_EQ(out, -z);
    xxgluCrossFx(&out, &y, &z);
    EXPECT_EQ(out, x);
    // One rounding per component: 0.5 * 0.5 - 0 is 0.25, and -1 raw * 1 raw floors to -1.
    const Vector3 a(0, 0x8000, -1), b(0, 1, 0x8000);
    // The x component is 0x40000000 + 1 before the shift and floors to 0x4000. Rounding the two
    // products separately would give 0x4000 - (-1) = 0x4001.
    xxgluCrossFx(&out, &a, &b);
    EXPECT_EQ(out, Vector3(0x4000, 0, 0));
    const Vector3 c(0, 1, 0), d(0, 0, -1);
    xxgluCrossFx(&out, &c, &d);
    EXPECT_EQ(out, Vector3(-1, 0, 0));
}

// The eye is at z = 5.0, looking at the origin. The inverse length 0x3333 makes f.z = -0xFFFF; the
// cross with up keeps 0xFFFF for s.x, and s cross f gives 0xFFFF^2 >> 16 = 0xFFFE for u.y. Both
// roots round to 1.0, so the loss stays in the matrix. Element 14 is f.z times 5.0, or -0x4FFFB.
TEST(FixedArithmetic, LookAtExample)
{
    Fixed m[16];
    xxgluLookAtMatrixFx(m, 0, 0, 0x50000, 0, 0, 0, 0, 0x10000, 0);
    const Fixed expected[16] = {0xFFFF, 0, 0, 0, 0, 0xFFFE, 0, 0, 0, 0, 0xFFFF, 0, 0, 0,
                                static_cast<Fixed>(0xFFFB0005u), 0x10000};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << "m[" << i << "]";
    }
}

TEST(FixedArithmetic, LookAtDegenerateCases)
{
    Fixed m[16];
    for (Fixed& value : m) {
        // A pattern in every element reveals any that the function fails to write.
        value = 0x7777;
    }
    // Eye at the centre: all zero but the corner.
    xxgluLookAtMatrixFx(m, 0x10000, 0x20000, 0x30000, 0x10000, 0x20000, 0x30000, 0, 0x10000, 0);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(m[i], 0) << i;
    }
    EXPECT_EQ(m[15], 0x10000);

    // Up along the viewing direction: rows 0 and 1 stay zero.
    xxgluLookAtMatrixFx(m, 0, 0x50000, 0, 0, 0, 0, 0, 0x10000, 0);
    const Fixed expected[16] = {0, 0, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, static_cast<Fixed>(0xFFFB0005u),
                                0x10000};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << "m[" << i << "]";
    }
}

// ---------------------------------------------------------------------------------
// Sweeps against the reference. UBSan and ASan builds run these too: every input is
// fair, none may overflow a signed type.

TEST(FixedArithmeticSweep, MulAndDivMatchTheReference)
{
    Inputs inputs(1);
    for (int32_t a : Boundaries()) {
        for (int32_t b : Boundaries()) {
            ASSERT_EQ(FixedMul(a, b), RefMul(a, b)) << a << " * " << b;
            // RefDiv would divide by zero here, so zero divisors are left out.
            if (b != 0) {
                ASSERT_EQ(FixedDiv(a, b), RefDiv(a, b)) << a << " / " << b;
            }
        }
    }
    for (int i = 0; i < kSweep; ++i) {
        int32_t a = inputs.Pick(), b = inputs.Pick();
        ASSERT_EQ(FixedMul(a, b), RefMul(a, b)) << a << " * " << b;
        if (b != 0) {
            ASSERT_EQ(FixedDiv(a, b), RefDiv(a, b)) << a << " / " << b;
        }
    }
}

TEST(FixedArithmeticSweep, SquareRootMatchesTheReference)
{
    for (int32_t x : Boundaries()) {
        ASSERT_EQ(xxgluSqrtFx(x), reference::Sqrt(x)) << x;
    }
    // Every value below 2^16, then a stride over the whole range, then random words.
    for (int32_t x = -4096; x < 0x10000; ++x) {
        ASSERT_EQ(xxgluSqrtFx(x), reference::Sqrt(x)) << x;
    }
    // The counter is 64 bits wide because the step past INT32_MAX would overflow a 32-bit one.
    for (int64_t x = INT32_MIN; x <= INT32_MAX; x += 65521) {
        ASSERT_EQ(xxgluSqrtFx(static_cast<int32_t>(x)), reference::Sqrt(static_cast<int32_t>(x))) << x;
    }
    Inputs inputs(2);
    for (int i = 0; i < kSweep; ++i) {
        int32_t x = inputs.Pick();
        ASSERT_EQ(xxgluSqrtFx(x), reference::Sqrt(x)) << x;
    }
    // Squares and their neighbours up to the top of the range.
    for (int64_t n = 0; n <= 46340; n += 7) {
        for (int64_t d = -1; d <= 1; ++d) {
            // These are the values around the point where rounding changes: for n = 7, 55 and 56
            // give 7 << 8 and 57 gives 8 << 8. The range check drops only -1, from n = 0.
            int64_t x = n * n + n + d;
            if (x >= 0 && x <= INT32_MAX) {
                ASSERT_EQ(xxgluSqrtFx(static_cast<int32_t>(x)), reference::Sqrt(static_cast<int32_t>(x))) << x;
            }
        }
    }
}

TEST(FixedArithmeticSweep, VectorOperationsMatchTheReference)
{
    FakePlatform platform;
    Inputs inputs(3);
    for (int i = 0; i < kSweep; ++i) {
        Vector3 a = inputs.PickVector(), b = inputs.PickVector();
        int32_t s = inputs.Pick();

        Vector3 cross, expectedCross = RefCross(a, b);
        xxgluCrossFx(&cross, &a, &b);
        ASSERT_EQ(cross, expectedCross);

        Vector3 unit, expectedUnit = a;
        Fixed expectedLength = RefNormalize(expectedUnit);
        ASSERT_EQ(xxgluUnitFx(&a, &unit), expectedLength);
        ASSERT_EQ(unit, expectedUnit);

        // Each square is floored before the sum. For (148, 148, 148) each gives 0, though the
        // exact sum, 65712, would give 1.
        Fixed squared = Low32(static_cast<Wide>(RefMul(a.x, a.x)) + RefMul(a.y, a.y) + RefMul(a.z, a.z));
        ASSERT_EQ(a.LengthSquared(), squared);
        ASSERT_EQ(a * s, Vector3(RefMul(a.x, s), RefMul(a.y, s), RefMul(a.z, s)));
        if (s != 0) {
            ASSERT_EQ(a / s, Vector3(RefDiv(a.x, s), RefDiv(a.y, s), RefDiv(a.z, s)));
        }
    }
}

TEST(FixedArithmeticSweep, LookAtMatchesTheReference)
{
    Inputs inputs(4);
    // The scaling choice has its own generator, so it takes nothing from the sequence of input
    // words.
    std::mt19937 pick(5);
    for (int i = 0; i < kSweep / 4; ++i) {
        Vector3 eye = inputs.PickVector(), centre = inputs.PickVector(), up = inputs.PickVector();
        if (pick() % 2 == 0) {
            // Scenes look at nearby points from nearby places: keep some within range.
            eye = Vector3(eye.x >> 8, eye.y >> 8, eye.z >> 8);
            centre = Vector3(centre.x >> 8, centre.y >> 8, centre.z >> 8);
        }
        Fixed m[16], expected[16];
        xxgluLookAtMatrixFx(m, eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
        RefLookAt(expected, eye, centre, up);
        for (int k = 0; k < 16; ++k) {
            ASSERT_EQ(m[k], expected[k]) << "m[" << k << "] at sample " << i;
        }
    }
}

}  // namespace
