// Quick representative runs of the exactness checks: the spring arithmetic's 32-bit
// division paths and the square root against the frozen unchanged code, on whichever
// target the suite is built for. spring_exactness runs the same checks over the whole
// domains and millions of rope steps, by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "ExactnessChecks.h"

namespace {

// One row of the table: a check to run and the name it gets in the test list. googletest accepts
// only letters, digits and underscores there, and the names must differ.
struct ExactnessCase {
    const char* name;
    std::function<exactness::Outcome()> run;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExactnessCase. Failures then show the name instead of the object's bytes.
void PrintTo(const ExactnessCase& c, std::ostream* os) { *os << c.name; }

const ExactnessCase kCases[] = {
    {"SquareRootOfSmallValues", [] { return exactness::CompareSquareRoots(0, 0xFFFFF); }},
    {"SquareRootOfTheLargestValues", [] { return exactness::CompareSquareRoots(0x7FF00000, 0x7FFFFFFF); }},
    {"SquareRootAroundEveryPowerOfFour",
     [] {
         // The root's table is indexed from x shifted up by an even amount: every shift.
         exactness::Outcome outcome;
         // Runs from 4 to 0x40000000 in steps of two bits. The next shift pushes the bit out and
         // leaves 0, which ends the loop.
         for (uint32_t power = 4; power != 0 && power <= 0x40000000u; power <<= 2) {
             // For powers below 3000 the unsigned subtraction wraps to a huge number, larger than
             // power, and the range starts at 0 instead. At 4096 it is 1096 to 7096.
             outcome.Add(exactness::CompareSquareRoots(power - 3000 > power ? 0 : power - 3000, power + 3000));
         }
         return outcome;
     }},
    {"SquareRootOfNegatives", [] { return exactness::CompareSquareRoots(0x80000000u, 0x8000FFFFu); }},
    {"ReciprocalOfEveryRopeRoot", [] { return exactness::CompareReciprocals(1, 0xB505); }},
    {"ReciprocalOfTheLargestDivisors", [] { return exactness::CompareReciprocals(0xFFFC0000u, 0xFFFFFFFFu); }},
    {"ReciprocalAroundEveryPowerOfTwo",
     [] {
         exactness::Outcome outcome;
         // The shift past 0x80000000 gives 0 and stops the loop.
         for (uint32_t power = 1; power != 0; power <<= 1) {
             // The lower end is held at 1 because zero has no reciprocal: 1024 gives 1 to 3024,
             // and 2048 gives 48 to 4048.
             outcome.Add(exactness::CompareReciprocals(power > 2000 ? power - 2000 : 1, power + 2000));
         }
         return outcome;
     }},
    {"ReciprocalEstimateOfEveryRopeRoot", [] { return exactness::CompareReciprocalEstimates(1, 0xB505); }},
    {"ReciprocalEstimateOfTheLargestDivisors",
     [] { return exactness::CompareReciprocalEstimates(0xFFFC0000u, 0xFFFFFFFFu); }},
    {"DivisorMultiplierOfEveryMagnitude", [] { return exactness::CompareDivisorMultipliers(); }},
    {"FastDivisorsAroundTheirWideLimits", [] { return exactness::CompareFastAroundItsLimits(8); }},
    {"RandomDivisionPairs", [] { return exactness::CompareDivisionPairs(15, 200000); }},
    {"SceneMassOverSmallDividends", [] { return exactness::CompareDivisorOverDividends(0xCCC, 0xFFF80000u, 0x7FFFF); }},
    {"SceneMassOverTheLargestDividends",
     [] { return exactness::CompareDivisorOverDividends(0xCCC, 0x7FFF0000, 0x8000FFFFu); }},
    {"NegativeDivisorAtTheFastLimit", [] { return exactness::CompareDivisorOverDividends(-0x10000, 0xFFFF0000u, 0xFFFF); }},
    {"DivisorJustAboveTheFastLimit", [] { return exactness::CompareDivisorOverDividends(0x10001, 0x7FFF0000, 0x8000FFFFu); }},
    {"SceneRopes", [] { return exactness::CompareSceneRopes(2000); }},
    {"RandomRopes", [] { return exactness::CompareRandomRopes(15, 40, 250); }},
};

class SpringExactnessTest : public ::testing::TestWithParam<ExactnessCase> {};

TEST_P(SpringExactnessTest, MatchesTheUnchangedArithmetic)
{
    const exactness::Outcome outcome = GetParam().run();
    // Without this a check over an empty range would pass with no differences.
    EXPECT_GT(outcome.compared, 0u);
    EXPECT_EQ(outcome.differing, 0u) << "first: " << outcome.firstDifference;
}

// The case's name becomes the test's suffix, so a single check can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Checks, SpringExactnessTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExactnessCase>& info) { return info.param.name; });

}  // namespace
