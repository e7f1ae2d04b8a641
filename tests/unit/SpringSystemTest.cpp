/*
 * Checks a fixed-point rope simulation in which particles are joined by springs and particle 0 is
 * driven by a moving anchor. Every numeric comparison is on raw integers with no tolerance, so a
 * different rounding or order of operations in the simulation shows up as a failure. Table-driven
 * cases pin the force of one spring, the forces on one particle and the anchor's reflection at the
 * walls, and plain tests cover layout, allocation, release and the floor clamp. The last part
 * steps a rope next to a separate integer model, gives both the same steering and compares anchor,
 * positions, velocities and forces after each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "CountingAllocator.h"
#include "FixedMath.h"
#include "ReferenceArithmetic.h"
#include "SpringSystem.h"
#include "VectorPrinting.h"

namespace {

// 1.0 in 16.16 fixed point. Vector components and expected values in the tables are raw units, so
// whole numbers are written as multiples of this.
constexpr Fixed kOne = 0x10000;

// The rope parameters the spring scene uses.
constexpr Fixed kMass = 0xCCC;             // 0.05
constexpr Fixed kStiffness = 0x640000;     // 100.0
constexpr Fixed kRestLength = 0x60000;     // 6.0
// Truncated from 13107.2 to raw 13107, the number that recurs in the expected damping and friction
// forces for a speed of 1.0.
constexpr Fixed kDamping = 0x3333;         // 0.2
// Raw 1310, which is why a speed of 1.0 gives a drag of 1310 and a speed of 2.0 gives 2620 in the
// floor cases.
constexpr Fixed kDrag = 0x51E;             // 0.02
constexpr Fixed kGroundStiffness = 0x640000;
constexpr Fixed kGroundFriction = 0x3333;
constexpr Fixed kGroundDamping = 0x20000;  // 2.0
// Lies below the anchor's lower wall at -50.0, so an anchor sinking in small steps meets that wall
// long before this floor.
constexpr Fixed kFloor = -0x648000;        // -100.5
constexpr Fixed kGravity = -0x27CF5C;      // -39.81
// About 0.005, since 0.005 * 65536 = 327.68 is cut to 327. A speed of 50.0 therefore moves
// something by 50 * 327 = 16350 raw units per step.
constexpr Fixed kDt = 327;

// Holds the constructor arguments with the scene's values as defaults, so a test states only what
// it changes.
struct RopeParameters {
    int32_t count = 40;
    Fixed mass = kMass;
    Fixed stiffness = kStiffness;
    Fixed restLength = kRestLength;
    Fixed damping = kDamping;
    Vector3 gravity{0, kGravity, 0};
    Fixed drag = kDrag;
    Fixed groundStiffness = kGroundStiffness;
    Fixed groundFriction = kGroundFriction;
    Fixed groundDamping = kGroundDamping;
    Fixed floorHeight = kFloor;
};

// The caller owns the result and must delete it. Most of the arguments share the type Fixed, so
// two swapped ones would still compile; keep the order in step with the constructor.
SpringSystem* MakeRope(const RopeParameters& r)
{
    return new SpringSystem(r.count, r.mass, r.stiffness, r.restLength, r.damping, r.gravity, r.drag,
                            r.groundStiffness, r.groundFriction, r.groundDamping, r.floorHeight);
}

// ---------------------------------------------------------------------------------------
// Springs

struct SpringCase {
    const char* name;
    Vector3 firstPosition, firstVelocity, secondPosition, secondVelocity;
    // Varies per case, while mass, stiffness and damping are the same constants for all of them.
    Fixed restLength;
    Vector3 expected;  // force on the first particle; the second receives its negation
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the bytes of the struct.
void PrintTo(const SpringCase& c, std::ostream* os) { *os << c.name; }

// The direction is first minus second and the stiffness enters negated. For StretchedAtRest that
// is -10.0 / 10.0 = -1.0, times the extension 10.0 - 6.0 = 4.0, times -100.0, giving +400.0: the
// first particle is pulled toward the second.
const SpringCase kSpringCases[] = {
    {"StretchedAtRest", {}, {}, {10 * kOne, 0, 0}, {}, kRestLength, {0x1900000, 0, 0}},  // 400.0
    // 400.0 less raw 13107 of damping.
    {"StretchedFirstMoving", {}, {kOne, 0, 0}, {10 * kOne, 0, 0}, {}, kRestLength, {0x18FCCCD, 0, 0}},
    {"AtRestLengthOnlyDamping", {}, {kOne, 2 * kOne, 0}, {6 * kOne, 0, 0}, {}, kRestLength, {-13107, -26214, 0}},
    // The whole relative velocity is damped, across the spring as well.
    {"SamePositionOnlyDamping", {5 * kOne, 5 * kOne, 5 * kOne}, {kOne, 0, 0}, {5 * kOne, 5 * kOne, 5 * kOne},
     {0, -kOne, 0x8000}, kRestLength, {-13107, -13107, 6553}},
    {"SamePositionAtRest", {kOne, kOne, kOne}, {}, {kOne, kOne, kOne}, {}, kRestLength, {}},
    // Length 5.0 pushes apart; d / len is truncated toward zero (-39321, -52428) before
    // it is scaled, so the force is not exactly -300.0 by -400.0.
    {"CompressedDiagonal", {}, {}, {3 * kOne, 4 * kOne, 0}, {}, kRestLength, {-3932100, -5242800, 0}},
    // The squared length equals the squared rest length after rounding, though the square
    // root would come out one raw unit short: no elastic force at all.
    {"LengthRoundingToRestExertsNoElasticForce", {}, {}, {0x60001, 0, 0}, {}, 0x60001, {}},
};

class SpringApplyTest : public ::testing::TestWithParam<SpringCase> {};

TEST_P(SpringApplyTest, AddsTheForceToBothEnds)
{
    const SpringCase& c = GetParam();
    Particle first(kMass);
    Particle second(kMass);
    first.position = c.firstPosition;
    first.velocity = c.firstVelocity;
    second.position = c.secondPosition;
    second.velocity = c.secondVelocity;
    // Apply adds to what the particles already carry.
    const Vector3 earlier(3, -4, 5);
    // Both ends start with the same non-zero force, so an Apply that assigned instead of adding
    // would fail once this amount is subtracted below.
    first.AddForce(earlier);
    second.AddForce(earlier);
    Spring spring(&first, &second, kStiffness, c.restLength, kDamping);
    spring.Apply();
    EXPECT_EQ(first.force - earlier, c.expected);
    // Equal and opposite forces are required to the raw unit. Computing the second end separately
    // could round differently from negating the first result.
    EXPECT_EQ(second.force - earlier, -c.expected);
    // Apply may change forces only; moving the particles is left to the integration step.
    EXPECT_EQ(first.position, c.firstPosition);
    EXPECT_EQ(first.velocity, c.firstVelocity);
}

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, SpringApplyTest, ::testing::ValuesIn(kSpringCases),
                         [](const ::testing::TestParamInfo<SpringCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Particle forces: gravity, drag and the floor

struct FloorCase {
    const char* name;
    // A false flag makes the test pass zero for that parameter, which removes its contribution and
    // leaves the others to be seen alone.
    bool gravity, drag, friction, floorDamping, floorSpring;  // which parameters are kept
    Vector3 position, velocity;
    Vector3 expected;
};

void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.name; }

// Products round down, not toward zero: gravity times mass is -2608988 * 3276 / 65536 =
// -130417.55, expected as -130418. At y = -101.0 the depth below the floor is 0.5, so the floor
// spring gives 100.0 * 0.5 = 50.0, or raw 3276800. AllFive is the sum of the separately rounded
// parts: -130418 + 2620 + 262144 + 3276800 = 3411146 on y.
const FloorCase kFloorCases[] = {
    // Below the floor, moving down: the five parts, then their sum.
    {"GravityAlone", true, false, false, false, false, {0, -101 * kOne, 0}, {kOne, -2 * kOne, 0}, {0, -130418, 0}},
    {"DragAlone", false, true, false, false, false, {0, -101 * kOne, 0}, {kOne, -2 * kOne, 0}, {-1310, 2620, 0}},
    {"FrictionAlone", false, false, true, false, false, {0, -101 * kOne, 0}, {kOne, -2 * kOne, 0}, {-13107, 0, 0}},
    {"FloorDampingAlone", false, false, false, true, false, {0, -101 * kOne, 0}, {kOne, -2 * kOne, 0},
     {0, 262144, 0}},
    {"FloorSpringAlone", false, false, false, false, true, {0, -101 * kOne, 0}, {kOne, -2 * kOne, 0},
     {0, 3276800, 0}},
    {"AllFive", true, true, true, true, true, {0, -101 * kOne, 0}, {kOne, -2 * kOne, 0}, {-14417, 3411146, 0}},
    // Friction acts on x and z, never on y.
    {"FrictionOnXAndZ", false, false, true, false, false, {0, -101 * kOne, 0}, {kOne, kOne, -2 * kOne},
     {-13107, 0, 26214}},
    // Exactly at the floor nothing of the floor acts (the comparison is strict).
    {"AtTheFloor", true, true, true, true, true, {0, kFloor, 0}, {kOne, -2 * kOne, 0}, {-1310, -130418 + 2620, 0}},
    // Moving up below the floor: friction and the floor spring, no floor damping.
    {"MovingUpBelowTheFloor", true, true, true, true, true, {0, -101 * kOne, 0}, {kOne, 2 * kOne, 0},
     {-1310 - 13107, -130418 - 2620 + 3276800, 0}},
};

class FloorForceTest : public ::testing::TestWithParam<FloorCase> {};

TEST_P(FloorForceTest, AddsEachForceToTheRawUnit)
{
    const FloorCase& c = GetParam();
    RopeParameters r;
    // One particle means no springs, so the force read back comes only from gravity, drag and the
    // floor.
    r.count = 1;
    r.gravity = c.gravity ? Vector3(0, kGravity, 0) : Vector3();
    r.drag = c.drag ? kDrag : 0;
    r.groundFriction = c.friction ? kGroundFriction : 0;
    r.groundDamping = c.floorDamping ? kGroundDamping : 0;
    r.groundStiffness = c.floorSpring ? kGroundStiffness : 0;
    SpringSystem* rope = MakeRope(r);
    Particle* p = rope->GetParticle(0);
    ASSERT_NE(p, nullptr);
    p->position = c.position;
    p->velocity = c.velocity;
    // Forces accumulate, so they are cleared first to make the result that of a single
    // ComputeForces call.
    rope->ClearForces();
    rope->ComputeForces();
    EXPECT_EQ(p->force, c.expected);
    delete rope;
}

INSTANTIATE_TEST_SUITE_P(Cases, FloorForceTest, ::testing::ValuesIn(kFloorCases),
                         [](const ::testing::TestParamInfo<FloorCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Construction and storage

TEST(SpringSystemTest, ConstructionLaysTheRopeStraightAtRestOnTheAnchor)
{
    RopeParameters r;
    // Three different values, so that a swapped or dropped axis is noticed.
    r.gravity = Vector3(1, 2, 3);
    SpringSystem* rope = MakeRope(r);
    EXPECT_EQ(rope->count, 40);
    EXPECT_EQ(rope->gravity, Vector3(1, 2, 3));
    EXPECT_EQ(rope->drag, kDrag);
    EXPECT_EQ(rope->groundStiffness, kGroundStiffness);
    EXPECT_EQ(rope->groundFriction, kGroundFriction);
    EXPECT_EQ(rope->groundDamping, kGroundDamping);
    EXPECT_EQ(rope->floorHeight, kFloor);
    EXPECT_EQ(rope->anchorPosition, Vector3());
    EXPECT_EQ(rope->anchorVelocity, Vector3());
    for (int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(rope->GetParticle(i)->position, Vector3(i * kRestLength, 0, 0)) << i;
        EXPECT_EQ(rope->GetParticle(i)->velocity, Vector3()) << i;
        EXPECT_EQ(rope->GetParticle(i)->mass, kMass) << i;
    }
    // The far end lies 39 rest lengths from the anchor: 39 * 6.0 = 234.0. Each spring thus starts
    // at its rest length and pulls on nothing.
    EXPECT_EQ(rope->GetParticle(39)->position.x, 234 * kOne);
    // Stops the test here if the array is missing, because the loop below dereferences it.
    ASSERT_NE(rope->springs, nullptr);
    for (int32_t j = 0; j < 39; ++j) {
        const Spring* s = rope->springs[j];
        // Compares addresses, not values: spring j must act on the rope's own particles j and j +
        // 1, so that neighbouring springs add their forces to a shared particle.
        EXPECT_EQ(s->first, rope->GetParticle(j)) << j;
        EXPECT_EQ(s->second, rope->GetParticle(j + 1)) << j;
        EXPECT_EQ(s->stiffness, kStiffness);
        EXPECT_EQ(s->restLength, kRestLength);
        EXPECT_EQ(s->damping, kDamping);
    }
    delete rope;
}

TEST(SpringSystemTest, CountOfOneHasNoSpringsAndBelowOneIsEmpty)
{
    for (int32_t count : {1, 0, -3}) {
        // Created before the rope so that the rope object itself is counted along with its arrays,
        // and Live() must return to zero after the delete.
        ArmedAllocator allocator;
        RopeParameters r;
        r.count = count;
        SpringSystem* rope = MakeRope(r);
        EXPECT_EQ(rope->springs, nullptr) << count;
        // A negative count is stored as 0, so loops that run up to count do nothing.
        EXPECT_EQ(rope->count, count > 0 ? count : 0) << count;
        rope->SetAnchorVelocity({kOne, 0, 0});
        // A time step of 1.0 makes the anchor's displacement equal to its velocity. The anchor
        // must move even when there is no particle to carry along.
        rope->Step(kOne);
        EXPECT_EQ(rope->anchorPosition, Vector3(kOne, 0, 0)) << count;
        if (count == 1) {
            EXPECT_EQ(rope->GetParticle(0)->position, Vector3(kOne, 0, 0));
        } else {
            EXPECT_EQ(rope->GetParticle(0), nullptr);
        }
        delete rope;
        EXPECT_EQ(allocator.Live(), 0) << count;
    }
}

TEST(SpringSystemTest, FreeStorageTwiceAndDestructionFreeEveryBlockOnce)
{
    ArmedAllocator allocator;
    RopeParameters r;
    SpringSystem* rope = MakeRope(r);
    // The object, both arrays, 40 particles and 39 springs.
    EXPECT_EQ(allocator.allocations, 1 + 1 + 40 + 1 + 39);
    rope->FreeStorage();
    EXPECT_EQ(rope->particles, nullptr);
    EXPECT_EQ(rope->springs, nullptr);
    // Only the SpringSystem object remains; its arrays, particles and springs are gone.
    EXPECT_EQ(allocator.Live(), 1);
    // A second release must find null pointers and free nothing, and so must the destructor
    // further down. The comparison of frees with allocations catches a double free as well as a
    // leak.
    rope->FreeStorage();
    rope->Step(kDt);  // nothing left to visit
    delete rope;
    EXPECT_EQ(allocator.frees, allocator.allocations);

    ArmedAllocator again;
    delete MakeRope(r);  // destruction alone frees all of it
    EXPECT_EQ(again.Live(), 0);
    // The same 82 blocks as above: 1 object, 2 arrays, 40 particles and 39 springs.
    EXPECT_EQ(again.frees, 82);
}

TEST(SpringSystemTest, OutOfMemoryAtAnyAllocationLeavesAnEmptyRopeAndNoLeak)
{
    RopeParameters r;
    r.count = 5;
    // 0: particle array, 1..5: particles, 6: spring array, 7..10: springs.
    for (long failAt = 0; failAt <= 10; ++failAt) {
        ArmedAllocator allocator(failAt);
        {
            // Built on the stack, unlike in the other tests, so that allocation 0 is the particle
            // array and not the object itself.
            SpringSystem rope(r.count, r.mass, r.stiffness, r.restLength, r.damping, r.gravity, r.drag,
                              r.groundStiffness, r.groundFriction, r.groundDamping, r.floorHeight);
            EXPECT_EQ(allocator.failures, 1) << failAt;
            // Whatever was allocated before the failure must already be released when the
            // constructor returns, not only when the rope is destroyed.
            EXPECT_EQ(allocator.Live(), 0) << failAt;
            EXPECT_EQ(rope.count, 0) << failAt;
            EXPECT_EQ(rope.particles, nullptr) << failAt;
            EXPECT_EQ(rope.springs, nullptr) << failAt;
            EXPECT_EQ(rope.GetParticle(0), nullptr) << failAt;
            rope.SetAnchorVelocity({kOne, 0, 0});
            rope.Step(kOne);
            EXPECT_EQ(rope.anchorPosition, Vector3(kOne, 0, 0)) << failAt;
            // Releasing an already empty rope must be harmless, as must the destructor that runs
            // at the end of this block.
            rope.FreeStorage();
        }
        EXPECT_EQ(allocator.Live(), 0) << failAt;
    }
}

TEST(SpringSystemTest, StepAllocatesNothing)
{
    RopeParameters r;
    SpringSystem* rope = MakeRope(r);
    rope->SetAnchorVelocity({50 * kOne, 0, 0});
    {
        // Armed only after the rope is built, so just the allocations made by Step are counted.
        ArmedAllocator allocator;
        for (int step = 0; step < 200; ++step) {
            rope->Step(kDt);
        }
        EXPECT_EQ(allocator.allocations, 0);
    }
    delete rope;
}

// ---------------------------------------------------------------------------------------
// The anchor

TEST(SpringSystemTest, ParticleZeroSitsOnTheAnchorAfterEveryStep)
{
    RopeParameters r;
    r.gravity = Vector3(0, -100 * kOne, 0);  // strong forces act on the head as well
    SpringSystem* rope = MakeRope(r);
    rope->SetAnchorVelocity({50 * kOne, -30 * kOne, 10 * kOne});
    for (int step = 0; step < 50; ++step) {
        // Computed before the call, because Step overwrites the anchor position. The product is
        // rounded before it is added, as in the simulation.
        Vector3 expected = rope->anchorPosition;
        expected += rope->anchorVelocity * kDt;
        rope->Step(kDt);
        EXPECT_EQ(rope->anchorPosition, expected) << step;
        EXPECT_EQ(rope->GetParticle(0)->position, rope->anchorPosition) << step;
        // Holds only while no wall is crossed, since a reflection changes the anchor's velocity
        // after the head has copied it. Fifty steps move the anchor about 12.5, -7.5 and 2.5
        // units, well inside the box.
        EXPECT_EQ(rope->GetParticle(0)->velocity, rope->anchorVelocity) << step;
    }
    // The rest of the rope does not follow rigidly.
    EXPECT_NE(rope->GetParticle(1)->velocity, rope->anchorVelocity);
    delete rope;
}

struct WallCase {
    const char* name;
    Vector3 start;
    Vector3 velocity;
    Vector3 reflected;  // anchor velocity after the crossing step
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

// The box is -100.0 to 100.0 on x and z and -50.0 to 150.0 on y. RightWall starts at 99.5 and
// lands at 149.5. BottomWall goes from -49.5 to -99.5, which passes the wall but stays above the
// floor at -100.5, so the floor clamp does not take over.
const WallCase kWallCases[] = {
    {"RightWall", {0x638000, 0, 0}, {50 * kOne, 0, 0}, {-50 * kOne, 0, 0}},
    {"LeftWall", {-0x638000, 0, 0}, {-50 * kOne, 0, 0}, {50 * kOne, 0, 0}},
    {"TopWall", {0, 0x958000, 0}, {0, 50 * kOne, 0}, {0, -50 * kOne, 0}},
    {"BottomWall", {0, -0x318000, 0}, {0, -50 * kOne, 0}, {0, 50 * kOne, 0}},
    {"FrontWall", {0, 0, 0x638000}, {0, 0, 50 * kOne}, {0, 0, -50 * kOne}},
    {"BackWall", {0, 0, -0x638000}, {0, 0, -50 * kOne}, {0, 0, 50 * kOne}},
    // Each axis is reflected by itself.
    {"Corner", {0x638000, 0x958000, 0}, {50 * kOne, 50 * kOne, 7}, {-50 * kOne, -50 * kOne, 7}},
    // Landing exactly on a wall is still inside.
    {"ExactlyOnTheWall", {0x320000, 0, 0}, {50 * kOne, 0, 0}, {50 * kOne, 0, 0}},
};

class AnchorWallTest : public ::testing::TestWithParam<WallCase> {};

TEST_P(AnchorWallTest, ReflectsTheVelocityWhichTheHeadTakesOneStepLater)
{
    const WallCase& c = GetParam();
    RopeParameters r;
    r.count = 3;
    SpringSystem* rope = MakeRope(r);
    // Set directly; particle 0 still lies at the origin and is brought to the anchor by the next
    // Step.
    rope->anchorPosition = c.start;
    rope->SetAnchorVelocity(c.velocity);
    rope->Step(kOne);
    Vector3 crossed = c.start;
    crossed += c.velocity;
    EXPECT_EQ(rope->anchorPosition, crossed);  // not clamped
    EXPECT_EQ(rope->anchorVelocity, c.reflected);
    EXPECT_EQ(rope->GetParticle(0)->position, crossed);
    EXPECT_EQ(rope->GetParticle(0)->velocity, c.velocity);  // the old velocity for this step
    rope->Step(kOne);
    Vector3 back = crossed;
    back += c.reflected;
    // From 149.5 the reflected velocity leads back to 99.5, inside the box. The anchor's velocity
    // is not compared again, because the case that landed exactly on the wall leaves the box in
    // this step and is reflected only now.
    EXPECT_EQ(rope->anchorPosition, back);
    EXPECT_EQ(rope->GetParticle(0)->velocity, c.reflected);
    delete rope;
}

INSTANTIATE_TEST_SUITE_P(Cases, AnchorWallTest, ::testing::ValuesIn(kWallCases),
                         [](const ::testing::TestParamInfo<WallCase>& info) { return info.param.name; });

TEST(SpringSystemTest, AnchorIsClampedToTheFloor)
{
    RopeParameters r;
    r.count = 3;
    r.floorHeight = -0x140000;  // -20.0, inside the box, so the walls do not interfere
    SpringSystem* rope = MakeRope(r);
    rope->anchorPosition = Vector3(0, -0x130000, 0);
    // From -19.0 the step would end at -24.0. The clamp puts the anchor back at -20.0 and clears
    // only the y velocity, so the x motion goes on.
    rope->SetAnchorVelocity({kOne, -5 * kOne, 0});
    rope->Step(kOne);
    EXPECT_EQ(rope->anchorPosition, Vector3(kOne, -0x140000, 0));
    EXPECT_EQ(rope->anchorVelocity, Vector3(kOne, 0, 0));
    EXPECT_EQ(rope->GetParticle(0)->position, rope->anchorPosition);
    // Unlike a wall reflection, the clamp happens before the head copies the anchor, so the head
    // has the cleared velocity in the same step.
    EXPECT_EQ(rope->GetParticle(0)->velocity, rope->anchorVelocity);
    // Exactly at the floor it is not below it: a level anchor stays level.
    rope->Step(kOne);
    EXPECT_EQ(rope->anchorPosition, Vector3(2 * kOne, -0x140000, 0));
    delete rope;
}

// ---------------------------------------------------------------------------------------
// Trajectory against an independent reference: plain structs and 64-bit integer maths,
// written from the equations rather than from the module's classes.

namespace reference {

using namespace ::reference;

struct Point {
    // Position, velocity and force as raw 16.16 integers.
    int32_t px, py, pz, vx, vy, vz, fx, fy, fz;
};

struct Rope {
    std::vector<Point> points;
    int32_t mass, stiffness, rest, damping, gx, gy, gz, drag, groundK, friction, groundDamping, floor;
    int32_t ax = 0, ay = 0, az = 0, avx = 0, avy = 0, avz = 0;
    // Grows once per step for each particle below the floor, and the next counter once per
    // reflected axis. They take no part in the motion; the test reads them to prove that these
    // branches ran.
    long floorContacts = 0;
    long reflections = 0;
};

// Lays the points out at rest, one rest length apart, like the rope under test. The anchor's
// velocity stays zero until the caller sets it.
Rope Make(int32_t count, int32_t gx, int32_t gy, int32_t gz)
{
    Rope r{};
    r.mass = kMass;
    r.stiffness = kStiffness;
    r.rest = kRestLength;
    r.damping = kDamping;
    r.gx = gx;
    r.gy = gy;
    r.gz = gz;
    r.drag = kDrag;
    r.groundK = kGroundStiffness;
    r.friction = kGroundFriction;
    r.groundDamping = kGroundDamping;
    r.floor = kFloor;
    int32_t x = 0;
    for (int32_t i = 0; i < count; ++i) {
        r.points.push_back(Point{x, 0, 0, 0, 0, 0, 0, 0, 0});
        x = Add(x, kRestLength);
    }
    return r;
}

// The order matters for an exact match: clear forces, springs, particle forces, integration,
// anchor, floor clamp, head, walls. Forces are cleared at the start, so after the call they still
// hold this step's values and can be compared. At least one point is needed, because the head is
// accessed without a check.
void Step(Rope& r, int32_t dt)
{
    for (Point& p : r.points) {
        p.fx = p.fy = p.fz = 0;
    }
    // Written as j + 1 < size() because size() - 1 would wrap around for an empty vector.
    for (size_t j = 0; j + 1 < r.points.size(); ++j) {
        Point& a = r.points[j];
        Point& b = r.points[j + 1];
        int32_t dx = Sub(a.px, b.px), dy = Sub(a.py, b.py), dz = Sub(a.pz, b.pz);
        int32_t l2 = Add(Add(Mul(dx, dx), Mul(dy, dy)), Mul(dz, dz));
        int32_t fx = 0, fy = 0, fz = 0;
        // Squares are compared, not lengths. With a rest length and distance of 0x60001 both
        // squares round to raw 2359308, but the root of that is 393216, one below 393217, and
        // would leave an extension of -1. The zero test also keeps coincident points away from the
        // division.
        if (l2 != 0 && l2 != Mul(r.rest, r.rest)) {
            int32_t len = Sqrt(l2);
            if (len != 0) {
                int32_t extension = Sub(len, r.rest);
                int32_t k = Neg(r.stiffness);
                // Divide, then multiply by the extension, then by the stiffness. Each operation
                // rounds, so another grouping would change the last bits.
                fx = Mul(Mul(Div(dx, len), extension), k);
                fy = Mul(Mul(Div(dy, len), extension), k);
                fz = Mul(Mul(Div(dz, len), extension), k);
            }
        }
        // Outside the condition above, so damping also acts when the spring is at its rest length
        // or has no length.
        fx = Add(fx, Mul(Neg(Sub(a.vx, b.vx)), r.damping));
        fy = Add(fy, Mul(Neg(Sub(a.vy, b.vy)), r.damping));
        fz = Add(fz, Mul(Neg(Sub(a.vz, b.vz)), r.damping));
        a.fx = Add(a.fx, fx);
        a.fy = Add(a.fy, fy);
        a.fz = Add(a.fz, fz);
        b.fx = Add(b.fx, Neg(fx));
        b.fy = Add(b.fy, Neg(fy));
        b.fz = Add(b.fz, Neg(fz));
    }
    for (Point& p : r.points) {
        p.fx = Add(p.fx, Mul(r.gx, r.mass));
        p.fy = Add(p.fy, Mul(r.gy, r.mass));
        p.fz = Add(p.fz, Mul(r.gz, r.mass));
        p.fx = Add(p.fx, Mul(Neg(p.vx), r.drag));
        p.fy = Add(p.fy, Mul(Neg(p.vy), r.drag));
        p.fz = Add(p.fz, Mul(Neg(p.vz), r.drag));
        // Uses the position from before this step's integration, and strictly below, so a point
        // exactly at the floor is not in contact.
        if (p.py < r.floor) {
            ++r.floorContacts;
            p.fx = Add(p.fx, Mul(Neg(p.vx), r.friction));
            p.fz = Add(p.fz, Mul(Neg(p.vz), r.friction));
            if (p.vy < 0) {
                p.fy = Add(p.fy, Mul(Neg(p.vy), r.groundDamping));
            }
            p.fy = Add(p.fy, Mul(r.groundK, Sub(r.floor, p.py)));
        }
    }
    for (Point& p : r.points) {
        // Velocity is updated first and the position then uses the new velocity. Swapping the two
        // would give a different trajectory from the first step on.
        p.vx = Add(p.vx, Mul(Div(p.fx, r.mass), dt));
        p.vy = Add(p.vy, Mul(Div(p.fy, r.mass), dt));
        p.vz = Add(p.vz, Mul(Div(p.fz, r.mass), dt));
        p.px = Add(p.px, Mul(p.vx, dt));
        p.py = Add(p.py, Mul(p.vy, dt));
        p.pz = Add(p.pz, Mul(p.vz, dt));
    }
    // The anchor moves by its own velocity and feels no forces.
    r.ax = Add(r.ax, Mul(r.avx, dt));
    r.ay = Add(r.ay, Mul(r.avy, dt));
    r.az = Add(r.az, Mul(r.avz, dt));
    if (r.ay < r.floor) {
        r.ay = r.floor;
        r.avy = 0;
    }
    Point& head = r.points[0];
    // Replaces whatever the integration gave point 0, so forces on the head have no lasting effect
    // on its motion.
    head.px = r.ax;
    head.py = r.ay;
    head.pz = r.az;
    head.vx = r.avx;
    head.vy = r.avy;
    head.vz = r.avz;
    const int32_t limit = 100 * 65536;
    // Comes after the head has copied the velocity, so the head follows the reflected velocity one
    // step later. Only the velocity changes; the position stays beyond the wall.
    if (r.ax < -limit || r.ax > limit) {
        r.avx = Neg(r.avx);
        ++r.reflections;
    }
    if (r.ay < -50 * 65536 || r.ay > 150 * 65536) {
        r.avy = Neg(r.avy);
        ++r.reflections;
    }
    if (r.az < -limit || r.az > limit) {
        r.avz = Neg(r.avz);
        ++r.reflections;
    }
}

}  // namespace reference

struct TrajectoryCase {
    const char* name;
    Vector3 gravity;
    Vector3 anchorVelocity;
};

void PrintTo(const TrajectoryCase& c, std::ostream* os) { *os << c.name; }

// The scene's three ropes.
const TrajectoryCase kTrajectoryCases[] = {
    {"Red", {0, kGravity, 0}, {50 * kOne, 0, 0}},
    {"Blue", {kGravity, -kGravity, 0}, {-30 * kOne, 0, 0}},
    {"Green", {-kGravity, -kGravity, 0}, {-30 * kOne, -30 * kOne, 0}},
};

class RopeTrajectoryTest : public ::testing::TestWithParam<TrajectoryCase> {};

TEST_P(RopeTrajectoryTest, MatchesTheReferenceRawUnitForRawUnit)
{
    const TrajectoryCase& c = GetParam();
    RopeParameters parameters;
    parameters.gravity = c.gravity;
    SpringSystem* rope = MakeRope(parameters);
    rope->SetAnchorVelocity(c.anchorVelocity);
    reference::Rope expected = reference::Make(40, c.gravity.x, c.gravity.y, c.gravity.z);
    expected.avx = c.anchorVelocity.x;
    expected.avy = c.anchorVelocity.y;
    expected.avz = c.anchorVelocity.z;

    // Steering now and then, as the keys do, with a z component to reach the third axis.
    const Vector3 steering[] = {{-50 * kOne, -25 * kOne, 0}, {25 * kOne, 50 * kOne, 10 * kOne},
                                {100 * kOne, -50 * kOne, -20 * kOne}, {-25 * kOne, -50 * kOne, 0}};
    constexpr int kSteps = 4000;
    for (int step = 0; step < kSteps; ++step) {
        // True at steps 699, 1399, 2099, 2799 and 3499, so the first of the four velocities is
        // used twice. The red anchor moves 16350 raw units per step and passes 100.0 in its 401st
        // step, so a reflection has already been compared before any steering.
        if (step % 700 == 699) {
            // Both models must get the same velocity before the same step, or they diverge for a
            // reason that has nothing to do with the simulation.
            const Vector3& v = steering[(step / 700) % 4];
            rope->SetAnchorVelocity(v);
            expected.avx = v.x;
            expected.avy = v.y;
            expected.avz = v.z;
        }
        rope->Step(kDt);
        reference::Step(expected, kDt);
        bool same = rope->anchorPosition == Vector3(expected.ax, expected.ay, expected.az) &&
                    rope->anchorVelocity == Vector3(expected.avx, expected.avy, expected.avz);
        // Skipped when the anchors already differ, and ended by the first differing particle, so
        // the report names where the divergence begins.
        for (int32_t i = 0; same && i < 40; ++i) {
            const Particle* p = rope->GetParticle(i);
            const reference::Point& q = expected.points[static_cast<size_t>(i)];
            same = p->position == Vector3(q.px, q.py, q.pz) && p->velocity == Vector3(q.vx, q.vy, q.vz) &&
                   p->force == Vector3(q.fx, q.fy, q.fz);
            if (!same) {
                ADD_FAILURE() << "particle " << i << " differs after step " << step + 1;
            }
        }
        // Ends the test at the first differing step, since all later steps would build on the
        // difference.
        ASSERT_TRUE(same) << "first difference after step " << step + 1;
    }
    // The run reached the floor and the walls, so those branches were compared too.
    if (c.gravity.y < 0) {
        EXPECT_GT(expected.floorContacts, 0);
    }
    EXPECT_GT(expected.reflections, 0);
    delete rope;
}

INSTANTIATE_TEST_SUITE_P(SceneRopes, RopeTrajectoryTest, ::testing::ValuesIn(kTrajectoryCases),
                         [](const ::testing::TestParamInfo<TrajectoryCase>& info) { return info.param.name; });

}  // namespace
