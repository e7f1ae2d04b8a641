/*
 * Feeds the same inputs to the module's fixed-point roots, divisions and rope steps and to plain
 * reference arithmetic, mostly that in namespace unchanged, and counts the results that are not
 * equal bit for bit. Each Compare function passes its verdicts to Record and hands back the
 * Outcome; only the reciprocal estimates are allowed a tolerance. The rope comparisons go through
 * RopePair, which gives both ropes the same settings and disturbances and steps them together.
 * Neither rope is reset to match the other after a difference, so one early mismatch can spread
 * into many later ones and the first description is the one to start from.
 */
#include "ExactnessChecks.h"

#include <random>
#include <sstream>
#include <vector>

#include "Fixed.h"
#include "FixedDivisor.h"
#include "FixedMath.h"
#include "SpringSystem.h"
#include "UnchangedSpringArithmetic.h"

namespace exactness {

void Outcome::Add(const Outcome& other)
{
    compared += other.compared;
    differing += other.differing;
    // An outcome that already has a description keeps it, so adding partial outcomes in the order
    // they ran leaves the earliest difference in place.
    if (firstDifference.empty()) {
        firstDifference = other.firstDifference;
    }
}

namespace {

void Record(Outcome& outcome, bool same, const std::string& what)
{
    ++outcome.compared;
    if (!same) {
        // Tested before the increment below, so that only the first mismatch finds differing at 0
        // and stores its text. For a match the text is ignored, which is why callers pass an empty
        // string instead of formatting one for every result that agrees.
        if (outcome.differing == 0) {
            outcome.firstDifference = what;
        }
        ++outcome.differing;
    }
}

// Values print as signed raw words, so an unsigned result from 2^31 up appears negative:
// 0xFFFFFFFF reads as -1. Checks of a function with one argument pass 0 as b.
std::string Describe(const char* name, int32_t a, int32_t b, int32_t got, int32_t expected)
{
    std::ostringstream text;
    text << name << "(" << a << ", " << b << ") = " << got << ", unchanged " << expected;
    return text.str();
}

// A random word whose magnitude is spread evenly over the bit lengths.
int32_t SpreadWord(std::mt19937& random)
{
    // Drawing the length first, from 0 to 32 bits, makes small words as frequent as large ones; a
    // plain random word would hardly ever fall below 2^16.
    const uint32_t bits = random() % 33;
    // A length of 5 masks with 31 and gives 0 to 31. Length 32 needs its own case because shifting
    // a 32-bit 1 by 32 is undefined.
    uint32_t word = bits == 0 ? 0 : (bits == 32 ? random() : random() & ((1u << bits) - 1));
    // Negated as unsigned, so that 0x80000000 maps to itself instead of overflowing.
    return static_cast<int32_t>(random() & 1 ? 0u - word : word);
}

bool Same(const unchanged::Vec& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
unchanged::Vec Copy(const Vector3& v) { return {v.x, v.y, v.z}; }

struct RopeSettings {
    int32_t count;
    Fixed mass, stiffness, restLength, damping;
    Vector3 gravity;
    Fixed drag, groundStiffness, groundFriction, groundDamping, floorHeight;
};

// Raw 16.16 values: a mass of about 0.05, stiffness 100, rest length 6, and the floor at -100.5.
// Gravity stays zero here because the scene and random checks each fill it in on their own copy.
constexpr RopeSettings kSceneRope = {40, 0xCCC, 0x640000, 0x60000, 0x3333, {}, 0x51E, 0x640000, 0x3333, 0x20000, -0x648000};

// A rope in the module and the same rope in the unchanged code, stepped side by side.
class RopePair {
public:
    explicit RopePair(const RopeSettings& s)
        : rope(s.count, s.mass, s.stiffness, s.restLength, s.damping, s.gravity, s.drag, s.groundStiffness,
               s.groundFriction, s.groundDamping, s.floorHeight)
    {
        frozen.stiffness = s.stiffness;
        frozen.restLength = s.restLength;
        frozen.damping = s.damping;
        frozen.gravity = Copy(s.gravity);
        frozen.drag = s.drag;
        frozen.groundStiffness = s.groundStiffness;
        frozen.groundFriction = s.groundFriction;
        frozen.groundDamping = s.groundDamping;
        frozen.floorHeight = s.floorHeight;
        // The frozen rope gets as many particles as the module's rope really holds, at the places
        // where the module's constructor put them. Velocities and the anchor are not copied and
        // start at zero on the frozen side, so a module rope that starts otherwise can show up as
        // a difference.
        for (int32_t i = 0; i < rope.count; ++i) {
            unchanged::Particle p;
            p.mass = s.mass;
            p.position = Copy(rope.GetParticle(i)->position);
            frozen.particles.push_back(p);
        }
    }

    int32_t Count() const { return rope.count; }

    void SetAnchorVelocity(Vector3 v)
    {
        rope.SetAnchorVelocity(v);
        frozen.anchorVelocity = Copy(v);
    }

    // Writes the same values to both ropes; changing only one would make the next Step report a
    // false difference. The force is left out, as unchanged::Step clears it before summing.
    void SetParticle(int32_t i, Fixed mass, Vector3 position, Vector3 velocity)
    {
        Particle* p = rope.GetParticle(i);
        p->mass = mass;
        p->position = position;
        p->velocity = velocity;
        unchanged::Particle& q = frozen.particles[static_cast<size_t>(i)];
        q.mass = mass;
        q.position = Copy(position);
        q.velocity = Copy(velocity);
    }

    const Particle& ModuleParticle(int32_t i) const { return *rope.GetParticle(i); }

    // Steps both; records one comparison per particle and one for the anchor.
    void Step(Fixed dt, int64_t stepNumber, Outcome& outcome)
    {
        rope.Step(dt);
        unchanged::Step(frozen, dt);
        for (int32_t i = 0; i < rope.count; ++i) {
            const Particle& p = *rope.GetParticle(i);
            const unchanged::Particle& q = frozen.particles[static_cast<size_t>(i)];
            // The force is compared as well as the motion, because a wrong low bit in it can be
            // rounded away before it reaches the velocity.
            const bool same = Same(q.position, p.position) && Same(q.velocity, p.velocity) && Same(q.force, p.force);
            Record(outcome, same, same ? std::string() : Where("particle", i, stepNumber));
        }
        // The anchor is compared separately since its velocity can be reversed at the limits after
        // particle 0 has already taken the earlier value.
        const bool anchorSame = Same(frozen.anchorPosition, rope.anchorPosition) &&
                                Same(frozen.anchorVelocity, rope.anchorVelocity);
        Record(outcome, anchorSame, anchorSame ? std::string() : Where("anchor", 0, stepNumber));
    }

private:
    static std::string Where(const char* what, int32_t index, int64_t stepNumber)
    {
        std::ostringstream text;
        text << what << " " << index << " after step " << stepNumber;
        return text.str();
    }

    SpringSystem rope;
    unchanged::Rope frozen;
};

}  // namespace

Outcome CompareSquareRoots(uint32_t first, uint32_t last)
{
    Outcome outcome;
    // The end is tested after the comparison rather than in the loop header: with last at
    // 0xFFFFFFFF, word <= last would hold for every word and the loop would never end. first must
    // not be above last, or the walk wraps through 0.
    for (uint32_t word = first;; ++word) {
        const int32_t x = static_cast<int32_t>(word);
        const int32_t got = xxgluSqrtFx(x);
        const int32_t expected = unchanged::Sqrt(x);
        Record(outcome, got == expected, got == expected ? std::string() : Describe("xxgluSqrtFx", x, 0, got, expected));
        if (word == last) {
            break;
        }
    }
    return outcome;
}

Outcome CompareDivisionPairs(uint32_t seed, uint64_t count)
{
    std::mt19937 random(seed);
    Outcome outcome;
    for (uint64_t n = 0; n < count; ++n) {
        const int32_t a = SpreadWord(random);
        int32_t b = SpreadWord(random);
        // Zero has no quotient and would fault in the reference division. Replacing it by 1 keeps
        // the number of pairs at count.
        if (b == 0) {
            b = 1;
        }
        const int32_t expected = unchanged::Div(a, b);
        const int32_t wide = FixedDiv(a, b);
        const int32_t narrow = FixedDivNarrow(a, b);
        const int32_t divisor = FixedDivisor(b).Divide(a);
        Record(outcome, wide == expected, wide == expected ? "" : Describe("FixedDiv", a, b, wide, expected));
        Record(outcome, narrow == expected, narrow == expected ? "" : Describe("FixedDivNarrow", a, b, narrow, expected));
        Record(outcome, divisor == expected, divisor == expected ? "" : Describe("FixedDivisor", a, b, divisor, expected));
        FixedDivisor::Fast fast;
        // The Fast form does not take every divisor, so it adds a comparison only where TakeFast
        // accepts and fills it.
        if (FixedDivisor(b).TakeFast(fast)) {
            const int32_t got = fast.Divide(a);
            Record(outcome, got == expected, got == expected ? "" : Describe("FixedDivisor::Fast", a, b, got, expected));
        }
        // A length as the square root makes it: positive, low 8 bits zero.
        const int32_t length = static_cast<int32_t>(Magnitude(b) & 0x7FFFFF00u);
        // Magnitudes below 256 lose all their bits to the mask and are skipped, while 0x1234
        // becomes the length 0x1200. The mask also drops bit 31, so a divisor of -2^31 leaves no
        // length either.
        if (length != 0) {
            const int32_t byRoot = RootLengthDivisor(length).Divide(a);
            const int32_t expectedByRoot = unchanged::Div(a, length);
            Record(outcome, byRoot == expectedByRoot,
                   byRoot == expectedByRoot ? "" : Describe("RootLengthDivisor", a, length, byRoot, expectedByRoot));
        }
    }
    return outcome;
}

Outcome CompareReciprocals(uint32_t first, uint32_t last)
{
    Outcome outcome;
    for (uint32_t d = first;; ++d) {
        if (d != 0) {
            const uint32_t got = ReciprocalWithoutDivision(d);
            // The numerator is 2^32 - 1, not 2^32, so that the reciprocal of 1 still fits in 32
            // bits.
            const uint32_t expected = 0xFFFFFFFFu / d;
            Record(outcome, got == expected,
                   got == expected ? std::string()
                                   : Describe("ReciprocalWithoutDivision", static_cast<int32_t>(d), 0,
                                              static_cast<int32_t>(got), static_cast<int32_t>(expected)));
        }
        if (d == last) {
            break;
        }
    }
    return outcome;
}

Outcome CompareReciprocalEstimates(uint32_t first, uint32_t last)
{
    Outcome outcome;
    for (uint32_t d = first;; ++d) {
        if (d != 0) {
            const uint32_t got = ReciprocalEstimate(d);
            const uint32_t exact = 0xFFFFFFFFu / d;
            // got <= exact comes first because the unsigned subtraction after it would wrap for an
            // estimate that is too high. For d = 3 the exact value is 1431655765, and 1431655765
            // >> 19 is 2730, so the estimate may be at most 2731 too low. Once the exact value
            // drops below 2^19, the allowance is 1.
            const bool within = got <= exact && exact - got <= (exact >> 19) + 1;
            Record(outcome, within,
                   within ? std::string()
                          : Describe("ReciprocalEstimate", static_cast<int32_t>(d), 0,
                                     static_cast<int32_t>(got), static_cast<int32_t>(exact)));
        }
        if (d == last) {
            break;
        }
    }
    return outcome;
}

Outcome CompareDivisorMultipliers()
{
    Outcome outcome;
    for (uint32_t magnitude = 1; magnitude <= 0x10000u; ++magnitude) {
        uint32_t log2Ceiling = 0;
        // Finds the smallest power of two not below the magnitude: 3 gives 2, 4 also gives 2, and
        // 0x10000 gives 16.
        while ((1u << log2Ceiling) < magnitude) {
            ++log2Ceiling;
        }
        // The distance up to that power is always less than the magnitude, so the quotient below
        // fits in 32 bits. For 3 it is 4 - 3 = 1, giving 2^32 / 3 + 1 = 1431655766; a power of two
        // has distance 0 and multiplier 1.
        const uint64_t above = (static_cast<uint64_t>(1) << log2Ceiling) - magnitude;
        const uint32_t expected = static_cast<uint32_t>((above << 32) / magnitude + 1);
        const uint32_t got = FixedDivisor::MultiplierFor(magnitude, log2Ceiling);
        Record(outcome, got == expected,
               got == expected ? std::string()
                               : Describe("FixedDivisor::MultiplierFor", static_cast<int32_t>(magnitude),
                                          static_cast<int32_t>(log2Ceiling), static_cast<int32_t>(got),
                                          static_cast<int32_t>(expected)));
    }
    return outcome;
}

Outcome CompareFastAroundItsLimits(uint32_t reach)
{
    Outcome outcome;
    for (int32_t divisor = 2; divisor <= 0x10000; ++divisor) {
        FixedDivisor::Fast fast;
        if (!FixedDivisor(divisor).TakeFast(fast)) {
            // A refusal counts as a difference, shown as 0 where 1 was expected, because every
            // divisor in this range has to have a Fast form. The continue keeps the unfilled fast
            // from being used.
            Record(outcome, false, Describe("FixedDivisor::TakeFast refused", divisor, 0, 0, 1));
            continue;
        }
        const uint32_t limit = fast.wideLimit;
        // Clamped at 0, as limit - reach would wrap for a limit smaller than reach.
        const uint32_t first = limit > reach ? limit - reach : 0;
        // The window covers both sides of the limit, so the dividends just past it are checked
        // too. limit + reach has to stay below 0xFFFFFFFF for this loop to end properly.
        for (uint32_t n = first; n <= limit + reach; ++n) {
            for (const int32_t a : {static_cast<int32_t>(n), static_cast<int32_t>(0u - n)}) {
                const int32_t got = fast.Divide(a);
                const int32_t expected = unchanged::Div(a, divisor);
                Record(outcome, got == expected,
                       got == expected ? std::string() : Describe("FixedDivisor::Fast", a, divisor, got, expected));
            }
        }
    }
    return outcome;
}

Outcome CompareDivisorOverDividends(int32_t divisor, uint32_t first, uint32_t last)
{
    // The divisor must not be zero, since unchanged::Div divides by it directly. Both forms are
    // prepared once and reused for the whole range of dividends.
    const FixedDivisor by(divisor);
    FixedDivisor::Fast fast;
    const bool hasFast = by.TakeFast(fast);
    Outcome outcome;
    for (uint32_t word = first;; ++word) {
        const int32_t a = static_cast<int32_t>(word);
        const int32_t got = by.Divide(a);
        const int32_t expected = unchanged::Div(a, divisor);
        Record(outcome, got == expected, got == expected ? std::string() : Describe("FixedDivisor", a, divisor, got, expected));
        if (hasFast) {
            const int32_t quick = fast.Divide(a);
            Record(outcome, quick == expected,
                   quick == expected ? std::string() : Describe("FixedDivisor::Fast", a, divisor, quick, expected));
        }
        if (word == last) {
            break;
        }
    }
    return outcome;
}

Outcome CompareSceneRopes(int64_t steps)
{
    // 39.81 in 16.16. The three ropes are pulled down, up to the left and up to the right.
    constexpr Fixed kGravity = 0x27CF5C;
    constexpr Fixed kOne = 0x10000;
    const Vector3 gravity[3] = {{0, -kGravity, 0}, {-kGravity, kGravity, 0}, {kGravity, kGravity, 0}};
    const Vector3 velocity[3] = {{50 * kOne, 0, 0}, {-30 * kOne, 0, 0}, {-30 * kOne, -30 * kOne, 0}};
    // The keys' steering, with a z component to reach the third axis.
    const Vector3 steering[] = {{-50 * kOne, -25 * kOne, 0}, {25 * kOne, 50 * kOne, 10 * kOne},
                                {100 * kOne, -50 * kOne, -20 * kOne}, {-25 * kOne, -50 * kOne, 0}};
    Outcome outcome;
    for (int r = 0; r < 3; ++r) {
        RopeSettings settings = kSceneRope;
        settings.gravity = gravity[r];
        RopePair pair(settings);
        pair.SetAnchorVelocity(velocity[r]);
        for (int64_t step = 0; step < steps; ++step) {
            // Steering falls on steps 699, 1399, 2099 and so on, counted from 0, and takes the
            // four entries in turn; a run of fewer than 700 steps has none.
            if (step % 700 == 699) {
                pair.SetAnchorVelocity(steering[(step / 700) % 4]);
            }
            // 327 / 65536 is a time step of about 0.005. Steps are reported counting from 1.
            pair.Step(327, step + 1, outcome);
        }
    }
    return outcome;
}

Outcome CompareRandomRopes(uint32_t seed, int ropes, int steps)
{
    std::mt19937 random(seed);
    auto near = [&random](Fixed value) {
        // The scene's value scaled by 1/16 to 16, or now and then any word at all.
        if (random() % 8 == 0) {
            return SpreadWord(random);
        }
        // A shift from -4 to 4: 0xCCC becomes 0xCC at one end and 0xCCC0 at the other. The shift
        // is done on an unsigned word, so bits pushed off the top are simply dropped.
        const int shift = static_cast<int>(random() % 9) - 4;
        const uint32_t magnitude = static_cast<uint32_t>(value);
        return static_cast<Fixed>(shift >= 0 ? magnitude << shift : magnitude >> -shift);
    };
    // Two of the six cases fall to the default and stay near the scene's mass. Case 2 reaches from
    // the smallest negative value down to -2.0, and case 3 covers every positive word.
    auto anyMass = [&random, &near]() -> Fixed {
        switch (random() % 6) {
        case 0: return 0xCCC;
        case 1: return kFixedOne;
        case 2: return static_cast<Fixed>(0u - (random() % 0x20000 + 1));  // negative
        case 3: return static_cast<Fixed>(random() % 0x7FFFFFFF + 1);      // mostly above 1.0
        default: return near(0xCCC);
        }
    };
    Outcome outcome;
    for (int r = 0; r < ropes; ++r) {
        RopeSettings s = kSceneRope;
        s.count = static_cast<int32_t>(random() % 64) + 1;
        s.mass = anyMass();
        s.stiffness = near(kSceneRope.stiffness);
        s.restLength = near(kSceneRope.restLength);
        s.damping = near(kSceneRope.damping);
        auto eitherSign = [&random](Fixed value) { return random() % 2 ? WrapNeg(value) : value; };
        s.gravity = Vector3(eitherSign(near(0x27CF5C)), eitherSign(near(0x27CF5C)), random() % 2 ? 0 : near(0x27CF5C));
        s.drag = near(kSceneRope.drag);
        s.groundStiffness = near(kSceneRope.groundStiffness);
        s.groundFriction = near(kSceneRope.groundFriction);
        s.groundDamping = near(kSceneRope.groundDamping);
        s.floorHeight = random() % 2 ? kSceneRope.floorHeight : near(kSceneRope.floorHeight);
        RopePair pair(s);
        pair.SetAnchorVelocity(Vector3(near(50 * kFixedOne), near(30 * kFixedOne), random() % 2 ? 0 : near(30 * kFixedOne)));
        for (int step = 0; step < steps; ++step) {
            // Happens about once in 64 steps. The count is tested first because the remainder
            // below needs a divisor above zero.
            if (pair.Count() > 0 && random() % 64 == 0) {
                const int32_t i = static_cast<int32_t>(random() % static_cast<uint32_t>(pair.Count()));
                const Particle& p = pair.ModuleParticle(i);
                // One disturbance in four changes the mass, and half of those set it to 0, which
                // reaches the branch where a particle gets no acceleration.
                const Fixed mass = random() % 4 == 0 ? (random() % 2 ? 0 : anyMass()) : p.mass;
                Vector3 position = p.position;
                Vector3 velocity = p.velocity;
                position.x = WrapAdd(position.x, near(kFixedOne));
                velocity.y = WrapAdd(velocity.y, near(10 * kFixedOne));
                // The disturbed state starts from the module's particle and is written to both
                // ropes. For particle 0 it affects only the next step's forces, as the anchor then
                // overwrites its position and velocity.
                pair.SetParticle(i, mass, position, velocity);
            }
            if (random() % 256 == 0) {
                pair.SetAnchorVelocity(Vector3(near(50 * kFixedOne), near(50 * kFixedOne), near(10 * kFixedOne)));
            }
            const Fixed dt = random() % 4 == 0 ? near(327) : 327;
            pair.Step(dt, step + 1, outcome);
        }
    }
    return outcome;
}

}  // namespace exactness
