#include "SpringSystem.h"

#include <new>

#include "FixedDivisor.h"
#include "FixedSquareRoot.h"

namespace {

// The force Spring::Apply adds to first. Inlined into the rope's force loop, where a call
// per spring would cost more than some of the arithmetic.
__attribute__((always_inline)) inline Vector3 SpringForce(const Spring& spring, const Particle& first,
                                                          const Particle& second)
{
    const Fixed restLength = spring.restLength;
    Vector3 d = first.position - second.position;
    Fixed lengthSquared = d.LengthSquared();
    Vector3 f;
    // The two squares are rounded differently, so a spring whose length rounds to its
    // rest length exerts no elastic force at all.
    if (lengthSquared != 0 && lengthSquared != FixedMul(restLength, restLength)) {
        const uint32_t root = RoundedRoot(lengthSquared);  // xxgluSqrtFx before its shift
        const Fixed length = static_cast<Fixed>(root << 8);
        if (length != 0) {
            // A 64-bit target's one division instruction is faster than the narrow one.
            const Vector3 direction = kWideDivisionIsNative ? d / length : RootLengthDivisor::OfRoot(root).Divide(d);
            f += (direction * WrapSub(length, restLength)) * WrapNeg(spring.stiffness);
        }
    }
    // The whole relative velocity is damped, not only its part along the spring.
    f += (-(first.velocity - second.velocity)) * spring.damping;
    return f;
}

__attribute__((always_inline)) inline Vector3 SpringForce(const Spring& spring)
{
    return SpringForce(spring, *spring.first, *spring.second);
}

}  // namespace

void Spring::Apply()
{
    const Vector3 f = SpringForce(*this);
    first->AddForce(f);
    second->AddForce(-f);
}

SpringSystem::SpringSystem(int32_t count_, Fixed mass, Fixed stiffness, Fixed restLength, Fixed damping,
                           Vector3 gravity_, Fixed drag_, Fixed groundStiffness_, Fixed groundFriction_,
                           Fixed groundDamping_, Fixed floorHeight_)
    : ParticleSystem(count_, mass),
      springs(nullptr),
      gravity(gravity_),
      anchorPosition(),
      anchorVelocity(),
      groundStiffness(groundStiffness_),
      groundFriction(groundFriction_),
      groundDamping(groundDamping_),
      floorHeight(floorHeight_),
      drag(drag_)
{
    Fixed x = 0;
    for (int32_t i = 0; i < count; ++i) {
        particles[i]->position = Vector3(x, 0, 0);
        x = WrapAdd(x, restLength);
    }

    const int32_t springCount = SpringCount();
    if (springCount == 0) {
        return;
    }
    springs = new (std::nothrow) Spring*[static_cast<uint32_t>(springCount)];
    bool complete = springs != nullptr;
    for (int32_t j = 0; complete && j < springCount; ++j) {
        springs[j] = new (std::nothrow) Spring(particles[j], particles[j + 1], stiffness, restLength, damping);
        if (springs[j] == nullptr) {
            for (int32_t made = 0; made < j; ++made) {
                delete springs[made];
            }
            delete[] springs;
            springs = nullptr;
            complete = false;
        }
    }
    if (!complete) {
        // A rope with some springs missing would fall apart; keep nothing instead.
        ParticleSystem::FreeStorage();
        count = 0;
    }
}

SpringSystem::~SpringSystem() { SpringSystem::FreeStorage(); }

void SpringSystem::FreeStorage()
{
    ParticleSystem::FreeStorage();
    if (springs != nullptr) {
        const int32_t springCount = SpringCount();
        for (int32_t j = 0; j < springCount; ++j) {
            delete springs[j];
        }
        delete[] springs;
    }
    springs = nullptr;
}

// The forces on a particle besides the springs': its weight (the caller's, for the
// particle's mass), air drag, and below the floor its friction, damping and push.
__attribute__((always_inline)) inline Vector3 SpringSystem::OwnForce(const Particle& p, const Vector3& weight) const
{
    const Vector3 v = p.velocity;
    Vector3 own = weight;
    own += (-v) * drag;
    if (p.position.y < floorHeight) {
        own += (-Vector3(v.x, 0, v.z)) * groundFriction;
        if (v.y < 0) {
            own += (-Vector3(0, v.y, 0)) * groundDamping;
        }
        own += Vector3(0, groundStiffness, 0) * WrapSub(floorHeight, p.position.y);
    }
    return own;
}

