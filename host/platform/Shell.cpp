/*
 * Hands out the platform's objects by class and keeps the timers that the applet arms through the
 * shell's function table. Calls enter by the static thunks, which mark the thread as the host's
 * and refuse a shell that is no longer alive before they reach CreateInstance or TimerQueue::Arm.
 * The queue holds bare pointers to the applet's records, and an armed record's cancel function and
 * data lead back to the queue; so a record must stay valid until it fires, is cancelled or is
 * forgotten.
 */
#include "Shell.h"

#include <algorithm>

#include "Clock.h"
#include "Display.h"
#include "FailureInjection.h"
#include "FileManager.h"
#include "GlInterface.h"
#include "ThreadMark.h"

// --- timers ---

TimerQueue::TimerQueue(Clock& clock_) : clock(clock_) {}

bool TimerQueue::Arm(int32_t delayMs, PlatformCallback* record)
{
    if (record == nullptr) {
        return false;
    }
    // A record has at most one entry. Arming it again takes a new arming number too, so it goes
    // behind the others due at the same moment.
    Disarm(record);
    // A negative delay counts as 0: the record is due at once, but still fires from FireNext and
    // not from here.
    uint64_t delay = delayMs > 0 ? static_cast<uint64_t>(delayMs) : 0;
    timers.push_back(Timer{record, clock.NowMs() + delay, ++armings});
    record->cancelFunction = &TimerQueue::Cancel;
    record->cancelData = this;
    return true;
}

bool TimerQueue::Armed(const PlatformCallback* record) const
{
    return std::any_of(timers.begin(), timers.end(), [record](const Timer& timer) { return timer.record == record; });
}

bool TimerQueue::NextDueMs(uint64_t* dueMs) const
{
    if (timers.empty()) {
        return false;
    }
    auto first = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.dueMs < b.dueMs; });
    *dueMs = first->dueMs;
    return true;
}

// Leaves the record's cancel fields as they are: Arm sets them afresh afterwards, Cancel clears
// them.
bool TimerQueue::Disarm(PlatformCallback* record)
{
    auto found = std::find_if(timers.begin(), timers.end(), [record](const Timer& timer) { return timer.record == record; });
    if (found == timers.end()) {
        return false;
    }
    timers.erase(found);
    return true;
}

void TimerQueue::Cancel(PlatformCallback* record)
{
    if (record == nullptr) {
        return;
    }
    // Null once the timer has fired or was cancelled, so cancelling a second time does nothing.
    auto* queue = static_cast<TimerQueue*>(record->cancelData);
    if (queue != nullptr) {
        queue->Disarm(record);
    }
    record->cancelFunction = nullptr;
    record->cancelData = nullptr;
}

bool TimerQueue::FireNext()
{
    if (timers.empty()) {
        return false;
    }
    // The arming number breaks ties: of two records due at 500 with numbers 3 and 7, number 3
    // fires first.
    auto first = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
    });
    // The wait must not arm or disarm timers, since first points into the vector and is used again
    // below.
    if (!clock.WaitUntil(first->dueMs)) {
        return false;
    }
    // Copied out because erasing ends the iterator's life.
    Timer due = *first;
    timers.erase(first);
    // Disarmed before the call, so that the callback may arm the record again.
    PlatformCallback* record = due.record;
    record->cancelFunction = nullptr;
    record->cancelData = nullptr;
    if (record->notifyFunction != nullptr) {
        ThreadMark::InsideApplet applet;
        firing = true;
        record->notifyFunction(record->notifyData);
        firing = false;
    }
    return true;
}

// --- shell ---

const PlatformShellTable Shell::table = {FacetAddRef<PlatformShell>, FacetRelease<PlatformShell>,
                                         FacetQueryNothing<PlatformShell>, &Shell::CreateInstanceThunk,
                                         &Shell::ArmTimerThunk};

// services is declared before timers, so it is already filled when timers takes its clock from it;
// the clock must outlive the shell.
Shell::Shell(ObjectCensus& census_, Services services_)
    : InterfaceObject(census_, "shell"), facet{{&table}, this}, services(std::move(services_)), timers(*services.clock)
{
    RegisterFacet(&facet.face);
}

int Shell::CreateInstance(PlatformClassId classId, void** out)
{
    if (out == nullptr) {
        return PLATFORM_FAILURE;
    }
    *out = nullptr;
    FailureInjection& failures = *services.failures;
    // No exception may pass through the function table into the applet, so whatever a constructor
    // throws becomes a result code, with *out null.
    try {
        switch (classId) {
        case PLATFORM_CLASS_GL:
            if (failures.Refuses(Refusal::Gl)) {
                return PLATFORM_NO_CLASS;
            }
            *out = census.Make<GlInterface>(services.glTable)->Face();
            return PLATFORM_SUCCESS;
        case PLATFORM_CLASS_EGL:
            if (failures.Refuses(Refusal::Egl)) {
                return PLATFORM_NO_CLASS;
            }
            *out = census.Make<EglInterface>(services.eglTable)->Face();
            return PLATFORM_SUCCESS;
        case PLATFORM_CLASS_FILE_MANAGER: {
            if (failures.Refuses(Refusal::FileManager)) {
                return PLATFORM_NO_CLASS;
            }
            FileManager* manager = census.Make<FileManager>(services.fileRoot, services.fileLog);
            // The object exists before its folder is known to open, so a failure has to release it
            // here; the caller gets no pointer to do it with.
            if (!manager->Usable()) {
                manager->Release();
                failures.Note("the handset could not open the module's folder " + services.fileRoot);
                return PLATFORM_FAILURE;
            }
            *out = manager->Face();
            return PLATFORM_SUCCESS;
        }
        case PLATFORM_CLASS_DISPLAY:
            *out = census.Make<Display>(failures, *services.deviceBitmap)->Face();
            return PLATFORM_SUCCESS;
        default:
            return PLATFORM_NO_CLASS;
        }
    } catch (...) {
        *out = nullptr;
        return PLATFORM_NO_MEMORY;
    }
}

int Shell::CreateInstanceThunk(PlatformShell* self, PlatformClassId classId, void** out)
{
    ThreadMark::InsideHost handset;
    Shell* shell = OwnerOf<Shell>(self);
    // Checked before any service is touched; out is tested here as well, because CreateInstance's
    // own test is not reached.
    if (!shell->Alive()) {
        shell->census.NoteStaleUse(*shell, "create-instance");
        if (out != nullptr) {
            *out = nullptr;
        }
        return PLATFORM_FAILURE;
    }
    return shell->CreateInstance(classId, out);
}

int Shell::ArmTimerThunk(PlatformShell* self, int32_t delayMs, PlatformCallback* record)
{
    ThreadMark::InsideHost handset;
    Shell* shell = OwnerOf<Shell>(self);
    if (!shell->Alive()) {
        shell->census.NoteStaleUse(*shell, "arm-timer");
        return PLATFORM_FAILURE;
    }
    try {
        return shell->timers.Arm(delayMs, record) ? PLATFORM_SUCCESS : PLATFORM_FAILURE;
    } catch (...) {
        return PLATFORM_NO_MEMORY;
    }
}
