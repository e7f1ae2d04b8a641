/*
 * Exports the GL functions as forwarders into the current interface's table; SetGlInterface must
 * run before any is called.
 */
#include "EntryPoint.h"
#include "GraphicsBinding.h"

namespace {
PlatformGl* currentGl = nullptr;
}

void SetGlInterface(PlatformGl* gl) { currentGl = gl; }

extern "C" {

#define DEMO3D_GL_ENTRY_POINT(ret, name, params, args) \
    DEMO3D_EXPORT ret GL_APIENTRY name params { return currentGl->table->name args; }
DEMO3D_GL_FUNCTIONS(DEMO3D_GL_ENTRY_POINT)
#undef DEMO3D_GL_ENTRY_POINT

}
