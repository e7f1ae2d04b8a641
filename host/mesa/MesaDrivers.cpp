/*
 * Walks the loaded libraries and pins those with "_dri.so" in their path.
 */
#include "MesaDrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "LeakChecked.h"

void KeepMesaDriversLoaded()
{
#ifdef DEMO3D_LEAK_CHECKED
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                // RTLD_NOLOAD loads nothing new; RTLD_NODELETE keeps the library through later
                // dlclose calls.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
}
