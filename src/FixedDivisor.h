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
        const uint32_t log2Ceiling = magnitude == 1 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(magnitude - 1));
        multiplier = MultiplierFor(magnitude, log2Ceiling);
        firstShift = log2Ceiling < 1 ? log2Ceiling : 1;
        secondShift = log2Ceiling > 0 ? log2Ceiling - 1 : 0;
        fast = true;
        if (log2Ceiling >= 9) {
            TakeWideMultiplier(log2Ceiling - 9);
        }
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
    //
    // A divisor above 256 also has a wide multiplier, C = ceil(2^(48+s) / m) for its
    // magnitude m and s = log2Ceiling - 9 (so 2^(8+s) < m), as its low and high words: a
    // dividend n up to wideLimit = floor(2^(32+s) / m) (some 2^23 to 2^24 whatever m is)
    // takes the quotient floor(n 2^16 / m) as floor(n C / 2^(32+s)), one long and one short
    // multiplication. Exact: with C = 2^(48+s) / m + e, 0 <= e < 1, and n 2^16 = q m + r,
    // n C / 2^(32+s) = q + r / m + n e / 2^(32+s), below q + (m - 1) / m + 1 / m. And
    // floor(n C / 2^32) fits 32 bits: n C / 2^32 <= 2^(48+2s) / m^2 + 2^s / m, below 2^32
    // because m > 2^(8+s).
    struct Fast {
        uint32_t magnitude = 0;
        uint32_t multiplier = 0;
        uint32_t shift = 0;
        uint32_t wideLow = 0;
        uint32_t wideHigh = 0;
        uint32_t wideShift = 0;
        uint32_t wideLimit = 0;  // 0: no wide multiplier (a zero dividend still takes it, exactly)

        uint32_t Quotient(uint32_t n) const
        {
            const uint32_t high = static_cast<uint32_t>((static_cast<uint64_t>(multiplier) * n) >> 32);
            return (high + ((n - high) >> 1)) >> shift;
        }

        // FixedDiv(a, divisor), bit for bit.
        Fixed Divide(Fixed a) const
        {
            const uint32_t dividend = Magnitude(a);
            uint32_t magnitudeOut;
            if (__builtin_expect(dividend <= wideLimit, 1)) {
                const uint32_t product = static_cast<uint32_t>((static_cast<uint64_t>(dividend) * wideLow) >> 32);
                magnitudeOut = (dividend * wideHigh + product) >> wideShift;
            } else {
                magnitudeOut = LongQuotient(dividend);
            }
            return static_cast<Fixed>(a < 0 ? 0u - magnitudeOut : magnitudeOut);
        }

        // floor(dividend 2^16 / m), its low word, for any dividend: a whole part and a
        // fraction, each one quotient. Out of line, so that its fields are loaded only here.
        __attribute__((noinline)) uint32_t LongQuotient(uint32_t dividend) const
        {
            const uint32_t whole = Quotient(dividend);
            const uint32_t rest = dividend - whole * magnitude;
            return (whole << 16) + Quotient(rest << 16);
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
        out.wideLow = wideLow;
        out.wideHigh = wideHigh;
        out.wideShift = wideShift;
        out.wideLimit = wideLimit;
        return true;
    }

    // floor(2^32 (2^log2Ceiling - magnitude) / magnitude) + 1, the multiplier, from 32-bit
    // words: a rope builds its mass's divisor at every step, and the 64-bit division was a
    // library routine of some 300 instructions on a processor without a divider. For any
    // magnitude from 1 to 2^16, 2^log2Ceiling its power of two at or above.
    static uint32_t MultiplierFor(uint32_t magnitude, uint32_t log2Ceiling);

private:
    // Quotient digits, high first, in base 2^16: digits[0..count) of rest 2^(16 count) /
    // magnitude for a rest below the magnitude (each digit below 2^16, and each step's
    // dividend, the remainder times 2^16, within 32 bits); returns the last remainder.
    // Each digit is the reciprocal's estimate, never above it, corrected up.
    static uint32_t LongDivide(uint32_t rest, uint32_t magnitude, uint32_t reciprocal, uint32_t* digits, int count);

    // Fast's wide multiplier for s = shift (its fields' comment says why it is exact), from
    // the multiplier's own quotients.
    void TakeWideMultiplier(uint32_t shift);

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
    uint32_t wideLow = 0;
    uint32_t wideHigh = 0;
    uint32_t wideShift = 0;
    uint32_t wideLimit = 0;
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

// Slots entries, splitting n's range [2^31, 2^32) evenly. Entry i: floor(2^63 / the top
// of its slot, 2^31 + (i + 1) 2^31 / Slots), its high 16 bits.
template <uint32_t Slots>
struct Seeds {
    uint16_t entries[Slots];
};

template <uint32_t Slots>
constexpr Seeds<Slots> MakeSeeds()
{
    Seeds<Slots> seeds{};
    for (uint32_t i = 0; i < Slots; ++i) {
        const uint64_t slotTop = (static_cast<uint64_t>(1) << 31) + (static_cast<uint64_t>(i + 1) << 31) / Slots;
        seeds.entries[i] = static_cast<uint16_t>(((static_cast<uint64_t>(1) << 63) / slotTop) >> 16);
    }
    return seeds;
}

// Internal to each unit that uses them: addressed from the code itself rather than
// through the global offset table. The fine table has four times as many slots, so one
// Newton step from it gives what two give from the other.
static constexpr Seeds<256> kSeeds = MakeSeeds<256>();
static constexpr Seeds<1024> kFineSeeds = MakeSeeds<1024>();

inline uint32_t NewtonStep(uint32_t normalised, uint32_t y)
{
    const uint64_t below = (static_cast<uint64_t>(1) << 63) - static_cast<uint64_t>(normalised) * y;
    return y + static_cast<uint32_t>((static_cast<uint64_t>(y) * static_cast<uint32_t>(below >> 32)) >> 31);
}

}  // namespace reciprocal_detail

