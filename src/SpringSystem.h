// A rope of point masses joined by damped springs, under gravity and air drag, above a
// soft floor. Its first particle rides on a kinematic anchor that moves at a settable
// velocity and bounces off the walls of a fixed box.
#ifndef DEMO3D_SPRING_SYSTEM_H
#define DEMO3D_SPRING_SYSTEM_H

#include <cstdint>

#include "Fixed.h"
#include "ParticleSystem.h"
#include "Vector3.h"

struct Spring {
    Spring(Particle* first_, Particle* second_, Fixed stiffness_, Fixed restLength_, Fixed damping_)
        : first(first_), second(second_), stiffness(stiffness_), restLength(restLength_), damping(damping_)
    {
    }

    // Adds the elastic and damping force to first and its opposite to second.
    void Apply();

    Particle* first;   // not owned
    Particle* second;  // not owned
    Fixed stiffness;
    Fixed restLength;
    Fixed damping;
};

// A rope that cannot get all of its particles and springs holds none of them: count 0,
// both arrays null. Stepping it then moves only the anchor.
class SpringSystem final : public ParticleSystem {
public:
    // The anchor's box.
    static constexpr Fixed kWallMinX = -0x640000;  // -100.0
    static constexpr Fixed kWallMaxX = 0x640000;   // 100.0
    static constexpr Fixed kWallMinY = -0x320000;  // -50.0
    static constexpr Fixed kWallMaxY = 0x960000;   // 150.0
    static constexpr Fixed kWallMinZ = -0x640000;  // -100.0
    static constexpr Fixed kWallMaxZ = 0x640000;   // 100.0

    SpringSystem(int32_t count, Fixed mass, Fixed stiffness, Fixed restLength, Fixed damping, Vector3 gravity,
                 Fixed drag, Fixed groundStiffness, Fixed groundFriction, Fixed groundDamping, Fixed floorHeight);
    ~SpringSystem();

    // Frees the particles first, then the springs; safe to call again.
    void FreeStorage() override;
    void ComputeForces() override;
    // Integrates every particle, then moves the anchor and puts particle 0 on it.
    void Integrate(Fixed dt) override;
    // The same as clearing, computing and integrating, in fewer passes over the rope; it
    // relies on spring j joining particles j and j + 1, as the rope is built.
    void Step(Fixed dt) override;

    void SetAnchorVelocity(Vector3 v) { anchorVelocity = v; }

    Spring** springs;  // count - 1 entries; spring j joins particles j and j + 1
    Vector3 gravity;
    Vector3 anchorPosition;
    Vector3 anchorVelocity;
    Fixed groundStiffness;
    Fixed groundFriction;
    Fixed groundDamping;
    Fixed floorHeight;
    Fixed drag;

private:
    int32_t SpringCount() const { return count > 1 ? count - 1 : 0; }
    Vector3 OwnForce(const Particle& p, const Vector3& weight) const;
    Vector3 OwnForceOfItsMass(const Particle& p) const;
    // Moves the anchor by one step, puts particle 0 on it, and bounces it off the walls.
    void MoveAnchor(Fixed dt);
};

#endif
