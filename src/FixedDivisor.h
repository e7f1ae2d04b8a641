// One divisor for many FixedDiv quotients, worked out once so that each quotient takes
// two multiplications instead of a division: the rope divides every particle's force by
// the same mass, and a processor without a hardware divider spends a long library
// routine on every division. The multiplier is Granlund and Montgomery's for unsigned
// division by an invariant integer, exact for every 32-bit dividend.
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

#endif
