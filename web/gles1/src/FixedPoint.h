// The 16.16 fixed-point values of the GL entry points as floats.
#ifndef DEMO3D_ES1_FIXED_POINT_H
#define DEMO3D_ES1_FIXED_POINT_H

#include "GlFunctions.h"

namespace es1 {

inline float FromFixed(GLfixed value)
{
    return static_cast<float>(value) * (1.0f / 65536.0f);
}

}  // namespace es1

#endif
