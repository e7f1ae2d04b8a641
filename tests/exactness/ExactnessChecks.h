// Comparisons of the module's spring arithmetic with the frozen unchanged code, shared by
// the long by-hand run (spring_exactness) and the suite's quick representative checks.
// Each returns how many results it compared and describes the first that differed.
#ifndef DEMO3D_TESTS_EXACTNESS_CHECKS_H
#define DEMO3D_TESTS_EXACTNESS_CHECKS_H

#include <cstdint>
#include <string>

namespace exactness {

struct Outcome {
    uint64_t compared = 0;
    uint64_t differing = 0;
    std::string firstDifference;

    void Add(const Outcome& other);
};

// xxgluSqrtFx against the unchanged root for every raw value from first to last
// (inclusive, as 32-bit words, so 0 to 0xFFFFFFFF is the whole domain).
Outcome CompareSquareRoots(uint32_t first, uint32_t last);

// count random dividend and divisor pairs, their magnitudes spread over every bit length:
// FixedDiv, FixedDivNarrow, FixedDivisor (and its Fast form) and (for the divisor's magnitude with its low 8
// bits cleared, a length as the square root makes it) RootLengthDivisor against the
// unchanged 64-bit division.
Outcome CompareDivisionPairs(uint32_t seed, uint64_t count);

// ReciprocalWithoutDivision(d) against the library's 0xFFFFFFFF / d for every d from
// first to last (0 is skipped: no reciprocal).
Outcome CompareReciprocals(uint32_t first, uint32_t last);

// ReciprocalEstimate(d) against q = 0xFFFFFFFF / d for every d from first to last (0 is
// skipped): never above q (what the root length's quotients rely on), and at most
// q / 2^19 + 1 below it (what keeps their correction short).
Outcome CompareReciprocalEstimates(uint32_t first, uint32_t last);

// FixedDivisor::MultiplierFor against the 64-bit division it replaces, for every magnitude
// the divisor takes a multiplier for (1 to 2^16): so every divisor's quotients are as before.
Outcome CompareDivisorMultipliers();

// FixedDivisor::Fast for every divisor from 2 to 2^16 against the unchanged division, for
// the dividends within reach of the edge of its wide multiplier's range (wideLimit), both
// signs, and 0: where that multiplier's exactness is tightest.
Outcome CompareFastAroundItsLimits(uint32_t reach);

// FixedDivisor(divisor), and its Fast form where it takes one, against the unchanged
// division for every dividend from first to last (as 32-bit words).
Outcome CompareDivisorOverDividends(int32_t divisor, uint32_t first, uint32_t last);

// The scene's three ropes, each stepped `steps` times with steering now and then, every
// particle and the anchor compared after every step.
Outcome CompareSceneRopes(int64_t steps);

// ropes random ropes (any count, mass, stiffness, gravity, floor; particles of other
// masses; positions and velocities disturbed now and then), each stepped `steps` times
// and compared after every step.
Outcome CompareRandomRopes(uint32_t seed, int ropes, int steps);

}  // namespace exactness

#endif
