// The square root behind xxgluSqrtFx, inline so that the rope's force loop takes it
// without a call (whose clobbered registers cost the loop more than the call itself).
#ifndef DEMO3D_FIXED_SQUARE_ROOT_H
#define DEMO3D_FIXED_SQUARE_ROOT_H

#include <cstdint>

#include "Fixed.h"

namespace square_root_detail {

// Square root from multiplications: x is shifted up by an even amount into [2^30, 2^32);
// a table gives an estimate of 1 / sqrt from its top 8 bits (to about 2^-9); one Newton
// step, y' = y (3 - x y^2) / 2, makes it good to about 2^-17; x y is then the root within
// a unit or two, which the exact comparisons of squares below settle. Some 35 instructions
// on ARM where the sixteen digit-by-digit steps took 5 each.
struct InverseRootSeeds {
    uint16_t entries[192];
};

// Entry i - 64: 2^15 / sqrt of the middle of x's slot, (i + 1/2) / 256, rounded; the
// largest, 65280, still fits.
constexpr uint32_t SquareRootOfWide(uint64_t n)
{
    uint64_t root = 0;
    for (uint64_t bit = static_cast<uint64_t>(1) << 62; bit != 0; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return static_cast<uint32_t>(root);
}

constexpr InverseRootSeeds MakeInverseRootSeeds()
{
    InverseRootSeeds seeds{};
    for (uint32_t i = 64; i < 256; ++i) {
        // 2^15 / sqrt((2i + 1) / 512) = 2^15 sqrt(512 / (2i + 1)) = sqrt(2^39 / (2i + 1)).
        const uint64_t scaled = (static_cast<uint64_t>(1) << 41) / (2 * i + 1);  // 4 * 2^39 / (2i + 1)
        seeds.entries[i - 64] = static_cast<uint16_t>((SquareRootOfWide(scaled) + 1) / 2);
    }
    return seeds;
}

// Internal to each unit that uses it: addressed from the code itself rather than
// through the global offset table.
static constexpr InverseRootSeeds kInverseRootSeeds = MakeInverseRootSeeds();

}  // namespace square_root_detail

// Integer square root of the raw value, rounded to nearest (at most 46341); 0 for
// negatives.
__attribute__((always_inline)) inline uint32_t RoundedRoot(Fixed x)
{
    if (x <= 0) {
        return 0;
    }
    const uint32_t value = static_cast<uint32_t>(x);
    const uint32_t shift = static_cast<uint32_t>(__builtin_clz(value)) & ~1u;
    const uint32_t normalised = value << shift;  // in [2^30, 2^32)
    const uint32_t seed = square_root_detail::kInverseRootSeeds.entries[(normalised >> 24) - 64];  // 2^15 / sqrt(normalised / 2^32)
    const uint32_t seedSquared = seed * seed;  // below 2^32: the seed is below 2^16
    const uint32_t product = static_cast<uint32_t>((static_cast<uint64_t>(normalised) * seedSquared) >> 32);  // ~2^30
    const uint32_t factor = 0xC0000000u - product;  // (3 - x y^2) 2^30
    const uint32_t inverse = static_cast<uint32_t>((static_cast<uint64_t>(seed) * factor) >> 16);  // 2^30 / sqrt
    const uint32_t estimate = static_cast<uint32_t>((static_cast<uint64_t>(normalised) * inverse) >> 32);  // sqrt 2^14
    uint32_t root = estimate >> (14 + shift / 2);
    // x is below 2^31, so its root is at most 46340 and the estimate a unit or two more at
    // most: every square here fits 32 bits.
    while (root * root > value) {
        --root;
    }
    // rest = x - root^2 is kept as root goes up: (root + 1)^2 <= x exactly when rest
    // exceeds 2 root.
    uint32_t rest = value - root * root;
    while (rest > 2 * root) {
        rest -= 2 * root + 1;
        ++root;
    }
    // Rounded to nearest: up when x - root^2 exceeds root. Added as a number, not taken as
    // a branch: it goes either way about as often, and a mispredicted branch on x86-64 cost
    // more than the rest of the root.
    root += static_cast<uint32_t>(rest > root);
    return root;
}

// The same shifted left by 8: xxgluSqrtFx.
__attribute__((always_inline)) inline Fixed RoundedSquareRoot(Fixed x) { return static_cast<Fixed>(RoundedRoot(x) << 8); }

#endif
