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

// One component of every particle, all of one mass whose divisor takes the fast path.
// The components never meet in a step, and a pass over one leaves registers enough for
// the divisor's fields.
template <Fixed Vector3::*Component>
void IntegrateComponent(Particle* const* particles, int32_t count, Fixed dt, const FixedDivisor::Fast& byMass)
{
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = *particles[i];
        Fixed& velocity = p.velocity.*Component;
        velocity = WrapAdd(velocity, FixedMul(byMass.Divide(p.force.*Component), dt));
        Fixed& position = p.position.*Component;
        position = WrapAdd(position, FixedMul(velocity, dt));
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
    if constexpr (kWideDivisionIsNative) {
        for (int32_t i = 0; i < count; ++i) {
            particles[i]->Integrate(dt);
        }
        return;
    }
    // Ropes give every particle the same mass: its divisor is worked out once a step.
    const Fixed mass = particles[0]->mass;
    int32_t sameMass = 0;
    while (sameMass < count && particles[sameMass]->mass == mass) {
        ++sameMass;
    }
    const FixedDivisor byFirstMass(mass);
    FixedDivisor::Fast fast;
    if (sameMass == count && byFirstMass.TakeFast(fast)) {
        IntegrateComponent<&Vector3::x>(particles, count, dt, fast);
        IntegrateComponent<&Vector3::y>(particles, count, dt, fast);
        IntegrateComponent<&Vector3::z>(particles, count, dt, fast);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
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
