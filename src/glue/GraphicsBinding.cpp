#include "GraphicsBinding.h"

// The entry points read these on every call; they do not own the interfaces.
extern "C" {
extern PlatformGl* demo3d_currentGl __attribute__((visibility("hidden")));
extern PlatformEgl* demo3d_currentEgl __attribute__((visibility("hidden")));
}

void SetGlInterface(PlatformGl* gl) { demo3d_currentGl = gl; }
void SetEglInterface(PlatformEgl* egl) { demo3d_currentEgl = egl; }
