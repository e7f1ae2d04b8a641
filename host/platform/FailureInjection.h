// Failures the handset is told to cause, for testing how the applet copes: refusing one
// of the platform services, or failing the N-th platform allocation. Whatever failed
// first (injected, or a real failure a service noted) explains an applet that did not
// start.
#ifndef DEMO3D_HOST_FAILURE_INJECTION_H
#define DEMO3D_HOST_FAILURE_INJECTION_H

#include <cstdint>
#include <set>
#include <string>
#include <vector>

enum class Refusal {
    Gl,
    Egl,
    FileManager,
    Bitmap,
    BitmapInfo,
    NativeWindow,
    EglDisplay,
    EglInitialize,
    EglConfigs,
    EglWindowSurface,
    EglContext,
    EglMakeCurrent,
};

class FailureInjection {
public:
    // The command-line name of each refusal ("gl", "egl-window-surface", ...).
    static const std::vector<std::string>& RefusalNames();
    static bool ParseRefusal(const std::string& name, Refusal* out);
    static const char* Describe(Refusal what);

    void Refuse(Refusal what) { refused.insert(what); }
    // 0 never fails; otherwise the allocation with this 1-based number fails.
    void FailAllocation(uint64_t number) { failingAllocation = number; }

    // True when the service must refuse; the first refusal is remembered.
    bool Refuses(Refusal what);
    // Counts one platform allocation of byteCount; true when it is the one that must fail.
    bool AllocationFails(uint32_t byteCount);
    // A real failure worth naming, when nothing failed before it.
    void Note(const std::string& failure);

    bool AnyFailure() const { return !firstFailure.empty(); }
    // Platform allocations counted so far, the failed one included.
    uint64_t Allocations() const { return allocations; }
    uint64_t FailingAllocation() const { return failingAllocation; }
    const std::string& FirstFailure() const { return firstFailure; }

private:
    std::set<Refusal> refused;
    uint64_t failingAllocation = 0;
    uint64_t allocations = 0;
    std::string firstFailure;
};

#endif
