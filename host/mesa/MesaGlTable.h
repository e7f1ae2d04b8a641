// Mesa's OpenGL ES 1.x functions themselves as the GL interface's table, so that a
// module entry point jumps straight into Mesa (a --stats run gives GlAccounting's
// counting table instead).
#ifndef DEMO3D_HOST_MESA_GL_TABLE_H
#define DEMO3D_HOST_MESA_GL_TABLE_H

#include "PlatformContract.h"

class MesaGlTable {
public:
    static const PlatformGlTable table;
};

#endif
