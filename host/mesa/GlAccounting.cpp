/*
 * Generates a wrapper for each listed GL function and a table of those wrappers, and runs the
 * thread that samples the mark they set. The wrappers raise glCalls while the sampler adds to
 * pending, and Take empties both. glCalls is a plain integer, so wrappers and Take must run on one
 * thread; pending is atomic because the sampler writes it too.
 */
#include "GlAccounting.h"

#include <sys/prctl.h>

#include "GlFunctions.h"
#include "InterfaceObject.h"

uint64_t GlAccounting::glCalls = 0;
std::atomic<uint64_t> GlAccounting::pending{0};

namespace counted_entries {

// The leading :: reaches Mesa's function; without it the wrapper would call itself.
#define DEMO3D_COUNTED_ENTRY(ret, name, params, args) \
    ret GL_APIENTRY name params                       \
    {                                                 \
        GlAccounting::CountCall();                    \
        ThreadMark::InsideGl mark;                    \
        return ::name args;                           \
    }
DEMO3D_GL_FUNCTIONS(DEMO3D_COUNTED_ENTRY)
#undef DEMO3D_COUNTED_ENTRY

}  // namespace counted_entries

#define DEMO3D_TABLE_ENTRY(ret, name, params, args) counted_entries::name,
const PlatformGlTable GlAccounting::countingTable = {
    FacetAddRef<PlatformGl>,
    FacetRelease<PlatformGl>,
    FacetQueryNothing<PlatformGl>,
    DEMO3D_GL_FUNCTIONS(DEMO3D_TABLE_ENTRY)};
#undef DEMO3D_TABLE_ENTRY

GlAccounting::Tally GlAccounting::Take()
{
    // Reading and zeroing in one step loses no sample that arrives meanwhile.
    uint64_t samples = pending.exchange(0, std::memory_order_relaxed);
    Tally tally{glCalls, static_cast<uint32_t>(samples & kCountMask),
                static_cast<uint32_t>((samples >> kCountBits) & kCountMask),
                static_cast<uint32_t>((samples >> (2 * kCountBits)) & kCountMask)};
    glCalls = 0;
    return tally;
}

void GlAccounting::StartSampling(std::chrono::microseconds interval)
{
    if (sampler.joinable()) {
        return;
    }
    // Cleared before the thread starts, or a restart after StopSampling would end at once.
    stopping.store(false);
    sampler = std::thread([this, interval] {
        // The default slack of 50 us would stretch and blur a 100 us interval.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        while (!stopping.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(interval);
            // The total is never below the other two counts, so testing it alone keeps all three
            // within their bits.
            if ((pending.load(std::memory_order_relaxed) & kCountMask) == kCountMask) {
                continue;  // nobody has taken the samples for minutes (a long wait in a window)
            }
            ThreadMark::Where now = ThreadMark::Now();
            // A sample inside GL adds 1 + 2^21, one in Host 1 + 2^42, any other just 1.
            uint64_t sample = 1 | (static_cast<uint64_t>(now == ThreadMark::Where::Gl) << kCountBits) |
                              (static_cast<uint64_t>(now == ThreadMark::Where::Host) << (2 * kCountBits));
            pending.fetch_add(sample, std::memory_order_relaxed);
        }
    });
}

void GlAccounting::StopSampling()
{
    if (!sampler.joinable()) {
        return;
    }
    stopping.store(true);
    // Waits out the sampler's current sleep, so up to about one interval.
    sampler.join();
}
