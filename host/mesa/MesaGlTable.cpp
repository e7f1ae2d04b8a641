/*
 * Builds a constant table of three base entries followed by the GL functions' own addresses, in
 * list order.
 */
#include "MesaGlTable.h"

#include "InterfaceObject.h"

#define DEMO3D_MESA_ENTRY(ret, name, params, args) &::name,

const PlatformGlTable MesaGlTable::table = {
    FacetAddRef<PlatformGl>,
    FacetRelease<PlatformGl>,
    FacetQueryNothing<PlatformGl>,
    DEMO3D_GL_FUNCTIONS(DEMO3D_MESA_ENTRY)};

#undef DEMO3D_MESA_ENTRY

// A table member without a list entry stops the build here.
static_assert(sizeof(PlatformGlTable) == (3 + DEMO3D_GL_FUNCTION_COUNT) * sizeof(void*),
              "the GL table holds the base and every GL function");
