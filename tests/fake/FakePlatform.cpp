/*
 * Serves the platform's helpers, shell, timers, display and files to the code under test from the
 * state of one FakePlatform. The functions in the tables reach that state through the pointer
 * current, so an instance must exist before any of them is called. CreateInstance hands out the
 * instance's own member objects, and liveObjects and liveBlocks rise and fall with references and
 * allocations, so a test can see what was left unreleased. Time doesn't pass by itself: ArmTimer
 * queues a record and FireTimer delivers it when the test asks.
 */
#include "FakePlatform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "AppletEntry.h"
#include "GraphicsBinding.h"
#include "Platform.h"

namespace {

// Set by the constructor, so the instance built last is the one in use.
FakePlatform* current = nullptr;

// --- helpers ---
void FillMemory(void* destination, int byteValue, size_t count) { std::memset(destination, byteValue, count); }
// Uses memmove, so the two ranges may overlap.
void CopyMemory(void* destination, const void* source, size_t count) { std::memmove(destination, source, count); }

// Fails on request. With allocationsUntilFailure at 2, two calls succeed and count it down to 0,
// the third returns null and sets it back to -1, and later calls succeed again. While
// failAllAllocations is set the countdown stands still.
void* Allocate(uint32_t byteCount)
{
    FakePlatform& p = *current;
    if (p.failAllAllocations) {
        return nullptr;
    }
    if (p.allocationsUntilFailure == 0) {
        p.allocationsUntilFailure = -1;
        return nullptr;
    }
    if (p.allocationsUntilFailure > 0) {
        --p.allocationsUntilFailure;
    }
    // malloc(0) may return null, which a caller would take for a failure, so an empty request gets
    // one byte. The block's recorded size is still 0.
    void* block = std::malloc(byteCount == 0 ? 1 : byteCount);
    if (block != nullptr) {
        p.liveBlocks[block] = {byteCount, "", 0};
        ++p.allocationCount;
    }
    return block;
}

// Returns the block unchanged, so the call can wrap an allocation. A null or unknown pointer isn't
// found in liveBlocks and passes through untagged.
void* TagAllocation(void* block, const char* unit, int line)
{
    auto found = current->liveBlocks.find(block);
    if (found != current->liveBlocks.end()) {
        found->second.unit = unit;
        found->second.line = line;
    }
    return block;
}

void Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    // The entry must go as well as the memory, because the destructor frees every block still
    // listed.
    current->liveBlocks.erase(block);
    std::free(block);
}

// Each started group of four bytes uses up one word, scripted words first. A count of 6 takes two
// words and copies only two bytes of the second.
void RandomBytes(void* buffer, int count)
{
    FakePlatform& p = *current;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < count; i += 4) {
        uint32_t word;
        if (!p.randomWords.empty()) {
            word = static_cast<uint32_t>(p.randomWords.front());
            p.randomWords.pop_front();
        } else {
            // Unsigned arithmetic wraps modulo 2^32, and the next word depends on generatorState
            // alone, so a given state always yields the same sequence.
            p.generatorState = p.generatorState * 1664525u + 1013904223u;
            word = p.generatorState;
        }
        std::memcpy(bytes + i, &word, static_cast<size_t>(std::min(4, count - i)));
    }
}

uint32_t Uptime() { return current->uptime; }

// --- shared base for the plain fake objects ---
template <typename T>
uint32_t AddRefObject(T*)
{
    // The plain objects are members of the FakePlatform and share this one counter. The returned
    // number is fixed and says nothing about how many references exist.
    ++current->liveObjects;
    return 2;
}

template <typename T>
uint32_t ReleaseObject(T*)
{
    // Nothing is destroyed here, and the result stays 1 even when the last reference goes.
    --current->liveObjects;
    return 1;
}

