// Plain 64-bit reference arithmetic for the raw-unit tests, written from the rules of
// 16.16 fixed point rather than from the module's code: wrapping sums, products floored
// over 65536, quotients truncated toward zero, the square root rounded to nearest with
// 8 fractional bits.
#ifndef DEMO3D_TESTS_REFERENCE_ARITHMETIC_H
#define DEMO3D_TESTS_REFERENCE_ARITHMETIC_H

#include <cmath>
#include <cstdint>

namespace reference {

inline int32_t Low(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
inline int32_t Add(int32_t a, int32_t b) { return Low(static_cast<int64_t>(a) + b); }
inline int32_t Sub(int32_t a, int32_t b) { return Low(static_cast<int64_t>(a) - b); }
inline int32_t Neg(int32_t a) { return Low(-static_cast<int64_t>(a)); }
// Floor of the exact product over 65536, written as a division.
inline int32_t Mul(int32_t a, int32_t b)
{
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / 65536;
    if (p % 65536 != 0 && p < 0) {
        --q;
    }
    return Low(q);
}
inline int32_t Div(int32_t a, int32_t b) { return Low(static_cast<int64_t>(a) * 65536 / b); }
// Integer square root rounded to nearest, with 8 fractional bits.
inline int32_t Sqrt(int32_t x)
{
    if (x <= 0) {
        return 0;
    }
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(x)));
    while (r * r > x) {
        --r;
    }
    while ((r + 1) * (r + 1) <= x) {
        ++r;
    }
    if (x - r * r > r) {
        ++r;
    }
    return Low(r * 256);
}

}  // namespace reference

#endif
