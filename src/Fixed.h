// 16.16 fixed-point numbers. Sums, differences and negations wrap like 32-bit integers;
// they go through unsigned arithmetic so that the wrap is defined behaviour.
#ifndef DEMO3D_FIXED_H
#define DEMO3D_FIXED_H

#include <cstdint>

using Fixed = int32_t;

constexpr Fixed kFixedOne = 0x10000;

constexpr Fixed FixedFromInt(int32_t whole) { return static_cast<Fixed>(static_cast<uint32_t>(whole) << 16); }

constexpr Fixed WrapAdd(Fixed a, Fixed b) { return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
constexpr Fixed WrapSub(Fixed a, Fixed b) { return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
constexpr Fixed WrapNeg(Fixed a) { return static_cast<Fixed>(0u - static_cast<uint32_t>(a)); }

// Low 32 bits of a 64-bit intermediate, as a Fixed.
constexpr Fixed LowWord(int64_t value) { return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Exact product shifted right arithmetically by 16: rounds toward minus infinity.
constexpr Fixed FixedMul(Fixed a, Fixed b) { return LowWord((static_cast<int64_t>(a) * b) >> 16); }

// |a| as an unsigned word, exact for the most negative value too.
constexpr uint32_t Magnitude(Fixed a) { return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a); }

// The same quotient as FixedDiv from 32-bit divisions only: the whole part of |a| / |b|,
// then sixteen fraction bits from the remainder. A 32-bit processor without a 64-bit
// divide spends several times as long in the general 64-bit division routine. b != 0.
constexpr Fixed FixedDivNarrow(Fixed a, Fixed b)
{
    const uint32_t dividend = Magnitude(a);
    const uint32_t divisor = Magnitude(b);
    const uint32_t whole = dividend / divisor;
    uint32_t rest = dividend - whole * divisor;
    uint32_t fraction = 0;
    if (rest <= 0xFFFFu) {
        fraction = (rest << 16) / divisor;
    } else {
        // rest < divisor <= 2^31, so the doubled remainder stays within 32 bits.
        for (int bit = 0; bit < 16; ++bit) {
            rest <<= 1;
            fraction <<= 1;
            if (rest >= divisor) {
                rest -= divisor;
                fraction |= 1u;
            }
        }
    }
    // The whole part's high bits fall off here, as the low word of the wide quotient.
    const uint32_t magnitude = (whole << 16) + fraction;
    return static_cast<Fixed>((a < 0) != (b < 0) ? 0u - magnitude : magnitude);
}

// A 64-bit target divides 64-bit words in one instruction, faster than the narrow forms
// here; a 32-bit one calls a library routine several times as long as a 32-bit division.
#if defined(__LP64__)
constexpr bool kWideDivisionIsNative = true;
#else
constexpr bool kWideDivisionIsNative = false;
#endif

// Dividend widened and scaled by 65536, divided with truncation toward zero. b != 0.
constexpr Fixed FixedDiv(Fixed a, Fixed b)
{
    if constexpr (kWideDivisionIsNative) {
        return LowWord(static_cast<int64_t>(a) * 65536 / b);
    } else {
        return FixedDivNarrow(a, b);
    }
}

#endif