template <typename T>
int QueryNothing(T*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

// --- shell ---
void CancelTimer(PlatformCallback* record)
{
    auto& armed = current->armed;
    // Cancelling a record that isn't armed is harmless: nothing is removed and its cancel fields
    // are simply cleared.
    armed.erase(std::remove(armed.begin(), armed.end(), record), armed.end());
    record->cancelFunction = nullptr;
    record->cancelData = nullptr;
}

int ArmTimer(PlatformShell*, int32_t delayMs, PlatformCallback* record)
{
    FakePlatform& p = *current;
    // Arming an armed record moves it, as a platform timer would.
    CancelTimer(record);
    // Lets the record's owner cancel through the record itself, without going back to the shell.
    record->cancelFunction = CancelTimer;
    record->cancelData = &p;
    // Records queue in the order they were armed. The delay is only noted in lastDelay and doesn't
    // affect which one FireTimer picks.
    p.armed.push_back(record);
    ++p.timersArmed;
    p.lastDelay = delayMs;
    return PLATFORM_SUCCESS;
}

// Declared ahead because shellTable needs its address, while its body needs FakePlatformAccess,
// which is defined further down.
int CreateInstance(PlatformShell*, PlatformClassId classId, void** out);

const PlatformShellTable shellTable = {AddRefObject<PlatformShell>, ReleaseObject<PlatformShell>,
                                       QueryNothing<PlatformShell>, CreateInstance, ArmTimer};

// --- bitmap and display ---
int QueryBitmap(PlatformBitmap*, PlatformInterfaceId id, void** out);
int GetBitmapInfo(PlatformBitmap*, PlatformBitmapInfo* out, int size)
{
    // A size too small for the whole structure is refused before anything is written to the
    // caller's memory.
    if (current->refuseBitmapInfo || size < static_cast<int>(sizeof(PlatformBitmapInfo))) {
        return PLATFORM_FAILURE;
    }
    *out = current->bitmapInfo;
    return PLATFORM_SUCCESS;
}
const PlatformBitmapTable bitmapTable = {AddRefObject<PlatformBitmap>, ReleaseObject<PlatformBitmap>, QueryBitmap,
                                         GetBitmapInfo};

const PlatformInterfaceTable nativeWindowTable = {AddRefObject<PlatformInterface>, ReleaseObject<PlatformInterface>,
                                                  QueryNothing<PlatformInterface>};

int GetDeviceBitmap(PlatformDisplay*, PlatformBitmap** out);
const PlatformDisplayTable displayTable = {AddRefObject<PlatformDisplay>, ReleaseObject<PlatformDisplay>,
                                           QueryNothing<PlatformDisplay>, GetDeviceBitmap};

// --- files ---
uint32_t AddRefFile(PlatformFile*) { return 2; }
// AddRefFile keeps no count, so the first release deletes the file object.
uint32_t ReleaseFile(PlatformFile* file)
{
    --current->liveObjects;
    delete reinterpret_cast<FakePlatform::OpenFile*>(file);
    return 0;
}
int32_t ReadFile(PlatformFile* file, void* buffer, uint32_t count)
{
    // The pointer handed out is to the first member of OpenFile, which is why it can be converted
    // back to the whole object.
    auto* open = reinterpret_cast<FakePlatform::OpenFile*>(file);
    // The position never passes the end, since each read is capped by what remains, so this
    // subtraction can't wrap. Reading a 10-byte file 8 bytes at a time returns 8, 2 and then 0.
    size_t available = open->bytes.size() - open->position;
    size_t n = std::min<size_t>(available, count);
    if (n > 0) {
        std::memcpy(buffer, open->bytes.data() + open->position, n);
    }
    open->position += n;
    return static_cast<int32_t>(n);
}
const PlatformFileTable fileTable = {AddRefFile, ReleaseFile, QueryNothing<PlatformFile>, ReadFile};

PlatformFile* OpenFile(PlatformFileManager*, const char* name, int mode)
{
    FakePlatform& p = *current;
    // Noted before any refusal, so names whose opening fails are listed too.
    if (p.recordOpenedNames) {
        p.openedNames.push_back(name != nullptr ? name : "");
    }
    if (p.refuseFileOpen || name == nullptr || mode != PLATFORM_FILE_READ) {
        return nullptr;
    }
    auto found = p.files.find(name);
    if (found == p.files.end()) {
        return nullptr;
    }
    // Each open gets its own copy of the bytes and its own position, so later changes to files
    // don't reach a file already open.
    auto* open = new FakePlatform::OpenFile{{&fileTable}, &p, found->second, 0};
    ++p.liveObjects;
    return &open->base;
}
const PlatformFileManagerTable fileManagerTable = {AddRefObject<PlatformFileManager>,
                                                   ReleaseObject<PlatformFileManager>,
                                                   QueryNothing<PlatformFileManager>, OpenFile};

}  // namespace

// Friends of the private objects, reached through the current instance.
struct FakePlatformAccess {
    static PlatformBitmap* Bitmap(FakePlatform& p);
    static PlatformInterface* NativeWindow(FakePlatform& p);
    static PlatformFileManager* FileManager(FakePlatform& p);
    static PlatformDisplay* Display(FakePlatform& p) { return p.Display(); }
};

