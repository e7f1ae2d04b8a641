/*
 * Builds the reference-counted applet object the platform holds and passes its events to the
 * application's handler. CreateAppletRecord fills the header and points it at appletTable, through
 * which the platform then calls back. The record starts with one reference of its own and holds
 * one each on the shell, the display and, if given, the module, until the last release returns
 * them.
 */
#include "AppletGlue.h"

#include "Platform.h"

namespace {

// Valid because base is the first member of AppletHeader, so both share one address.
AppletHeader* HeaderOf(PlatformApplet* applet) { return reinterpret_cast<AppletHeader*>(applet); }

uint32_t AddRefApplet(PlatformApplet* applet) { return ++HeaderOf(applet)->references; }

uint32_t ReleaseApplet(PlatformApplet* applet)
{
    AppletHeader* header = HeaderOf(applet);
    if (header->references > 1) {
        return --header->references;
    }
    header->references = 0;
    // The callback runs first, while the display, module and shell are still held and the record
    // is intact.
    if (header->freeApplet != nullptr) {
        header->freeApplet(header);
    }
    if (header->display != nullptr) {
        header->display->table->Release(header->display);
    }
    if (header->module != nullptr) {
        header->module->table->Release(header->module);
    }
    // Read out before the record is freed, since the shell is released after it.
    PlatformShell* shell = header->shell;
    Platform::Free(header);
    if (shell != nullptr) {
        shell->table->Release(shell);
    }
    return 0;
}

int QueryApplet(PlatformApplet*, PlatformInterfaceId, void** out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    return PLATFORM_NO_CLASS;
}

int HandleAppletEvent(PlatformApplet* applet, uint16_t event, uint16_t wordParam, uint32_t dwordParam)
{
    AppletHeader* header = HeaderOf(applet);
    return header->handleEvent(header, event, wordParam, dwordParam) ? 1 : 0;
}

const PlatformAppletTable appletTable = {AddRefApplet, ReleaseApplet, QueryApplet, HandleAppletEvent};

}  // namespace

bool CreateAppletRecord(PlatformClassId classId, PlatformShell* shell, PlatformModule* module, uint32_t recordSize,
                        AppletEventHandler handleEvent, AppletFreeFunction freeApplet, void** out)
{
    if (out == nullptr) {
        return false;
    }
    *out = nullptr;
    // A smaller size would let the header fields below be written past the end of the block.
    if (shell == nullptr || handleEvent == nullptr || recordSize < sizeof(AppletHeader)) {
        return false;
    }
    void* display = nullptr;
    if (shell->table->CreateInstance(shell, PLATFORM_CLASS_DISPLAY, &display) != PLATFORM_SUCCESS || display == nullptr) {
        return false;
    }
    auto* header = static_cast<AppletHeader*>(Platform::Allocate(recordSize, ".\\platform\\AppletGlue", __LINE__));
    if (header == nullptr) {
        static_cast<PlatformDisplay*>(display)->table->Release(static_cast<PlatformDisplay*>(display));
        return false;
    }
    Platform::FillMemory(header, 0, recordSize);
    header->base.table = &appletTable;
    header->references = 1;
    header->classId = classId;
    header->shell = shell;
    shell->table->AddRef(shell);
    header->module = module;
    if (module != nullptr) {
        module->table->AddRef(module);
    }
    // CreateInstance already supplied this reference, so the record takes it over without the
    // AddRef that the shell and module need.
    header->display = static_cast<PlatformDisplay*>(display);
    header->handleEvent = handleEvent;
    header->freeApplet = freeApplet;
    *out = header;
    return true;
}
