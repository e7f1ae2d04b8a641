// The abstract application object the applet entry code drives.
#ifndef DEMO3D_APP_BASE_H
#define DEMO3D_APP_BASE_H

#include <cstdint>

class AppBase {
public:
    virtual ~AppBase() {}
    virtual bool HandleKey(uint32_t) { return false; }
    virtual bool Suspend() { return true; }
    virtual bool Resume() { return true; }
};

#endif
