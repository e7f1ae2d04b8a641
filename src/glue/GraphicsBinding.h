// Points the module's exported GL and EGL functions at the platform's interfaces.
// The interfaces are not owned here; every call after a setter goes to the new one.
#ifndef DEMO3D_GRAPHICS_BINDING_H
#define DEMO3D_GRAPHICS_BINDING_H

#include "PlatformContract.h"

void SetGlInterface(PlatformGl* gl);
void SetEglInterface(PlatformEgl* egl);

#endif
