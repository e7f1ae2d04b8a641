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

// FixedDiv(a, length) for the three components of a spring's direction, where length
// comes from xxgluSqrtFx: the root shifted left by 8, so a * 65536 / length is
// a * 256 / root, a 32-bit quotient while a * 256 fits in 32 bits. One division gives the
// root's reciprocal; each quotient is estimated from it (never above the exact one) and
// corrected up to the exact truncated quotient.
class RootLengthDivisor {
public:
    explicit RootLengthDivisor(Fixed length_)
        : length(length_), root(static_cast<uint32_t>(length_) >> 8), fast(length_ > 0 && (length_ & 0xFF) == 0)
    {
        if (fast) {
            reciprocal = 0xFFFFFFFFu / root;
        }
    }

    // FixedDiv(a, length), bit for bit. The length must not be zero.
    Fixed Divide(Fixed a) const
    {
        if (!fast || a < -0x800000 || a >= 0x800000) {
            return FixedDiv(a, length);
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
