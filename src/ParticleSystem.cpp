#include "ParticleSystem.h"

#include <new>

#include "FixedDivisor.h"

void Particle::Integrate(Fixed dt)
{
    // Zero mass is excluded by every caller; should one slip through, the force is
    // ignored rather than divided by zero.
    if (mass != 0) {
        velocity += (force / mass) * dt;
    }
    position += velocity * dt;
}

namespace {

// Inlined into the system's loop, where the divisor's fields stay in registers.
__attribute__((always_inline)) inline void IntegrateWith(Particle& p, Fixed dt, const FixedDivisor& byMass)
{
    if (p.mass != 0) {
        p.velocity += byMass.Divide(p.force) * dt;
    }
    p.position += p.velocity * dt;
}

// Every particle, all of one mass whose divisor takes the fast path; the divisor's fields
// stay in registers (a call to the long path, rare, reloads them).
void IntegrateOneMass(Particle* const* particles, int32_t count, Fixed dt, const FixedDivisor::Fast& byMass)
{
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = *particles[i];
        p.velocity.x = WrapAdd(p.velocity.x, FixedMul(byMass.Divide(p.force.x), dt));
        p.velocity.y = WrapAdd(p.velocity.y, FixedMul(byMass.Divide(p.force.y), dt));
        p.velocity.z = WrapAdd(p.velocity.z, FixedMul(byMass.Divide(p.force.z), dt));
        p.position += p.velocity * dt;
    }
}

}  // namespace

void Particle::Integrate(Fixed dt, const FixedDivisor& byMass) { IntegrateWith(*this, dt, byMass); }

ParticleSystem::ParticleSystem(int32_t count_, Fixed mass) : count(0), particles(nullptr)
{
    if (count_ < 1) {
        return;
    }
    particles = new (std::nothrow) Particle*[static_cast<uint32_t>(count_)];
    if (particles == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count_; ++i) {
        particles[i] = new (std::nothrow) Particle(mass);
        if (particles[i] == nullptr) {
            // A partial system would leave callers holding null particles: give back
            // what was made and stay empty.
            for (int32_t made = 0; made < i; ++made) {
                delete particles[made];
            }
            delete[] particles;
            particles = nullptr;
            return;
        }
    }
    count = count_;
}

ParticleSystem::~ParticleSystem() { ParticleSystem::FreeStorage(); }

void ParticleSystem::FreeStorage()
{
    if (particles != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            delete particles[i];
        }
        delete[] particles;
    }
    particles = nullptr;
}

void ParticleSystem::ClearForces()
{
    if (particles == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        particles[i]->ClearForce();
    }
}

void ParticleSystem::ComputeForces() {}

void ParticleSystem::Integrate(Fixed dt)
{
    if (particles == nullptr) {
        return;
    }
    IntegrateFrom(0, dt, false);
}

void ParticleSystem::IntegrateFrom(int32_t first, Fixed dt, bool oneMass)
{
    if constexpr (kWideDivisionIsNative) {
        for (int32_t i = first; i < count; ++i) {
            particles[i]->Integrate(dt);
        }
        return;
    }
    // Ropes give every particle the same mass: its divisor is worked out once a step.
    const Fixed mass = particles[0]->mass;
    for (int32_t i = first; !oneMass && i < count && particles[i]->mass == mass; ++i) {
        oneMass = i + 1 == count;
    }
    if (first >= count) {
        return;
    }
    const FixedDivisor byFirstMass(mass);
    FixedDivisor::Fast fast;
    if (oneMass && byFirstMass.TakeFast(fast)) {
        IntegrateOneMass(particles + first, count - first, dt, fast);
        return;
    }
    for (int32_t i = first; i < count; ++i) {
        Particle* p = particles[i];
        if (p->mass == byFirstMass.Value()) {
            IntegrateWith(*p, dt, byFirstMass);
        } else {
            p->Integrate(dt);
        }
    }
}

void ParticleSystem::Step(Fixed dt)
{
    ClearForces();
    ComputeForces();
    Integrate(dt);
}

Particle* ParticleSystem::GetParticle(int32_t index) const
{
    if (particles == nullptr || index < 0 || index >= count) {
        return nullptr;
    }
    return particles[index];
}
