// The GL interface: its table entries are Mesa's OpenGL ES 1.x functions themselves, so
// a module entry point jumps straight into Mesa (a --stats run gives it the counting
// table of GlAccounting instead).
#ifndef DEMO3D_HOST_GL_INTERFACE_H
#define DEMO3D_HOST_GL_INTERFACE_H

#include "InterfaceObject.h"

class GlInterface : public InterfaceObject {
public:
    explicit GlInterface(ObjectCensus& census, const PlatformGlTable* entries = &table);

    PlatformGl* Face() { return &facet.face; }
    static const PlatformGlTable table;

private:
    Facet<PlatformGl> facet;
};

#endif
