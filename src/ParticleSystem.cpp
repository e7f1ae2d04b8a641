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

void Particle::Integrate(Fixed dt, const FixedDivisor& byMass)
{
    if (mass != 0) {
        velocity += byMass.Divide(force) * dt;
    }
    position += velocity * dt;
}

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
    const FixedDivisor byFirstMass(particles[0]->mass);
    for (int32_t i = 0; i < count; ++i) {
        Particle* p = particles[i];
        if (p->mass == byFirstMass.Value()) {
            p->Integrate(dt, byFirstMass);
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
