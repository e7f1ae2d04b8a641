// The module object the platform receives from the module's one exported entry.
#include "AppletEntry.h"
#include "EntryPoint.h"
#include "Platform.h"

namespace {

struct ModuleObject {
    PlatformModule base;
    uint32_t references;
};

uint32_t AddRefModule(PlatformModule* module) { return ++reinterpret_cast<ModuleObject*>(module)->references; }

uint32_t ReleaseModule(PlatformModule* module)
{
    ModuleObject* object = reinterpret_cast<ModuleObject*>(module);
    if (object->references > 0) {
        --object->references;
    }
    return object->references;
}

int QueryModule(PlatformModule*, PlatformInterfaceId, void** out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    return PLATFORM_NO_CLASS;
}

int CreateModuleInstance(PlatformModule* module, PlatformShell* shell, PlatformClassId classId, void** out)
{
    return CreateApplet(classId, shell, module, out);
}

const PlatformModuleTable moduleTable = {AddRefModule, ReleaseModule, QueryModule, CreateModuleInstance};

// One module object per loaded module; the platform's references keep it, and it owns
// nothing, so it needs no storage of its own.
ModuleObject theModule = {{&moduleTable}, 0};

}  // namespace

extern "C" DEMO3D_EXPORT int AEEMod_Load(PlatformShell* shell, const PlatformHelpers* helpers, PlatformModule** module)
{
    if (module == nullptr) {
        return PLATFORM_FAILURE;
    }
    *module = nullptr;
    if (shell == nullptr || helpers == nullptr) {
        return PLATFORM_FAILURE;
    }
    Platform::InstallHelpers(helpers);
    theModule.references = 1;
    *module = &theModule.base;
    return PLATFORM_SUCCESS;
}
