// The GL state shared by the scenes of lit, depth-tested solids (the bouncing rooms, the
// model, the block game): each scene sets it up in Init and hands the next scene the
// state it found in Release.
#ifndef DEMO3D_LIT_SOLID_STATE_H
#define DEMO3D_LIT_SOLID_STATE_H

// Smooth shading; depth test, lighting and colour material on; blending off. True when
// glGetError then reports no error (which may be one left by earlier calls).
bool EnterLitSolidState();

// Depth test, lighting and colour material off; blending on.
void LeaveLitSolidState();

#endif
