// The per-frame turn shared by spinning nodes and boxes.
#ifndef DEMO3D_SPIN_AXES_H
#define DEMO3D_SPIN_AXES_H

#include <cstdint>

// For x, y, z in turn: an axis that has a positive step or a non-zero angle advances its
// angle by the step, wraps it once into 0..360 (360 itself stays, a full turn is drawn)
// and issues glRotatex about that axis. An idle axis issues nothing.
void SpinAxes(const int32_t step[3], int32_t angle[3]);

#endif
