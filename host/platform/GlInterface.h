// The GL and EGL interface objects: each exposes a table of functions it is given, the
// host's own (the handset's are Mesa's, host/mesa/; the web page's its library on WebGL 2).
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
