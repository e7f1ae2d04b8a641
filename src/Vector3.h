// Three Fixed components laid out tightly, as GL takes them with GL_FIXED.
#ifndef DEMO3D_VECTOR3_H
#define DEMO3D_VECTOR3_H

#include "Fixed.h"

// Every operator works component by component through the Fixed helpers, and sums wrap instead of
// saturating. SpringSystem relies on that: it adds the terms of a force in a different order in
// Step than in ComputeForces and still gets the same bits.
struct Vector3 {
    Fixed x;
    Fixed y;
    Fixed z;

    constexpr Vector3() : x(0), y(0), z(0) {}
    constexpr Vector3(Fixed x_, Fixed y_, Fixed z_) : x(x_), y(y_), z(z_) {}

    Vector3& operator+=(const Vector3& other)
    {
        x = WrapAdd(x, other.x);
        y = WrapAdd(y, other.y);
        z = WrapAdd(z, other.z);
        return *this;
    }

    // Each square is rounded by itself; the three are summed in 32 bits.
    Fixed LengthSquared() const { return WrapAdd(WrapAdd(FixedMul(x, x), FixedMul(y, y)), FixedMul(z, z)); }
};

// Three 4-byte values without padding let an array such as SpringScene's lineVertices serve as a
// plain run of coordinates.
static_assert(sizeof(Vector3) == 12, "Vector3 must be three tightly packed Fixed values");

constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {WrapSub(a.x, b.x), WrapSub(a.y, b.y), WrapSub(a.z, b.z)}; }
constexpr Vector3 operator-(const Vector3& a) { return {WrapNeg(a.x), WrapNeg(a.y), WrapNeg(a.z)}; }
// A product is taken per component in 16.16: 100.0 (0x640000) times a step of 327 gives 32700,
// about 0.5.
constexpr Vector3 operator*(const Vector3& a, Fixed s) { return {FixedMul(a.x, s), FixedMul(a.y, s), FixedMul(a.z, s)}; }
// The divisor is not tested here; SpringForce checks its length against zero before dividing.
constexpr Vector3 operator/(const Vector3& a, Fixed s) { return {FixedDiv(a.x, s), FixedDiv(a.y, s), FixedDiv(a.z, s)}; }
constexpr bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

#endif
