// Point masses in 16.16 fixed point and a container that advances them by explicit
// time steps. The container applies no forces itself; a derived system supplies them.
#ifndef DEMO3D_PARTICLE_SYSTEM_H
#define DEMO3D_PARTICLE_SYSTEM_H

#include <cstdint>

#include "Fixed.h"
#include "Vector3.h"

class FixedDivisor;

struct Particle {
    explicit Particle(Fixed mass_) : mass(mass_), position(), velocity(), force() {}

    void ClearForce() { force = Vector3(); }
    void AddForce(Vector3 f) { force += f; }
    // Semi-implicit Euler: the position advances with the velocity updated in the same call.
    void Integrate(Fixed dt);
    // The same, with the division by the mass through byMass, whose value must be mass.
    void Integrate(Fixed dt, const FixedDivisor& byMass);

    Fixed mass;  // a zero mass takes no acceleration from its force
    Vector3 position;
    Vector3 velocity;
    Vector3 force;
};

// A system that cannot get all of its storage, or is asked for fewer than one particle,
// is empty: count 0 and no particle array. Every operation accepts an empty system, and
// one whose storage has been freed, and then visits no particle.
class ParticleSystem {
public:
    ParticleSystem(int32_t count, Fixed mass);
    // Not virtual: owners destroy a system through its most derived type.
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Frees the particles and their array; count keeps its value. Safe to call again.
    virtual void FreeStorage();
    virtual void ClearForces();
    virtual void ComputeForces();
    virtual void Integrate(Fixed dt);
    // Clears, computes and integrates, each through the virtual table.
    virtual void Step(Fixed dt);

    // Null for an index outside 0..count-1 and once the storage is freed.
    Particle* GetParticle(int32_t index) const;

    int32_t count;
    Particle** particles;

protected:
    // Integrates particles first to count - 1 (the storage must be there); oneMass true
    // says that all of them have particle 0's mass, false that each must be looked at.
    void IntegrateFrom(int32_t first, Fixed dt, bool oneMass);
};

#endif
