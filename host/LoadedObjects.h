// The shared objects mapped into the handset. Mesa loads its driver when EGL is
// initialised and unloads it again when EGL is terminated; the blocks the driver still
// holds in its globals then look leaked to LeakSanitizer, which can no longer even name
// the module that made them. Pinned, the driver stays mapped until the process ends.
#ifndef DEMO3D_HOST_LOADED_OBJECTS_H
#define DEMO3D_HOST_LOADED_OBJECTS_H

#include <set>
#include <string>

class LoadedObjects {
public:
    // The paths of the objects mapped now.
    static std::set<std::string> Paths();
    // Keeps every object mapped now that is not among `before` mapped until exit.
    static void PinAddedSince(const std::set<std::string>& before);
};

#endif