// An estimate of floor(0xFFFFFFFF / divisor), never above it (the seed is below 2^63 / n
// and the step rounds down, as in ReciprocalWithoutDivision) and a unit or so below it at
// most: the seed is good to 2^-10, the step makes that about 2^-20. For a divisor from 1 up.
inline uint32_t ReciprocalEstimate(uint32_t divisor)
{
#if defined(__wasm__)
    // WebAssembly divides in one instruction, and the table's bytes would count against the
    // web page's first load: the exact quotient is an estimate as good as any.
    return 0xFFFFFFFFu / divisor;
#else
    const uint32_t shift = static_cast<uint32_t>(__builtin_clz(divisor));
    const uint32_t normalised = divisor << shift;
    uint32_t y = static_cast<uint32_t>(reciprocal_detail::kFineSeeds.entries[(normalised >> 21) & 0x3FFu]) << 16;
    y = reciprocal_detail::NewtonStep(normalised, y);
    return y >> (31 - shift);
#endif
}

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

inline uint32_t FixedDivisor::LongDivide(uint32_t rest, uint32_t magnitude, uint32_t reciprocal, uint32_t* digits,
                                         int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t dividend = rest << 16;
        uint32_t quotient = static_cast<uint32_t>((static_cast<uint64_t>(dividend) * reciprocal) >> 32);
        rest = dividend - quotient * magnitude;
        while (rest >= magnitude) {
            rest -= magnitude;
            ++quotient;
        }
        digits[i] = quotient;
    }
    return rest;
}

// above = 2^log2Ceiling - magnitude is below the magnitude, and above 2^32 / magnitude
// has two digits in base 2^16.
inline uint32_t FixedDivisor::MultiplierFor(uint32_t magnitude, uint32_t log2Ceiling)
{
    const uint32_t above = (1u << log2Ceiling) - magnitude;
    if (above == 0) {
        return 1;
    }
    uint32_t digits[2];
    LongDivide(above, magnitude, ReciprocalWithoutDivision(magnitude), digits, 2);
    return (digits[0] << 16) + digits[1] + 1;
}

// 2^(48+s) / m is 2^s (below m) times 2^48: three digits in base 2^16, each the exact
// Quotient of its 32-bit dividend (the remainder, below m, times 2^16), then up by one
// unless the division came out even.
inline void FixedDivisor::TakeWideMultiplier(uint32_t shift)
{
    uint32_t digits[3];
    uint32_t rest = 1u << shift;
    for (uint32_t& digit : digits) {
        const uint32_t dividend = rest << 16;
        digit = Quotient(dividend);
        rest = dividend - digit * magnitude;
    }
    const uint64_t wide = (static_cast<uint64_t>(digits[0]) << 32) + (digits[1] << 16) + digits[2] + (rest != 0 ? 1 : 0);
    wideLow = static_cast<uint32_t>(wide);
    wideHigh = static_cast<uint32_t>(wide >> 32);
    wideShift = shift;
    wideLimit = (digits[0] << 16) + digits[1];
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
        : RootLengthDivisor(length_, static_cast<uint32_t>(length_) >> 8, length_ > 0 && (length_ & 0xFF) == 0)
    {
    }

    // For the length root << 8 of a root from 1 to 2^23 - 1, as the square root gives it
    // before its shift: nothing to test.
    static RootLengthDivisor OfRoot(uint32_t root) { return RootLengthDivisor(static_cast<Fixed>(root << 8), root, true); }

    // FixedDiv(a, length), bit for bit. The length must not be zero.
    Fixed Divide(Fixed a) const
    {
        if (__builtin_expect(!fast || !InReach(a), 0)) {
            return FixedDivOutOfLine(a, length);
        }
        return DivideInReach(a);
    }

    Vector3 Divide(const Vector3& v) const { return {Divide(v.x), Divide(v.y), Divide(v.z)}; }

private:
    // Any reciprocal up to 2^32 / root keeps each quotient's estimate at most the quotient,
    // and the correction below makes up the rest: the estimate's own correction would only
    // move work from there to here.
    RootLengthDivisor(Fixed length_, uint32_t root_, bool fast_) : length(length_), root(root_), fast(fast_)
    {
        if (fast) {
            reciprocal = ReciprocalEstimate(root);
        }
    }

    // a + 2^23, below 2^24 exactly when -2^23 <= a < 2^23: a * 256 then fits 32 bits.
    static uint32_t Offset(Fixed a) { return static_cast<uint32_t>(a) + 0x800000u; }
    static bool InReach(Fixed a) { return Offset(a) < 0x1000000u; }

    // For a fast divisor and a in reach.
    Fixed DivideInReach(Fixed a) const
    {
        const uint32_t dividend = Magnitude(a) << 8;
        // reciprocal <= 2^32 / root, so the estimate is at most the quotient, and a few
        // below it at most (the dividend is below 2^32).
        uint32_t quotient = static_cast<uint32_t>((static_cast<uint64_t>(dividend) * reciprocal) >> 32);
        uint32_t rest = dividend - quotient * root;
        while (rest >= root) {
            rest -= root;
            ++quotient;
        }
        return static_cast<Fixed>(a < 0 ? 0u - quotient : quotient);
    }

    Fixed length;
    uint32_t root;
    uint32_t reciprocal = 0;
    bool fast;
};

#endif