namespace {

int CreateInstance(PlatformShell*, PlatformClassId classId, void** out)
{
    FakePlatform& p = *current;
    *out = nullptr;
    // Checked before the switch, so a refusal changes no reference count and leaves the caller's
    // pointer null.
    if (p.refusedClasses.count(classId) != 0) {
        return PLATFORM_NO_CLASS;
    }
    switch (classId) {
    case PLATFORM_CLASS_GL:
        // GL and EGL references are counted in their recorders, the other classes in liveObjects.
        ++p.gl.references;
        *out = p.gl.Interface();
        return PLATFORM_SUCCESS;
    case PLATFORM_CLASS_EGL:
        ++p.egl.references;
        *out = p.egl.Interface();
        return PLATFORM_SUCCESS;
    case PLATFORM_CLASS_FILE_MANAGER:
        ++p.liveObjects;
        *out = FakePlatformAccess::FileManager(p);
        return PLATFORM_SUCCESS;
    case PLATFORM_CLASS_DISPLAY:
        ++p.liveObjects;
        *out = FakePlatformAccess::Display(p);
        return PLATFORM_SUCCESS;
    default:
        return PLATFORM_NO_CLASS;
    }
}

int QueryBitmap(PlatformBitmap*, PlatformInterfaceId id, void** out)
{
    *out = nullptr;
    if (id != PLATFORM_INTERFACE_NATIVE_WINDOW || current->refuseNativeWindow) {
        return PLATFORM_NO_CLASS;
    }
    ++current->liveObjects;
    *out = FakePlatformAccess::NativeWindow(*current);
    return PLATFORM_SUCCESS;
}

int GetDeviceBitmap(PlatformDisplay*, PlatformBitmap** out)
{
    *out = nullptr;
    if (current->refuseDeviceBitmap) {
        return PLATFORM_FAILURE;
    }
    ++current->liveObjects;
    *out = FakePlatformAccess::Bitmap(*current);
    return PLATFORM_SUCCESS;
}

}  // namespace

FakePlatform::FakePlatform()
    : helpers{::FillMemory, ::CopyMemory, ::Allocate, ::TagAllocation, ::Free, ::RandomBytes, ::Uptime},
      shell{&shellTable},
      display{&displayTable},
      bitmap{&bitmapTable},
      nativeWindow{&nativeWindowTable},
      fileManager{&fileManagerTable}
{
    // Set before the helpers are installed, because they dereference it when called.
    current = this;
    // The recorders start with the reference the fake itself holds.
    gl.references = 0;
    egl.references = 0;
    Platform::InstallHelpers(&helpers);
    // Code under test may draw without going through the application's start-up.
    SetGlInterface(gl.Interface());
    SetEglInterface(egl.Interface());
}

FakePlatform::~FakePlatform()
{
    // Releases what the tested code left allocated, so leaks must be checked before the instance
    // is destroyed.
    for (auto& entry : liveBlocks) {
        std::free(entry.first);
    }
    // An older instance that is destroyed after a newer one was built must not take the newer
    // one's place away.
    if (current == this) {
        current = nullptr;
    }
}

FakePlatform* FakePlatform::Current() { return current; }

size_t FakePlatform::LiveBlocksTagged(const std::string& unit) const
{
    size_t count = 0;
    for (const auto& entry : liveBlocks) {
        count += entry.second.unit == unit ? 1 : 0;
    }
    return count;
}

bool FakePlatform::FireTimer()
{
    if (armed.empty()) {
        return false;
    }
    PlatformCallback* record = armed.front();
    // The record is taken off the list and cleared before its callback runs, so the callback can
    // arm the same record again. Doing this afterwards would wipe out the new arming.
    armed.erase(armed.begin());
    record->cancelFunction = nullptr;
    record->cancelData = nullptr;
    record->notifyFunction(record->notifyData);
    return true;
}

AppletRecord* FakePlatform::CreateApplet()
{
    void* out = nullptr;
    // The leading :: selects the module's global function instead of this member of the same name.
    if (::CreateApplet(PLATFORM_CLASS_DEMO3D_APPLET, Shell(), nullptr, &out) != PLATFORM_SUCCESS) {
        return nullptr;
    }
    return static_cast<AppletRecord*>(out);
}

bool FakePlatform::SendEvent(AppletRecord* applet, uint16_t event, uint16_t wordParam, uint32_t dwordParam)
{
    // Calls through the applet's own function table and turns any nonzero answer into true.
    return applet->base.table->HandleEvent(&applet->base, event, wordParam, dwordParam) != 0;
}

void FakePlatform::ReleaseApplet(AppletRecord* applet) { applet->base.table->Release(&applet->base); }

PlatformBitmap* FakePlatformAccess::Bitmap(FakePlatform& p) { return &p.bitmap; }
PlatformInterface* FakePlatformAccess::NativeWindow(FakePlatform& p) { return &p.nativeWindow; }
PlatformFileManager* FakePlatformAccess::FileManager(FakePlatform& p) { return &p.fileManager; }
