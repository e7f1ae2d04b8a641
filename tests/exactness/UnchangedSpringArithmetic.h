// The spring physics' arithmetic as it was before the 32-bit targets got their own
// division paths, kept frozen here so that the exactness checks compare the module with
// what it computed before: the general 64-bit division, the square root, and one rope
// step with its operations in the original order. Nothing in the module uses this.
#ifndef DEMO3D_TESTS_UNCHANGED_SPRING_ARITHMETIC_H
#define DEMO3D_TESTS_UNCHANGED_SPRING_ARITHMETIC_H

#include <cstdint>
#include <vector>

namespace unchanged {

// Keeps the low 32 bits, so results too large for 16.16 wrap instead of saturating. Add, Sub and
// Neg wrap in the same way by working on unsigned words.
inline int32_t Low(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Neg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// The shift rounds down, so Mul(-1, 1) is -1 and not 0. Negating before or after a product can
// therefore differ by one, and the signs in the force sums must stay where they are.
inline int32_t Mul(int32_t a, int32_t b) { return Low((static_cast<int64_t>(a) * b) >> 16); }
// Truncates towards zero, unlike Mul: Div(-1, 0x20000) is 0. b must not be zero.
inline int32_t Div(int32_t a, int32_t b) { return Low(static_cast<int64_t>(a) * 65536 / b); }

inline int32_t Sqrt(int32_t x)
{
    int32_t remainder = x;
    int32_t root = 0;
    // The top bit pair is handled before the loop because its bit << 1 would be 2^31, which a
    // signed word cannot hold.
    if (remainder >= 0x40000000) {
        remainder -= 0x40000000;
        root = 0x40000000;
    }
    for (int32_t bit = 0x10000000; bit != 0; bit >>= 2) {
        int32_t trial = root + bit;
        if (trial <= remainder) {
            remainder -= trial;
            root |= bit << 1;
        }
        root >>= 1;
    }
    // Rounds to nearest: for x = 3 the root is 1 with 2 left over, so it becomes 2, while x = 2
    // leaves 1 and stays at 1. A negative x passes no trial and returns 0.
    if (root < remainder) {
        ++root;
    }
    // The root of a 16.16 word needs a factor of 256: 4.0 is 0x40000, its integer root is 512, and
    // 512 << 8 is 0x20000, or 2.0.
    return static_cast<int32_t>(static_cast<uint32_t>(root) << 8);
}

struct Vec {
    int32_t x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {Add(a.x, b.x), Add(a.y, b.y), Add(a.z, b.z)}; }
inline Vec operator-(Vec a, Vec b) { return {Sub(a.x, b.x), Sub(a.y, b.y), Sub(a.z, b.z)}; }
inline Vec operator-(Vec a) { return {Neg(a.x), Neg(a.y), Neg(a.z)}; }
inline Vec operator*(Vec a, int32_t s) { return {Mul(a.x, s), Mul(a.y, s), Mul(a.z, s)}; }
inline Vec operator/(Vec a, int32_t s) { return {Div(a.x, s), Div(a.y, s), Div(a.z, s)}; }
// Components smaller than 256 raw square to 0, and a sum of 32768.0 or more wraps, possibly to a
// negative value.
inline int32_t LengthSquared(Vec a) { return Add(Add(Mul(a.x, a.x), Mul(a.y, a.y)), Mul(a.z, a.z)); }

struct Particle {
    int32_t mass = 0;
    Vec position, velocity, force;
};

struct Rope {
    std::vector<Particle> particles;
    int32_t stiffness = 0, restLength = 0, damping = 0;
    Vec gravity;
    Vec anchorPosition, anchorVelocity;
    int32_t groundStiffness = 0, groundFriction = 0, groundDamping = 0, floorHeight = 0, drag = 0;
};

inline void ApplySpring(const Rope& r, Particle& first, Particle& second)
{
    Vec d = first.position - second.position;
    int32_t lengthSquared = LengthSquared(d);
    Vec f;
    // Compared as squares because Sqrt clears the low 8 bits, so a rest length with any of them
    // set would never match its own root.
    if (lengthSquared != 0 && lengthSquared != Mul(r.restLength, r.restLength)) {
        int32_t length = Sqrt(lengthSquared);
        // A wrapped, negative square has root 0, which must not reach the division.
        if (length != 0) {
            // Dividing first, then scaling by the stretch and the stiffness, fixes where each
            // rounding happens; regrouping changes low bits.
            f = f + ((d / length) * Sub(length, r.restLength)) * Neg(r.stiffness);
        }
    }
    f = f + (-(first.velocity - second.velocity)) * r.damping;
    first.force = first.force + f;
    second.force = second.force + (-f);
}

inline void Step(Rope& r, int32_t dt)
{
    for (Particle& p : r.particles) {
        p.force = Vec();
    }
    // Written as j + 1 so that an empty rope does not wrap size() - 1.
    for (size_t j = 0; j + 1 < r.particles.size(); ++j) {
        ApplySpring(r, r.particles[j], r.particles[j + 1]);
    }
    for (Particle& p : r.particles) {
        const Vec v = p.velocity;
        p.force = p.force + r.gravity * p.mass;
        p.force = p.force + (-v) * r.drag;
        if (p.position.y < r.floorHeight) {
            p.force = p.force + (-Vec{v.x, 0, v.z}) * r.groundFriction;
            // Only downward motion is damped, so the floor does not hold back a particle that is
            // rising.
            if (v.y < 0) {
                p.force = p.force + (-Vec{0, v.y, 0}) * r.groundDamping;
            }
            p.force = p.force + Vec{0, r.groundStiffness, 0} * Sub(r.floorHeight, p.position.y);
        }
    }
    for (Particle& p : r.particles) {
        if (p.mass != 0) {
            p.velocity = p.velocity + (p.force / p.mass) * dt;
        }
        // Uses the velocity just updated, and a particle of mass 0 still drifts with the velocity
        // it has.
        p.position = p.position + p.velocity * dt;
    }
    r.anchorPosition = r.anchorPosition + r.anchorVelocity * dt;
    if (r.anchorPosition.y < r.floorHeight) {
        r.anchorPosition.y = r.floorHeight;
        r.anchorVelocity.y = 0;
    }
    // Particle 0 follows the anchor, replacing what the integration gave it. This comes before the
    // limit checks, so a reversed velocity reaches it one step later.
    if (!r.particles.empty()) {
        r.particles[0].position = r.anchorPosition;
        r.particles[0].velocity = r.anchorVelocity;
    }
    if (r.anchorPosition.x < -0x640000 || r.anchorPosition.x > 0x640000) {
        r.anchorVelocity.x = Neg(r.anchorVelocity.x);
    }
    if (r.anchorPosition.y < -0x320000 || r.anchorPosition.y > 0x960000) {
        r.anchorVelocity.y = Neg(r.anchorVelocity.y);
    }
    if (r.anchorPosition.z < -0x640000 || r.anchorPosition.z > 0x640000) {
        r.anchorVelocity.z = Neg(r.anchorVelocity.z);
    }
}

}  // namespace unchanged

#endif
