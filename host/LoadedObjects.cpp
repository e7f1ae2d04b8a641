#include "LoadedObjects.h"

#include <dlfcn.h>
#include <link.h>

std::set<std::string> LoadedObjects::Paths()
{
    std::set<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            }
            return 0;
        },
        &paths);
    return paths;
}

void LoadedObjects::PinAddedSince(const std::set<std::string>& before)
{
    for (const std::string& path : Paths()) {
        if (before.count(path) != 0) {
            continue;
        }
        // RTLD_NOLOAD only takes a reference to what is already mapped; RTLD_NODELETE
        // makes every later dlclose of it leave it in place. The reference is kept.
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
