/*
 * Checks a fixed-point particle simulation to the last raw unit, along with the storage that holds
 * it. A step clears the forces, lets a virtual method compute new ones, then integrates: force
 * over mass changes the velocity, and the new velocity moves the position. The table-driven cases
 * pin the arithmetic for one particle, a recording subclass pins the order of a step, and the
 * allocator tests pin what is allocated and freed when storage is released, the count is below one
 * or memory runs out.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "ParticleSystem.h"
#include "VectorPrinting.h"

namespace {

constexpr Fixed kOne = 0x10000;
constexpr Fixed kHalf = 0x8000;

// One call of Integrate: the state before it, the time step, and the velocity and position that
// must result. Fixed values are 16.16, so 1 raw unit is 1/65536.
struct IntegrationCase {
    const char* name;
    Fixed mass;
    Vector3 position;
    Vector3 velocity;
    Vector3 force;
    Fixed dt;
    Vector3 expectedVelocity;
    Vector3 expectedPosition;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then show the case name instead of raw bytes.
void PrintTo(const IntegrationCase& c, std::ostream* os) { *os << c.name; }

// In the first case velocity x becomes 1 + 2 * 0.5 = 2, so position x is 2 * 0.5 = 1; the old
// velocity would have given 0.5. Division and multiplication round differently: -65536 / 3 is cut
// to -21845, while a product goes down. In the zero-force case 74565 * 327 / 65536 = 372.05 gives
// 372, -144470 * 327 / 65536 = -720.85 gives -721, and 7 * 327 / 65536 gives 0.
const IntegrationCase kIntegrationCases[] = {
    // The position advances with the velocity already updated in the same call.
    {"SemiImplicitEuler", kOne, {}, {kOne, 0, 0}, {2 * kOne, 0, -kOne}, kHalf, {2 * kOne, 0, -kHalf},
     {kOne, 0, -0x4000}},
    // The acceleration is divided toward zero: +-1/3 are +-21845 raw, and with dt 1.0 the
    // velocity step is exactly that.
    {"DivisionTowardZeroPositive", 3 * kOne, {}, {}, {kOne, 0, 0}, kOne, {21845, 0, 0}, {21845, 0, 0}},
    {"DivisionTowardZeroNegative", 3 * kOne, {}, {}, {-kOne, 0, 0}, kOne, {-21845, 0, 0}, {-21845, 0, 0}},
    // Products round toward minus infinity: -1 raw of velocity times 0.5 is -1 raw.
    {"ProductRoundsDown", kOne, {5, 5, 5}, {-1, 1, 0}, {}, kHalf, {-1, 1, 0}, {4, 5, 5}},
    // Without force the velocity stays and the position moves by FixedMul(velocity, dt).
    {"ZeroForceKeepsVelocity", 0xCCC, {kOne, 2 * kOne, 3 * kOne}, {0x12345, -0x23456, 7}, {}, 327,
     {0x12345, -0x23456, 7}, {kOne + 372, 2 * kOne - 721, 3 * kOne}},
    // A zero mass must not divide by zero: its force is ignored.
    {"ZeroMassIgnoresForce", 0, {}, {kOne, 0, 0}, {kOne, kOne, kOne}, kHalf, {kOne, 0, 0}, {kHalf, 0, 0}},
};

class ParticleIntegrationTest : public ::testing::TestWithParam<IntegrationCase> {};

TEST_P(ParticleIntegrationTest, FollowsSemiImplicitEulerToTheRawUnit)
{
    const IntegrationCase& c = GetParam();
    Particle particle(c.mass);
    particle.position = c.position;
    particle.velocity = c.velocity;
    // The particle starts with no force, so after this the sum is exactly the case's force.
    particle.AddForce(c.force);
    particle.Integrate(c.dt);
    EXPECT_EQ(particle.velocity, c.expectedVelocity);
    EXPECT_EQ(particle.position, c.expectedPosition);
    EXPECT_EQ(particle.force, c.force) << "integration leaves the force to the next ClearForces";
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleIntegrationTest, ::testing::ValuesIn(kIntegrationCases),
                         [](const ::testing::TestParamInfo<IntegrationCase>& info) { return info.param.name; });

TEST(ParticleTest, StartsAtRestAndAccumulatesForces)
{
    Particle particle(0xCCC);
    EXPECT_EQ(particle.mass, 0xCCC);
    EXPECT_EQ(particle.position, Vector3());
    EXPECT_EQ(particle.velocity, Vector3());
    EXPECT_EQ(particle.force, Vector3());
    particle.AddForce({1, 2, 3});
    particle.AddForce({10, -20, INT_MAX});
    // By component: 1 + 10 = 11, 2 - 20 = -18, and 3 + INT_MAX passes the top of the range and
    // lands on INT_MIN + 2.
    EXPECT_EQ(particle.force, Vector3(11, -18, INT_MIN + 2));  // sums wrap
    particle.ClearForce();
    EXPECT_EQ(particle.force, Vector3());
}

TEST(ParticleSystemTest, ConstructionMakesCountParticlesOfTheMass)
{
    ParticleSystem system(5, 0x20000);
    EXPECT_EQ(system.count, 5);
    ASSERT_NE(system.particles, nullptr);
    for (int32_t i = 0; i < 5; ++i) {
        Particle* p = system.GetParticle(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p, system.particles[i]);
        EXPECT_EQ(p->mass, 0x20000);
        EXPECT_EQ(p->position, Vector3());
        // Compares with the earlier particles, so that no two slots share one object.
        for (int32_t j = 0; j < i; ++j) {
            EXPECT_NE(system.GetParticle(j), p);
        }
    }
}

TEST(ParticleSystemTest, GetParticleReturnsNullOutsideItsRange)
{
    ParticleSystem system(3, kOne);
    EXPECT_EQ(system.GetParticle(0), system.particles[0]);
    EXPECT_EQ(system.GetParticle(2), system.particles[2]);
    // Both neighbours of the valid range 0 to 2, and the extremes of the index type.
    for (int32_t index : {-1, 3, 4, INT_MIN, INT_MAX}) {
        EXPECT_EQ(system.GetParticle(index), nullptr) << index;
    }
}

TEST(ParticleSystemTest, StepWithoutForcesMovesEveryParticleByItsVelocity)
{
    ParticleSystem system(3, kOne);
    for (int32_t i = 0; i < 3; ++i) {
        // The z velocity of 3 raw units is there for rounding: 3 * 0.5 = 1.5 moves the position by
        // 1.
        system.GetParticle(i)->velocity = {kOne * (i + 1), -kOne, 3};
        // A force left over from before the step is cleared first.
        system.GetParticle(i)->force = {kOne, kOne, kOne};
    }
    system.Step(kHalf);
    for (int32_t i = 0; i < 3; ++i) {
        Particle* p = system.GetParticle(i);
        EXPECT_EQ(p->velocity, Vector3(kOne * (i + 1), -kOne, 3));
        EXPECT_EQ(p->position, Vector3(kHalf * (i + 1), -kHalf, 1));
        EXPECT_EQ(p->force, Vector3());
    }
}

// Records the virtual operations that Step reaches, and adds one force so that the
// order of clear, compute and integrate shows in the result.
class RecordingSystem : public ParticleSystem {
public:
    RecordingSystem() : ParticleSystem(1, kOne) {}
    // Virtual calls in the base destructor no longer reach this class, so the override is run
    // here, while the log still exists. A later release by the base finds nothing left to free.
    ~RecordingSystem() { RecordingSystem::FreeStorage(); }
    void FreeStorage() override
    {
        log.push_back("FreeStorage");
        ParticleSystem::FreeStorage();
    }
    void ClearForces() override
    {
        log.push_back("ClearForces");
        ParticleSystem::ClearForces();
    }
    // Adds to the force already there instead of setting it, so a missing or late ClearForces
    // changes the result.
    void ComputeForces() override
    {
        log.push_back("ComputeForces");
        GetParticle(0)->AddForce({kOne, 0, 0});
    }
    void Integrate(Fixed dt) override
    {
        log.push_back("Integrate");
        ParticleSystem::Integrate(dt);
    }
    std::vector<std::string> log;
};

TEST(ParticleSystemTest, StepRunsTheDerivedClearComputeAndIntegrateInOrder)
{
    RecordingSystem system;
    // Would show up as a y velocity of 5 if it were not cleared before integrating.
    system.GetParticle(0)->force = {0, 5 * kOne, 0};
    system.Step(kOne);
    EXPECT_EQ(system.log, (std::vector<std::string>{"ClearForces", "ComputeForces", "Integrate"}));
    // Mass and step are both 1.0, so a force of 1 gives a velocity of 1, and that velocity a
    // position of 1.
    EXPECT_EQ(system.GetParticle(0)->velocity, Vector3(kOne, 0, 0));
    EXPECT_EQ(system.GetParticle(0)->position, Vector3(kOne, 0, 0));
}

TEST(ParticleSystemTest, FreeStorageTwiceAndThenDestructionFreeEverythingOnce)
{
    // Declared outside the block so that it also counts what the destructor frees.
    ArmedAllocator allocator;
    {
        ParticleSystem system(4, kOne);
        EXPECT_EQ(allocator.allocations, 5);  // the array and four particles
        system.FreeStorage();
        EXPECT_EQ(allocator.frees, 5);
        EXPECT_EQ(system.particles, nullptr);
        // Since the count outlives the storage, code that walks the particles must test the array
        // pointer and not rely on the count.
        EXPECT_EQ(system.count, 4);  // the count stays
        system.FreeStorage();
        // A freed system is safe to use: nothing to visit, nothing to hand out.
        system.Step(kOne);
        EXPECT_EQ(system.GetParticle(0), nullptr);
    }
    EXPECT_EQ(allocator.frees, 5);
}

TEST(ParticleSystemTest, CountBelowOneGivesAnEmptySystem)
{
    // A count below one is stored as 0 and nothing is allocated, so a negative value does not
    // reach the array size.
    for (int32_t count : {0, -1, -40, INT_MIN}) {
        ArmedAllocator allocator;
        {
            ParticleSystem system(count, kOne);
            EXPECT_EQ(system.count, 0) << count;
            EXPECT_EQ(system.particles, nullptr) << count;
            EXPECT_EQ(system.GetParticle(0), nullptr) << count;
            system.Step(kOne);
            system.FreeStorage();
        }
        EXPECT_EQ(allocator.allocations, 0) << count;
    }
}

TEST(ParticleSystemTest, OutOfMemoryAtAnyAllocationLeavesAnEmptySystemAndNoLeak)
{
    constexpr int32_t kCount = 6;
    // Allocation 0 is the array, 1..6 the particles.
    for (long failAt = 0; failAt <= kCount; ++failAt) {
        // With failAt 3, the array and two particles exist when the third particle fails; those
        // three blocks must be given back.
        ArmedAllocator allocator(failAt);
        {
            ParticleSystem system(kCount, kOne);
            EXPECT_EQ(allocator.failures, 1) << failAt;
            // Unlike after FreeStorage, the count drops to 0 here, because the system was not
            // completed.
            EXPECT_EQ(system.count, 0) << failAt;
            EXPECT_EQ(system.particles, nullptr) << failAt;
            EXPECT_EQ(system.GetParticle(0), nullptr) << failAt;
            system.Step(kOne);
        }
        EXPECT_EQ(allocator.Live(), 0) << failAt;
    }
    // Request 7 lies past the last one, number 6, so nothing fails. This confirms that the loop
    // above covered each allocation of the constructor.
    ArmedAllocator beyond(kCount + 1);
    ParticleSystem system(kCount, kOne);
    EXPECT_EQ(beyond.failures, 0);
    EXPECT_EQ(system.count, kCount);
}

}  // namespace
