// Cost of one frame of the block game: nanoseconds per Draw and GL calls per frame, with
// every GL call going to a table entry that only counts it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "BlockGameScene.h"
#include "CountingGl.h"
#include "FakePlatform.h"
#include "GraphicsBinding.h"

namespace {

void DrawFrames(benchmark::State& state, int filledRows)
{
    FakePlatform platform;
    SetGlInterface(&counting_gl::interface);
    BlockGameScene game(nullptr);
    game.Init();
    std::memset(game.board, 0, sizeof game.board);
    std::memset(game.board, 1, static_cast<size_t>(filledRows) * BlockGameScene::kColumns);
    game.pieceType = 6;  // a T at the top, in the open
    game.pieceRotation = 0;
    game.piecePos = Vector3(5, 17, 0);
    game.nextDrop = UINT32_MAX;  // no gravity: every frame draws the same board

    uint64_t before = counting_gl::calls;
    for (auto _ : state) {
        game.Draw();
        benchmark::ClobberMemory();
    }
    counting_gl::ReportCallsPerIteration(state, before);
    game.Release();
}

void BM_DrawEmptyBoard(benchmark::State& state) { DrawFrames(state, 0); }
void BM_DrawBoardFilledToRow15(benchmark::State& state) { DrawFrames(state, 16); }

BENCHMARK(BM_DrawEmptyBoard);
BENCHMARK(BM_DrawBoardFilledToRow15);

}  // namespace

BENCHMARK_MAIN();
