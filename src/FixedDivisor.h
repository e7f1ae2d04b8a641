// Divisors for many FixedDiv quotients, worked out once so that each quotient takes
// multiplications instead of a division: a processor without a hardware divider spends a
// library routine on every division, and the rope divides every particle's force by the
// same mass and every spring's vector three times by its length.

// FixedDivisor's multiplier is Granlund and Montgomery's for unsigned division by an
// invariant integer, exact for every 32-bit dividend.
#ifndef DEMO3D_FIXED_DIVISOR_H
#define DEMO3D_FIXED_DIVISOR_H

#include <cstdint>

#include "Fixed.h"
#include "Vector3.h"

class FixedDivisor {
public:
    explicit FixedDivisor(Fixed divisor_) : divisor(divisor_), magnitude(Magnitude(divisor_))
    {
        // The fraction step needs a remainder below 2^16; a larger (or zero) divisor
        // takes FixedDiv itself.
        if (magnitude == 0 || magnitude > 0x10000u) {
            return;
        }
        uint32_t log2Ceiling = 0;
        while ((1u << log2Ceiling) < magnitude) {
            ++log2Ceiling;
        }
        const uint64_t above = (static_cast<uint64_t>(1) << log2Ceiling) - magnitude;
        multiplier = static_cast<uint32_t>((above << 32) / magnitude + 1);
        firstShift = log2Ceiling < 1 ? log2Ceiling : 1;
        secondShift = log2Ceiling > 0 ? log2Ceiling - 1 : 0;
        fast = true;
    }

    Fixed Value() const { return divisor; }

    // FixedDiv(a, divisor), bit for bit. The divisor must not be zero.
    Fixed Divide(Fixed a) const
    {
        if (!fast) {
            return FixedDiv(a, divisor);
        }
        const uint32_t dividend = Magnitude(a);
        const uint32_t whole = Quotient(dividend);
        const uint32_t rest = dividend - whole * magnitude;
        const uint32_t magnitudeOut = (whole << 16) + Quotient(rest << 16);
        return static_cast<Fixed>((a < 0) != (divisor < 0) ? 0u - magnitudeOut : magnitudeOut);
    }

    Vector3 Divide(const Vector3& v) const { return {Divide(v.x), Divide(v.y), Divide(v.z)}; }

    // The fast path's fields alone, as plain values a loop can keep in registers: for a
    // positive divisor above 1, where the first shift is always 1.
    struct Fast {
        uint32_t magnitude = 0;
        uint32_t multiplier = 0;
        uint32_t shift = 0;

        uint32_t Quotient(uint32_t n) const
        {
            const uint32_t high = static_cast<uint32_t>((static_cast<uint64_t>(multiplier) * n) >> 32);
            return (high + ((n - high) >> 1)) >> shift;
        }

        // FixedDiv(a, divisor), bit for bit.
        Fixed Divide(Fixed a) const
        {
            const uint32_t dividend = Magnitude(a);
            const uint32_t whole = Quotient(dividend);
            const uint32_t rest = dividend - whole * magnitude;
            const uint32_t magnitudeOut = (whole << 16) + Quotient(rest << 16);
            return static_cast<Fixed>(a < 0 ? 0u - magnitudeOut : magnitudeOut);
        }
    };

    // False, leaving out alone, unless the divisor is one that Fast handles.
    bool TakeFast(Fast& out) const
    {
        if (!fast || divisor < 2 || firstShift != 1) {
            return false;
        }
        out.magnitude = magnitude;
        out.multiplier = multiplier;
        out.shift = secondShift;
        return true;
    }

private:
    // floor(n / magnitude) for any 32-bit n.
    uint32_t Quotient(uint32_t n) const
    {
        const uint32_t high = static_cast<uint32_t>((static_cast<uint64_t>(multiplier) * n) >> 32);
        return (high + ((n - high) >> firstShift)) >> secondShift;
    }

    Fixed divisor;
    uint32_t magnitude;
    uint32_t multiplier = 0;
    uint32_t firstShift = 0;
    uint32_t secondShift = 0;
    bool fast = false;
};

