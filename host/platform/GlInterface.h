// The GL and EGL interface objects: each exposes a table of functions it is given. The
// handset gives Mesa's OpenGL ES 1.x functions themselves (GlInterface::table), so a
// module entry point jumps straight into Mesa (a --stats run gives the counting table of
// GlAccounting instead), and the EGL adapter's table; the web host gives its own. The
// objects are defined here alone so that a host without Mesa can make them.
#ifndef DEMO3D_HOST_GL_INTERFACE_H
#define DEMO3D_HOST_GL_INTERFACE_H

#include "InterfaceObject.h"

class GlInterface : public InterfaceObject {
public:
    GlInterface(ObjectCensus& census_, const PlatformGlTable* entries) : InterfaceObject(census_, "gl"), facet{{entries}, this}
    {
        RegisterFacet(&facet.face);
    }

    PlatformGl* Face() { return &facet.face; }
    // Mesa's functions (GlInterface.cpp, in the handset only).
    static const PlatformGlTable table;

private:
    Facet<PlatformGl> facet;
};

class EglInterface : public InterfaceObject {
public:
    EglInterface(ObjectCensus& census_, const PlatformEglTable* entries)
        : InterfaceObject(census_, "egl"), facet{{entries}, this}
    {
        RegisterFacet(&facet.face);
    }

    PlatformEgl* Face() { return &facet.face; }

private:
    Facet<PlatformEgl> facet;
};

#endif
