#include "BlockGameScene.h"

#include <new>

#include "Box.h"
#include "DemoApp.h"
#include "GraphicsApi.h"
#include "LitSolidState.h"
#include "Platform.h"
#include "PlatformContract.h"
#include "Uptime.h"

namespace {

constexpr Fixed kHalf = 0x8000;
constexpr Fixed kCellSize = 0x60000;   // 6.0: one board cell
constexpr Fixed kBarLength = 0x480000;  // 72.0: twelve cells, the floor and the walls
constexpr uint16_t kDropIntervalMs = 300;

const Fixed kPieceColors[BlockGameRules::kPieceCount][3] = {
    {kFixedOne, 0, 0},          // red
    {0, 0, kFixedOne},          // blue
    {0, kFixedOne, 0},          // green
    {kFixedOne, kFixedOne, 0},  // yellow
    {kFixedOne, 0, kFixedOne},  // magenta
    {kFixedOne, kHalf, 0},      // orange
    {kFixedOne, 0, kHalf},      // pink
};

// Whole cells to Fixed board units, defined for negative cells as well.
Fixed CellOffset(int32_t cells) { return FixedFromInt(static_cast<int32_t>(static_cast<uint32_t>(cells) * 6u)); }

}  // namespace

BlockGameScene::BlockGameScene(DemoApp* app_)
    : Scene(),
      BlockGameRules(),
      selfPlay(true),
      app(app_),
      lightColor{kFixedOne, kFixedOne, kFixedOne, kFixedOne},
      lightPosition{kFixedOne, kFixedOne, kFixedOne, 0},
      nextDrop(0),
      dropInterval(kDropIntervalMs),
      cellBox(nullptr),
      frameBar(nullptr)
{
    nextDrop = Platform::Uptime() + dropInterval;
    cellBox = new (std::nothrow) Box(0, 0, 0, kCellSize, kCellSize, kCellSize, 2, true);
    frameBar = new (std::nothrow) Box(0, 0, 0, kBarLength, kCellSize, kCellSize, 1, false);
    Platform::FillMemory(pieceColors, 0, sizeof pieceColors);
    for (int piece = 0; piece < kPieceCount; ++piece) {
        for (int component = 0; component < 3; ++component) {
            if (kPieceColors[piece][component] != 0) {
                pieceColors[piece][component] = kPieceColors[piece][component];
            }
        }
    }
    Spawn();
}

BlockGameScene::~BlockGameScene() { Release(); }

int32_t BlockGameScene::NextPieceType() { return static_cast<int32_t>(static_cast<uint32_t>(Random(6)) >> 16); }

bool BlockGameScene::Init()
{
    return EnterLitSolidState();
}

void BlockGameScene::Release()
{
    LeaveLitSolidState();
    delete cellBox;
    cellBox = nullptr;
    delete frameBar;
    frameBar = nullptr;
}

// --- keys ---

bool BlockGameScene::HandleKey(uint32_t key)
{
    switch (key & 0xFFFF) {
    case PLATFORM_KEY_2:
    case PLATFORM_KEY_UP:
        selfPlay = false;
        Rotate();
        break;
    case PLATFORM_KEY_4:
    case PLATFORM_KEY_LEFT:
        selfPlay = false;
        MoveLeft();
        break;
    case PLATFORM_KEY_6:
    case PLATFORM_KEY_RIGHT:
        selfPlay = false;
        MoveRight();
        break;
    case PLATFORM_KEY_5:
    case PLATFORM_KEY_DOWN:
    case PLATFORM_KEY_SELECT:
        selfPlay = false;
        StepDown();
        break;
    default:
        break;
    }
    return true;
}

// --- drawing ---

void BlockGameScene::Draw()
{
    glEnable(GL_LIGHTING);
    glLightxv(GL_LIGHT1, GL_DIFFUSE, lightColor);
    // Given before the identity below, so the light sits in the current scene's frame.
    glLightxv(GL_LIGHT1, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT1);

    glPushMatrix();
    glLoadIdentity();
    glTranslatex(FixedFromInt(-30), FixedFromInt(-54), FixedFromInt(-150));
    glRotatex(FixedFromInt(15), kFixedOne, 0, 0);

    DrawFrame();

    if (cellBox != nullptr) {
        cellBox->color[0] = kHalf;
        cellBox->color[1] = kHalf;
        cellBox->color[2] = kHalf;
        for (int32_t row = 0; row < kRows; ++row) {
            for (int32_t column = 0; column < kColumns; ++column) {
                if (board[row * kColumns + column] == 0) {
                    continue;
                }
                // A cell hemmed in left, right and above shows only its front face. The top
                // row has nothing above it, so it always shows four faces.
                const bool enclosed = column != 0 && column != kColumns - 1 && row + 1 < kRows &&
                                      board[row * kColumns + column - 1] != 0 &&
                                      board[row * kColumns + column + 1] != 0 &&
                                      board[(row + 1) * kColumns + column] != 0;
                cellBox->frontOnly = enclosed;
                DrawCell(column, row);
                cellBox->frontOnly = false;
            }
        }
    }

    DrawPiece();

    const uint32_t now = Platform::Uptime();
    if (UptimeIsPast(now, nextDrop)) {
        if (selfPlay) {
            const uint32_t choice = static_cast<uint32_t>(Random(10)) >> 16;
            uint32_t key = 0;
            if (choice == 10) {
                key = PLATFORM_KEY_UP;
            } else if (choice >= 8) {
                key = PLATFORM_KEY_LEFT;
            } else if (choice >= 6) {
                key = PLATFORM_KEY_RIGHT;
            }
            // Through the application, so that the current scene sees the move too; it
            // comes back into HandleKey here, which takes it for a player's key.
            if (key != 0 && app != nullptr) {
                app->HandleKey(key);
            }
            selfPlay = true;
        }
        nextDrop = Platform::Uptime() + dropInterval;
        StepDown();
    }

    glPopMatrix();
    glDisable(GL_LIGHT1);
}

void BlockGameScene::DrawFrame()
{
    if (frameBar == nullptr) {
        return;
    }
    frameBar->color[0] = kFixedOne;
    frameBar->color[1] = kFixedOne;
    frameBar->color[2] = kHalf;
    glPushMatrix();
    // The floor lies one row below row 0 and reaches one column beyond each side.
    glTranslatex(FixedFromInt(27), FixedFromInt(-6), FixedFromInt(6));
    frameBar->Draw();
    // Upright walls at x = -6 and, 66 along world x in the turned frame, at x = 60.
    glTranslatex(FixedFromInt(-33), FixedFromInt(39), 0);
    glRotatex(FixedFromInt(90), 0, 0, kFixedOne);
    frameBar->Draw();
    glTranslatex(0, FixedFromInt(-66), 0);
    frameBar->Draw();
    glPopMatrix();
}

void BlockGameScene::DrawPiece()
{
    if (cellBox == nullptr) {
        return;
    }
    cellBox->color[0] = pieceColors[pieceType][0];
    cellBox->color[1] = pieceColors[pieceType][1];
    cellBox->color[2] = pieceColors[pieceType][2];
    int32_t columns[kMaxPieceCells];
    int32_t rows[kMaxPieceCells];
    const int count = PieceCells(columns, rows);
    for (int i = 0; i < count; ++i) {
        DrawCell(columns[i], rows[i]);
    }
}

void BlockGameScene::DrawCell(int32_t column, int32_t row)
{
    if (cellBox == nullptr) {
        return;
    }
    glPushMatrix();
    glTranslatex(CellOffset(column), CellOffset(row), kCellSize);
    cellBox->Draw();
    glPopMatrix();
}
