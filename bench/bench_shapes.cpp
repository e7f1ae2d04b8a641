// What one Draw of each shape costs the module: GL calls per draw and nanoseconds per
// draw, once through a GL table whose entries do nothing and once through the unit
// tests' recording GL with its log switched off (which still builds each call's record).
#include <benchmark/benchmark.h>

#include <memory>

#include "Box.h"
#include "CountingGl.h"
#include "FakePlatform.h"
#include "GraphicsBinding.h"
#include "MeshModel.h"
#include "Sphere.h"

namespace {

enum class Table { NoOp, RecordingOff };

// Draws the shape over and over; reports GL calls per draw from the counting table.
template <typename MakeShape>
void DrawLoop(benchmark::State& state, Table table, MakeShape make)
{
    FakePlatform platform;
    std::unique_ptr<Shape> shape = make();
    SetGlInterface(&counting_gl::interface);
    uint64_t before = counting_gl::calls;
    shape->Draw();
    const uint64_t callsPerDraw = counting_gl::calls - before;
    if (table == Table::RecordingOff) {
        platform.gl.recording = false;
        SetGlInterface(platform.gl.Interface());
    }
    for (auto _ : state) {
        shape->Draw();
        benchmark::ClobberMemory();
    }
    state.counters["gl_calls"] = static_cast<double>(callsPerDraw);
    state.counters["draws"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SetGlInterface(platform.gl.Interface());
}

std::unique_ptr<Shape> MakeBox(int16_t mode)
{
    auto box = std::make_unique<Box>(0, 0, 0, 0xA0000, 0xA0000, 0xA0000, mode, false);
    box->SetSpin(1, 1, 1);
    return box;
}

SphereMesh& SharedSphereMesh()
{
    static SphereMesh mesh;
    return mesh;
}

void BM_BoxSolid(benchmark::State& state, Table table)
{
    DrawLoop(state, table, [] { return MakeBox(1); });
}
void BM_BoxOutlined(benchmark::State& state, Table table)
{
    DrawLoop(state, table, [] { return MakeBox(2); });
}
void BM_Sphere(benchmark::State& state, Table table)
{
    DrawLoop(state, table, [] { return std::make_unique<Sphere>(0, 0, 0, &SharedSphereMesh()); });
}
void BM_MeshModel(benchmark::State& state, Table table)
{
    const auto mode = static_cast<int16_t>(state.range(0));
    DrawLoop(state, table, [mode] { return std::make_unique<MeshModel>(0, 0, 0, 0, 0, 0, mode); });
}

BENCHMARK_CAPTURE(BM_BoxSolid, noop, Table::NoOp);
BENCHMARK_CAPTURE(BM_BoxOutlined, noop, Table::NoOp);
BENCHMARK_CAPTURE(BM_Sphere, noop, Table::NoOp);
BENCHMARK_CAPTURE(BM_MeshModel, noop, Table::NoOp)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_BoxSolid, recording_off, Table::RecordingOff);
BENCHMARK_CAPTURE(BM_BoxOutlined, recording_off, Table::RecordingOff);
BENCHMARK_CAPTURE(BM_Sphere, recording_off, Table::RecordingOff);
BENCHMARK_CAPTURE(BM_MeshModel, recording_off, Table::RecordingOff)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

// Building the mesh tables once (a scene's Init does this).
void BM_BuildSpacecraftTables(benchmark::State& state)
{
    for (auto _ : state) {
        auto mesh = std::make_unique<MeshData>();
        benchmark::DoNotOptimize(mesh.get());
    }
}
void BM_BuildSphereTables(benchmark::State& state)
{
    for (auto _ : state) {
        auto mesh = std::make_unique<SphereMesh>();
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_BuildSpacecraftTables);
BENCHMARK(BM_BuildSphereTables);

}  // namespace

BENCHMARK_MAIN();
