// A module whose AEEMod_Load says it succeeded and hands out no module object.
#include "PlatformContract.h"

extern "C" __attribute__((visibility("default"))) int AEEMod_Load(PlatformShell*, const PlatformHelpers*,
                                                                   PlatformModule** module)
{
    *module = nullptr;
    return PLATFORM_SUCCESS;
}