// Kept out of line: in the rope's pass, where the particles share one weight, working it
// out again here would crowd the registers.
__attribute__((noinline)) Vector3 SpringSystem::OwnForceOfItsMass(const Particle& p) const
{
    return OwnForce(p, gravity * p.mass);
}

void SpringSystem::ComputeForces()
{
    // Springs and particles are freed together, but each is checked on its own.
    if (springs != nullptr) {
        const int32_t springCount = SpringCount();
        for (int32_t j = 0; j < springCount; ++j) {
            Spring* spring = springs[j];
            const Vector3 f = SpringForce(*spring);
            spring->first->AddForce(f);
            spring->second->AddForce(-f);
        }
    }
    if (particles == nullptr) {
        return;
    }
    // A particle's own forces are summed before they are added to it: every sum wraps, so
    // the order of the terms changes no bit of the force.
    // A rope's particles share one mass, so gravity's force is worked out again only when
    // the mass changes.
    Fixed weighedMass = particles[0]->mass;
    Vector3 weight = gravity * weighedMass;
    for (int32_t i = 0; i < count; ++i) {
        Particle* p = particles[i];
        if (p->mass != weighedMass) {
            weighedMass = p->mass;
            weight = gravity * weighedMass;
        }
        p->AddForce(OwnForce(*p, weight));
    }
}

void SpringSystem::Step(Fixed dt)
{
    // A 64-bit target keeps the separate passes: with its one-instruction division they
    // take fewer instructions than the one pass, whose values crowd its registers.
    if (kWideDivisionIsNative || springs == nullptr || particles == nullptr) {
        ParticleSystem::Step(dt);
        return;
    }
    // Spring j joins particles j and j + 1, so a particle's force is whole once the spring
    // after it is done: one pass along the rope sets every force, each summed once instead
    // of cleared and added to spring by spring. Every sum wraps, so the order of the terms
    // changes no bit. Then the integration, from particle 1: the anchor's position and
    // velocity replace particle 0's.
    const int32_t last = count - 1;
    const Fixed mass = particles[0]->mass;
    const Vector3 weight = gravity * mass;
    bool oneMass = true;
    Vector3 fromBefore;  // the force of the spring before on its second particle
    Particle* p = particles[0];
    for (int32_t j = 0; j < last; ++j) {
        Particle* next = particles[j + 1];
        Vector3 force = fromBefore;
        if (__builtin_expect(p->mass == mass, 1)) {
            force += OwnForce(*p, weight);
        } else {
            oneMass = false;
            force += OwnForceOfItsMass(*p);
        }
        const Vector3 f = SpringForce(*springs[j], *p, *next);
        force += f;
        fromBefore = -f;
        p->force = force;
        p = next;
    }
    if (p->mass != mass) {
        oneMass = false;
    }
    fromBefore += OwnForceOfItsMass(*p);
    p->force = fromBefore;
    IntegrateFrom(1, dt, oneMass);
    MoveAnchor(dt);
}

void SpringSystem::Integrate(Fixed dt)
{
    ParticleSystem::Integrate(dt);
    MoveAnchor(dt);
}

void SpringSystem::MoveAnchor(Fixed dt)
{
    anchorPosition += anchorVelocity * dt;
    if (anchorPosition.y < floorHeight) {
        anchorPosition.y = floorHeight;
        anchorVelocity.y = 0;
    }
    if (Particle* head = GetParticle(0)) {
        head->position = anchorPosition;
        head->velocity = anchorVelocity;
    }
    // The position is not clamped: the reversed velocity takes effect from the next step.
    if (anchorPosition.x < kWallMinX || anchorPosition.x > kWallMaxX) {
        anchorVelocity.x = WrapNeg(anchorVelocity.x);
    }
    if (anchorPosition.y < kWallMinY || anchorPosition.y > kWallMaxY) {
        anchorVelocity.y = WrapNeg(anchorVelocity.y);
    }
    if (anchorPosition.z < kWallMinZ || anchorPosition.z > kWallMaxZ) {
        anchorVelocity.z = WrapNeg(anchorVelocity.z);
    }
}
