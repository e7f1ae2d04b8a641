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

// Dividend widened and scaled by 65536, divided with truncation toward zero. b != 0.
constexpr Fixed FixedDiv(Fixed a, Fixed b) { return LowWord(static_cast<int64_t>(a) * 65536 / b); }

#endif
