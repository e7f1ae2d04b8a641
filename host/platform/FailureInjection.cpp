/*
 * Decides whether a platform service or allocation is to fail and keeps the text of the first
 * failure. Refuses looks the service up in the set of refused ones, AllocationFails counts its
 * calls, and both report through Note, which ignores later failures. Names, parsing and
 * descriptions come from one table, so they cannot drift apart.
 */
#include "FailureInjection.h"

namespace {

struct RefusalEntry {
    Refusal what;
    const char* name;
    const char* description;
};

// A Refusal without an entry here cannot be chosen by name, and Describe falls back to its general
// text.
const RefusalEntry kRefusals[] = {
    {Refusal::Gl, "gl", "the handset refused the GL interface"},
    {Refusal::Egl, "egl", "the handset refused the EGL interface"},
    {Refusal::FileManager, "file-manager", "the handset refused the file manager"},
    {Refusal::Bitmap, "bitmap", "the handset refused the device bitmap"},
    {Refusal::BitmapInfo, "bitmap-info", "the handset refused the device bitmap's information"},
    {Refusal::NativeWindow, "native-window", "the handset refused the native window"},
    {Refusal::EglDisplay, "egl-display", "the handset refused the EGL display"},
    {Refusal::EglInitialize, "egl-initialize", "the handset refused to initialise EGL"},
    {Refusal::EglConfigs, "egl-configs", "the handset offered no EGL configuration"},
    {Refusal::EglWindowSurface, "egl-window-surface", "the handset refused the EGL window surface"},
    {Refusal::EglContext, "egl-context", "the handset refused the EGL context"},
    {Refusal::EglMakeCurrent, "egl-make-current", "the handset refused to make the EGL context current"},
};

}  // namespace

const std::vector<std::string>& FailureInjection::RefusalNames()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const RefusalEntry& entry : kRefusals) {
            list.emplace_back(entry.name);
        }
        return list;
    }();
    return names;
}

bool FailureInjection::ParseRefusal(const std::string& name, Refusal* out)
{
    for (const RefusalEntry& entry : kRefusals) {
        if (name == entry.name) {
            *out = entry.what;
            return true;
        }
    }
    // An unknown name leaves out as it was; the match is exact, case included.
    return false;
}

const char* FailureInjection::Describe(Refusal what)
{
    for (const RefusalEntry& entry : kRefusals) {
        if (entry.what == what) {
            return entry.description;
        }
    }
    return "the handset refused a service";
}

bool FailureInjection::Refuses(Refusal what)
{
    if (refused.count(what) == 0) {
        return false;
    }
    // Noted only when a refused service is really asked for, not when the refusal is set up.
    Note(Describe(what));
    return true;
}

bool FailureInjection::AllocationFails(uint32_t byteCount)
{
    // Counting before comparing makes the number 1-based: with 3, the third call fails and the
    // fourth succeeds again.
    ++allocations;
    if (failingAllocation == 0 || allocations != failingAllocation) {
        return false;
    }
    Note("the handset failed platform allocation number " + std::to_string(failingAllocation) + " (" +
         std::to_string(byteCount) + (byteCount == 1 ? " byte)" : " bytes)"));
    return true;
}

void FailureInjection::Note(const std::string& failure)
{
    if (firstFailure.empty()) {
        firstFailure = failure;
    }
}