// floor(0xFFFFFFFF / divisor) for any divisor from 1 up, from multiplications alone: on a
// processor without a divider the library's 32-bit division costs some 80 instructions,
// this about 25. The divisor is shifted up to its top bit (n = divisor << shift, in
// [2^31, 2^32)); a table seeds y, an estimate of 2^63 / n, from n's next 8 bits; two
// Newton steps, y' = y + y (2^63 - n y) / 2^63, make it good to a few units; the quotient
// y >> (31 - shift) is then within a few of the exact one and corrected up to it. The
// seed is below 2^63 / n and every step rounds down, so y never passes 2^63 / n and the
// estimate never passes the quotient.
namespace reciprocal_detail {

struct Seeds {
    uint16_t entries[256];
};

// Entry i: floor(2^63 / the top of its slot of n, 2^31 + (i + 1) 2^23), its high 16 bits.
constexpr Seeds MakeSeeds()
{
    Seeds seeds{};
    for (uint32_t i = 0; i < 256; ++i) {
        const uint64_t slotTop = (static_cast<uint64_t>(1) << 31) + (static_cast<uint64_t>(i + 1) << 23);
        seeds.entries[i] = static_cast<uint16_t>(((static_cast<uint64_t>(1) << 63) / slotTop) >> 16);
    }
    return seeds;
}

inline constexpr Seeds kSeeds = MakeSeeds();

inline uint32_t NewtonStep(uint32_t normalised, uint32_t y)
{
    const uint64_t below = (static_cast<uint64_t>(1) << 63) - static_cast<uint64_t>(normalised) * y;
    return y + static_cast<uint32_t>((static_cast<uint64_t>(y) * static_cast<uint32_t>(below >> 32)) >> 31);
}

}  // namespace reciprocal_detail

inline uint32_t ReciprocalWithoutDivision(uint32_t divisor)
{
    const uint32_t shift = static_cast<uint32_t>(__builtin_clz(divisor));
    const uint32_t normalised = divisor << shift;
    uint32_t y = static_cast<uint32_t>(reciprocal_detail::kSeeds.entries[(normalised >> 23) & 0xFFu]) << 16;
    y = reciprocal_detail::NewtonStep(normalised, y);
    y = reciprocal_detail::NewtonStep(normalised, y);
    uint32_t quotient = y >> (31 - shift);
    uint32_t rest = 0xFFFFFFFFu - quotient * divisor;
    while (rest >= divisor) {
        rest -= divisor;
        ++quotient;
    }
    return quotient;
}

// FixedDiv kept out of line for the divisors' rare slow paths, so that their loops do not
// crowd the registers of the loops that use the fast ones.
__attribute__((noinline, cold)) inline Fixed FixedDivOutOfLine(Fixed a, Fixed b) { return FixedDiv(a, b); }

// FixedDiv(a, length) for the three components of a spring's direction, where length
// comes from xxgluSqrtFx: the root shifted left by 8, so a * 65536 / length is
// a * 256 / root, a 32-bit quotient while a * 256 fits in 32 bits. The root's reciprocal
// (without a division) gives each quotient's estimate (never above the exact one), which
// is corrected up to the exact truncated quotient.
class RootLengthDivisor {
public:
    explicit RootLengthDivisor(Fixed length_)
        : length(length_), root(static_cast<uint32_t>(length_) >> 8), fast(length_ > 0 && (length_ & 0xFF) == 0)
    {
        if (fast) {
            reciprocal = ReciprocalWithoutDivision(root);
        }
    }

    // FixedDiv(a, length), bit for bit. The length must not be zero.
    Fixed Divide(Fixed a) const
    {
        if (__builtin_expect(!fast || a < -0x800000 || a >= 0x800000, 0)) {
            return FixedDivOutOfLine(a, length);
        }
        const uint32_t dividend = Magnitude(a) << 8;
        // reciprocal <= 2^32 / root, so the estimate is at most the quotient, and at most
        // two below it (the dividend is below 2^32).
        uint32_t quotient = static_cast<uint32_t>((static_cast<uint64_t>(dividend) * reciprocal) >> 32);
        uint32_t rest = dividend - quotient * root;
        while (rest >= root) {
            rest -= root;
            ++quotient;
        }
        return static_cast<Fixed>(a < 0 ? 0u - quotient : quotient);
    }

    Vector3 Divide(const Vector3& v) const { return {Divide(v.x), Divide(v.y), Divide(v.z)}; }

private:
    Fixed length;
    uint32_t root;
    uint32_t reciprocal = 0;
    bool fast;
};

#endif
