// A module that starts, draws nothing and breaks the platform's rules on purpose: it
// leaks a tagged block and a file manager, releases its display twice and frees a block
// it never got. The handset must report each of these.
#include <new>

#include "PlatformContract.h"

namespace {

// AEEMod_Load keeps the helper table and hands out the one static module; CreateInstance then
// builds a heap applet, and its start event runs every deliberate fault in a single HandleEvent
// call. The load must come first, because HandleEvent calls through the stored helpers pointer.
// Other events do nothing and return 1.
const PlatformHelpers* helpers = nullptr;

struct Applet {
    // Must stay the first member: AppletOf casts the platform's PlatformApplet pointer straight to
    // Applet, which works only while both share one address.
    PlatformApplet base;
    uint32_t references;
    PlatformShell* shell;
};

Applet* AppletOf(PlatformApplet* applet) { return reinterpret_cast<Applet*>(applet); }

uint32_t AddRefApplet(PlatformApplet* applet) { return ++AppletOf(applet)->references; }

uint32_t ReleaseApplet(PlatformApplet* applet)
{
    Applet* self = AppletOf(applet);
    if (--self->references > 0) {
        return self->references;
    }
    // Gives back the shell reference taken in CreateInstance, while self can still be read.
    self->shell->table->Release(self->shell);
    delete self;
    return 0;
}

int QueryNothing(PlatformApplet*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

int HandleEvent(PlatformApplet* applet, uint16_t event, uint16_t, uint32_t)
{
    if (event != PLATFORM_EVENT_APP_START) {
        return 1;
    }
    PlatformShell* shell = AppletOf(applet)->shell;
    void* block = helpers->Allocate(100);
    helpers->TagAllocation(block, ".\\tests\\MisbehavingModule", 42);

    void* fileManager = nullptr;
    shell->table->CreateInstance(shell, PLATFORM_CLASS_FILE_MANAGER, &fileManager);

    void* display = nullptr;
    shell->table->CreateInstance(shell, PLATFORM_CLASS_DISPLAY, &display);
    auto* held = static_cast<PlatformDisplay*>(display);
    held->table->Release(held);
    // The single CreateInstance above is already answered by the first Release; this one has no
    // reference behind it.
    held->table->Release(held);

    static int notFromTheHeap = 0;
    helpers->Free(&notFromTheHeap);
    return 1;
}

const PlatformAppletTable appletTable = {AddRefApplet, ReleaseApplet, QueryNothing, HandleEvent};

uint32_t AddRefModule(PlatformModule*) { return 1; }
uint32_t ReleaseModule(PlatformModule*) { return 0; }
int QueryModule(PlatformModule*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

int CreateInstance(PlatformModule*, PlatformShell* shell, PlatformClassId, void** out)
{
    // The count starts at 1 for the caller. With nothrow, a failed allocation gives null, reported
    // as a code instead of an exception crossing the C tables.
    auto* applet = new (std::nothrow) Applet{{&appletTable}, 1, shell};
    if (applet == nullptr) {
        return PLATFORM_NO_MEMORY;
    }
    shell->table->AddRef(shell);
    *out = applet;
    return PLATFORM_SUCCESS;
}

const PlatformModuleTable moduleTable = {AddRefModule, ReleaseModule, QueryModule, CreateInstance};
PlatformModule theModule = {&moduleTable};

}  // namespace

extern "C" __attribute__((visibility("default"))) int AEEMod_Load(PlatformShell*, const PlatformHelpers* given,
                                                                   PlatformModule** module)
{
    helpers = given;
    *module = &theModule;
    return PLATFORM_SUCCESS;
}
