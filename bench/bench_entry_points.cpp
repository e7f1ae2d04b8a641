// What the module's GL entry points add to a call. The same empty function (it has a
// side effect the compiler must keep, and is never inlined) is called three ways:
//   direct: by its name;
//   through a function pointer: loaded from the table each time, as a caller that holds
//     the table would call it;
//   through the entry point: the module's exported glColor4x, which loads the current
//     interface and its table and jumps through the slot.
// Each iteration makes kCalls calls; per_call is the time of one.
#include <benchmark/benchmark.h>

#include "CountingGl.h"
#include "GraphicsBinding.h"

namespace {

constexpr int kCalls = 16;

[[gnu::noinline]] void GL_APIENTRY EmptyColor4x(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha)
{
    asm volatile("" : : "r"(red), "r"(green), "r"(blue), "r"(alpha));
}

PlatformGlTable MakeTable()
{
    PlatformGlTable table = counting_gl::table;
    table.glColor4x = EmptyColor4x;
    return table;
}

PlatformGlTable emptyColorTable = MakeTable();
PlatformGl emptyColorGl = {&emptyColorTable};

void ReportPerCall(benchmark::State& state)
{
    state.counters["per_call"] =
        benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DirectCall(benchmark::State& state)
{
    GLfixed value = 0x8000;
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            benchmark::DoNotOptimize(value);
            EmptyColor4x(value, value, value, value);
        }
    }
    ReportPerCall(state);
}

void BM_ThroughFunctionPointer(benchmark::State& state)
{
    GLfixed value = 0x8000;
    const PlatformGlTable* table = emptyColorGl.table;
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            benchmark::DoNotOptimize(value);
            // The pointer is read again every call, from memory the compiler cannot see into.
            benchmark::DoNotOptimize(table);
            table->glColor4x(value, value, value, value);
        }
    }
    ReportPerCall(state);
}

void BM_ThroughEntryPoint(benchmark::State& state)
{
    SetGlInterface(&emptyColorGl);
    GLfixed value = 0x8000;
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            benchmark::DoNotOptimize(value);
            glColor4x(value, value, value, value);
        }
    }
    ReportPerCall(state);
}

BENCHMARK(BM_DirectCall);
BENCHMARK(BM_ThroughFunctionPointer);
BENCHMARK(BM_ThroughEntryPoint);

}  // namespace

BENCHMARK_MAIN();
