#include "../EntryPoint.h"
#include "../GraphicsBinding.h"

// Portable form for targets without the hand-written entry points; the compiler may
// add argument extensions that the assembly form avoids.
extern "C" PlatformGl* demo3d_currentGl __attribute__((visibility("hidden")));
PlatformGl* demo3d_currentGl = nullptr;

extern "C" {

#define DEMO3D_GL_ENTRY_POINT(ret, name, params, args) \
    DEMO3D_EXPORT ret GL_APIENTRY name params { return demo3d_currentGl->table->name args; }
DEMO3D_GL_FUNCTIONS(DEMO3D_GL_ENTRY_POINT)
#undef DEMO3D_GL_ENTRY_POINT

}
