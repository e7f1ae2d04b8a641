// The fixed-point functions the module exports for other modules on the handset.
#ifndef DEMO3D_FIXED_MATH_H
#define DEMO3D_FIXED_MATH_H

#include "Fixed.h"
#include "Vector3.h"

extern "C" {
// Integer square root of the raw value, rounded to nearest, shifted left by 8; 0 for negatives.
Fixed xxgluSqrtFx(Fixed x);
// out = a x b, each component rounded once; out must not alias a or b.
void xxgluCrossFx(Vector3* out, const Vector3* a, const Vector3* b);
// out = in scaled to (slightly less than) unit length; returns the length, or 0 with out
// an exact copy of in when the length is zero or out of range.
Fixed xxgluUnitFx(const Vector3* in, Vector3* out);
// The column-major viewing matrix for an eye looking at a centre with an up direction.
void xxgluLookAtMatrixFx(Fixed* m, Fixed eyeX, Fixed eyeY, Fixed eyeZ, Fixed centerX, Fixed centerY, Fixed centerZ,
                         Fixed upX, Fixed upY, Fixed upZ);
}

// Normalises v in place as xxgluUnitFx does and returns its length.
Fixed NormalizeInPlace(Vector3& v);

#endif
