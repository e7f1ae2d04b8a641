// Cost of one frame of the block game: nanoseconds per Draw and GL calls per frame, with
// every GL call going to a table entry that only counts it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "BlockGameScene.h"
#include "FakePlatform.h"
#include "GlFunctions.h"
#include "GraphicsBinding.h"

namespace {

uint64_t glCalls = 0;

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
    ret GL_APIENTRY Counting_##name params          \
    {                                               \
        ++glCalls;                                  \
        Ignore args;                                \
        return Zero<ret>();                         \
    }
DEMO3D_GL_FUNCTIONS(DEMO3D_COUNTING_GL)
#undef DEMO3D_COUNTING_GL

uint32_t AddRef(PlatformGl*) { return 1; }
uint32_t Release(PlatformGl*) { return 1; }
int Query(PlatformGl*, PlatformInterfaceId, void** out)
{
    *out = nullptr;
    return PLATFORM_NO_CLASS;
}

#define DEMO3D_TABLE_ENTRY(ret, name, params, args) Counting_##name,
const PlatformGlTable countingTable = {AddRef, Release, Query, DEMO3D_GL_FUNCTIONS(DEMO3D_TABLE_ENTRY)};
#undef DEMO3D_TABLE_ENTRY
PlatformGl countingGl = {&countingTable};

void DrawFrames(benchmark::State& state, int filledRows)
{
    FakePlatform platform;
    SetGlInterface(&countingGl);
    BlockGameScene game(nullptr);
    game.Init();
    std::memset(game.board, 0, sizeof game.board);
    std::memset(game.board, 1, static_cast<size_t>(filledRows) * BlockGameScene::kColumns);
    game.pieceType = 6;  // a T at the top, in the open
    game.pieceRotation = 0;
    game.piecePos = Vector3(5, 17, 0);
    game.nextDrop = UINT32_MAX;  // no gravity: every frame draws the same board

    glCalls = 0;
    for (auto _ : state) {
        game.Draw();
        benchmark::ClobberMemory();
    }
    state.counters["gl_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(glCalls) / static_cast<double>(state.iterations()));
    game.Release();
}

void BM_DrawEmptyBoard(benchmark::State& state) { DrawFrames(state, 0); }
void BM_DrawBoardFilledToRow15(benchmark::State& state) { DrawFrames(state, 16); }

BENCHMARK(BM_DrawEmptyBoard);
BENCHMARK(BM_DrawBoardFilledToRow15);

}  // namespace

BENCHMARK_MAIN();
