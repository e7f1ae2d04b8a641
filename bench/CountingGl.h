// A GL interface for the benchmarks whose entries do nothing but count their calls, so
// that a benchmark measures the module's own work and can report GL calls per frame.
// Every entry returns zero (GL_NO_ERROR from glGetError) and writes through no pointer.
#ifndef DEMO3D_BENCH_COUNTING_GL_H
#define DEMO3D_BENCH_COUNTING_GL_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>

#include "GlFunctions.h"
#include "PlatformContract.h"

namespace counting_gl {

inline uint64_t calls = 0;

template <typename... Args>
void Ignore(Args&&...)
{
}

template <typename R>
R Zero()
{
    if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

#define DEMO3D_COUNTING_GL(ret, name, params, args) \
    inline ret GL_APIENTRY name params              \
    {                                               \
        ++calls;                                    \
        Ignore args;                                \
        return Zero<ret>();                         \
    }
DEMO3D_GL_FUNCTIONS(DEMO3D_COUNTING_GL)
#undef DEMO3D_COUNTING_GL

inline uint32_t AddRef(PlatformGl*) { return 1; }
inline uint32_t Release(PlatformGl*) { return 1; }
inline int Query(PlatformGl*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

#define DEMO3D_TABLE_ENTRY(ret, name, params, args) name,
inline const PlatformGlTable table = {AddRef, Release, Query, DEMO3D_GL_FUNCTIONS(DEMO3D_TABLE_ENTRY)};
#undef DEMO3D_TABLE_ENTRY
inline PlatformGl interface = {&table};

// GL calls per iteration of the benchmark's loop, counted from `before`.
inline void ReportCallsPerIteration(benchmark::State& state, uint64_t before, const char* name = "gl_calls_per_frame")
{
    state.counters[name] = benchmark::Counter(static_cast<double>(calls - before), benchmark::Counter::kAvgIterations);
}

}  // namespace counting_gl

#endif
