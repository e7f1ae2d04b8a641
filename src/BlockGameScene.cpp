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
constexpr int32_t kSpawnColumn = 5;
constexpr int32_t kSpawnRow = 17;
constexpr int kPieceCount = 7;

// Rotation states per piece; the unused entries of the shape table stay 0.
constexpr int32_t kRotationStates[kPieceCount] = {1, 2, 2, 2, 4, 4, 4};

// Bit i of a mask is the cell at column x + (i mod 3) - 1, row y + 1 - (i div 3): bits 0..2
// are the row above the centre, 3..5 the centre row, 6..8 the row below.
const int16_t kPieceShapes[kPieceCount][4] = {
    {0x1B, 0, 0, 0},                                                    // O
    {0x198, 0x5A, 0, 0},                                                // Z
    {0xF0, 0x132, 0, 0},                                                // S
    {BlockGameScene::VerticalBar, BlockGameScene::HorizontalBar, 0, 0},  // I
    {0x78, 0x192, 0x3C, 0x93},                                          // L, turning counter-clockwise
    {0x138, 0xD2, 0x39, 0x96},                                          // J, turning clockwise
    {0xB8, 0x9A, 0x3A, 0xB2},                                           // T, turning clockwise
};

const Fixed kPieceColors[kPieceCount][3] = {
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
      piecePos(kSpawnColumn, kSpawnRow, 0),
      pieceType(0),
      pieceRotation(0),
      selfPlay(true),
      app(app_),
      lightColor{kFixedOne, kFixedOne, kFixedOne, kFixedOne},
      lightPosition{kFixedOne, kFixedOne, kFixedOne, 0},
      nextDrop(0),
      dropInterval(kDropIntervalMs),
      cellBox(nullptr),
      frameBar(nullptr)
{
    Platform::FillMemory(board, 0, sizeof board);
    nextDrop = Platform::Uptime() + dropInterval;
    cellBox = new (std::nothrow) Box(0, 0, 0, kCellSize, kCellSize, kCellSize, 2, true);
    frameBar = new (std::nothrow) Box(0, 0, 0, kBarLength, kCellSize, kCellSize, 1, false);
    for (int piece = 0; piece < kPieceCount; ++piece) {
        for (int state = 0; state < 4; ++state) {
            pieceShapes[piece][state] = kPieceShapes[piece][state];
        }
    }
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

// --- the rules ---

bool BlockGameScene::CellFilled(int32_t column, int32_t row) const
{
    // Above the board is open sky; beside and below it are the walls and the floor.
    if (row >= kRows) {
        return false;
    }
    if (row < 0 || column < 0 || column >= kColumns) {
        return true;
    }
    return board[row * kColumns + column] != 0;
}

int BlockGameScene::PieceCells(int32_t columns[kMaxPieceCells], int32_t rows[kMaxPieceCells]) const
{
    const int32_t x = piecePos.x;
    const int32_t y = piecePos.y;
    const int16_t shape = pieceShapes[pieceType][pieceRotation];
    int count = 0;
    if (shape == VerticalBar) {
        for (int32_t dy = 2; dy >= -1; --dy) {
            columns[count] = x;
            rows[count] = y + dy;
            ++count;
        }
    } else if (shape == HorizontalBar) {
        for (int32_t dx = -1; dx <= 2; ++dx) {
            columns[count] = x + dx;
            rows[count] = y;
            ++count;
        }
    } else {
        for (int bit = 0; bit < 9; ++bit) {
            if ((shape & (1 << bit)) != 0) {
                columns[count] = x + bit % 3 - 1;
                rows[count] = y + 1 - bit / 3;
                ++count;
            }
        }
    }
    return count;
}

void BlockGameScene::Spawn()
{
    piecePos = Vector3(kSpawnColumn, kSpawnRow, 0);
    pieceType = static_cast<int32_t>(static_cast<uint32_t>(Random(6)) >> 16);
    pieceRotation = 0;
}

void BlockGameScene::Rotate()
{
    const int32_t states = kRotationStates[pieceType];
    if (states < 2) {
        return;
    }
    const int32_t previous = pieceRotation;
    pieceRotation = (pieceRotation + 1) % states;
    if (Blocked()) {
        pieceRotation = previous;
    }
}

int BlockGameScene::Limits()
{
    const int32_t c = piecePos.x;
    const int32_t r = piecePos.y;
    const int16_t shape = pieceShapes[pieceType][pieceRotation];
    int limits = 0;
    if (shape == VerticalBar) {
        if (r == 1 || CellFilled(c, r - 2)) {
            limits |= LimitDown;
        }
        for (int32_t row = r - 1; row <= r + 2; ++row) {
            if (c == 0 || CellFilled(c - 1, row)) {
                limits |= LimitLeft;
            }
            if (c == kColumns - 1 || CellFilled(c + 1, row)) {
                limits |= LimitRight;
            }
        }
        return limits;
    }
    if (shape == HorizontalBar) {
        for (int32_t column = c - 1; column <= c + 2; ++column) {
            if (r == 0 || CellFilled(column, r - 1)) {
                limits |= LimitDown;
            }
        }
        if (c == 1 || CellFilled(c - 2, r)) {
            limits |= LimitLeft;
        }
        if (c == kColumns - 3 || CellFilled(c + 3, r)) {
            limits |= LimitRight;
        }
        return limits;
    }
    int32_t columns[kMaxPieceCells];
    int32_t rows[kMaxPieceCells];
    const int count = PieceCells(columns, rows);
    for (int i = 0; i < count; ++i) {
        const int32_t cc = columns[i];
        const int32_t rr = rows[i];
        if (rr == 0 || CellFilled(cc, rr - 1)) {
            limits |= LimitDown;
        }
        if (cc == 0 || CellFilled(cc - 1, rr)) {
            limits |= LimitLeft;
        }
        if (cc == kColumns - 1 || CellFilled(cc + 1, rr)) {
            limits |= LimitRight;
        }
    }
    return limits;
}

bool BlockGameScene::Blocked()
{
    const int16_t shape = pieceShapes[pieceType][pieceRotation];
    // Each bar tests one coordinate against its own range; the other one never leaves the
    // board in play, and if it did, CellFilled would count the cell as a wall or as sky.
    if (shape == VerticalBar && (piecePos.y >= kRows - 2 || piecePos.y < 1)) {
        return true;
    }
    if (shape == HorizontalBar && (piecePos.x >= kColumns - 2 || piecePos.x < 1)) {
        return true;
    }
    const bool isMask = shape != VerticalBar && shape != HorizontalBar;
    int32_t columns[kMaxPieceCells];
    int32_t rows[kMaxPieceCells];
    const int count = PieceCells(columns, rows);
    for (int i = 0; i < count; ++i) {
        if (isMask && (rows[i] < 0 || rows[i] >= kRows || columns[i] < 0 || columns[i] >= kColumns)) {
            return true;
        }
        if (CellFilled(columns[i], rows[i])) {
            return true;
        }
    }
    return false;
}

void BlockGameScene::Lock()
{
    const int16_t shape = pieceShapes[pieceType][pieceRotation];
    if ((shape == VerticalBar && piecePos.y >= kRows - 2) || (shape == HorizontalBar && piecePos.y >= kRows - 1)) {
        Platform::FillMemory(board, 0, sizeof board);
        return;
    }
    const bool isMask = shape != VerticalBar && shape != HorizontalBar;
    int32_t columns[kMaxPieceCells];
    int32_t rows[kMaxPieceCells];
    const int count = PieceCells(columns, rows);
    for (int i = 0; i < count; ++i) {
        const int32_t column = columns[i];
        const int32_t row = rows[i];
        if (isMask && row >= kRows - 1) {
            // The stack has reached the top: the game starts again on an empty board.
            Platform::FillMemory(board, 0, sizeof board);
            return;
        }
        // Only a piece placed by hand can lie beside or below the board; such cells are
        // left out rather than written outside it.
        if (row >= 0 && column >= 0 && column < kColumns) {
            board[row * kColumns + column] = 1;
        }
    }
    ClearLines();
}

void BlockGameScene::ClearLines()
{
    int32_t row = 0;
    while (row < kRows) {
        int filled = 0;
        for (int32_t column = 0; column < kColumns; ++column) {
            filled += board[row * kColumns + column] == 1 ? 1 : 0;
        }
        if (filled != kColumns) {
            ++row;
            continue;
        }
        for (int32_t above = row; above < kRows - 1; ++above) {
            for (int32_t column = 0; column < kColumns; ++column) {
                board[above * kColumns + column] = board[(above + 1) * kColumns + column];
            }
        }
        for (int32_t column = 0; column < kColumns; ++column) {
            board[(kRows - 1) * kColumns + column] = 0;
        }
    }
}

void BlockGameScene::MoveLeft()
{
    if ((Limits() & LimitLeft) == 0) {
        piecePos.x -= 1;
    }
}

void BlockGameScene::MoveRight()
{
    if ((Limits() & LimitRight) == 0) {
        piecePos.x += 1;
    }
}

void BlockGameScene::StepDown()
{
    if ((Limits() & LimitDown) != 0) {
        Lock();
        Spawn();
    } else {
        piecePos.y -= 1;
    }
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
