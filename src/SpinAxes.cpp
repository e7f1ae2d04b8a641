/*
 * Advances the angles and multiplies the rotations onto the current GL matrix, so callers push and
 * pop the matrix to keep the turn local.
 */
#include "SpinAxes.h"

#include "Fixed.h"
#include "GraphicsApi.h"

void SpinAxes(const int32_t step[3], int32_t angle[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        if (step[axis] <= 0 && angle[axis] == 0) {
            continue;
        }
        // Wraps through unsigned so that an absurd step cannot overflow.
        int32_t turned = WrapAdd(angle[axis], step[axis]);
        if (turned < 0) {
            turned += 360;
        }
        // From 359, a step of 2 gives 361 and so 1; a step of 1 gives 360, which stays.
        if (turned > 360) {
            turned -= 360;
        }
        angle[axis] = turned;
        glRotatex(FixedFromInt(turned), axis == 0 ? kFixedOne : 0, axis == 1 ? kFixedOne : 0,
                  axis == 2 ? kFixedOne : 0);
    }
}
