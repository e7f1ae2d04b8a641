#include "BlockGameRules.h"

#include "Platform.h"

namespace {

constexpr int32_t kSpawnColumn = 5;
constexpr int32_t kSpawnRow = 17;

// Rotation states per piece; the unused entries of the shape table stay 0.
constexpr int32_t kRotationStates[BlockGameRules::kPieceCount] = {1, 2, 2, 2, 4, 4, 4};

// Bit i of a mask is the cell at column x + (i mod 3) - 1, row y + 1 - (i div 3): bits 0..2
// are the row above the centre, 3..5 the centre row, 6..8 the row below.
const int16_t kPieceShapes[BlockGameRules::kPieceCount][4] = {
    {0x1B, 0, 0, 0},                                                    // O
    {0x198, 0x5A, 0, 0},                                                // Z
    {0xF0, 0x132, 0, 0},                                                // S
    {BlockGameRules::VerticalBar, BlockGameRules::HorizontalBar, 0, 0},  // I
    {0x78, 0x192, 0x3C, 0x93},                                          // L, turning counter-clockwise
    {0x138, 0xD2, 0x39, 0x96},                                          // J, turning clockwise
    {0xB8, 0x9A, 0x3A, 0xB2},                                           // T, turning clockwise
};

}  // namespace

BlockGameRules::BlockGameRules() : piecePos(kSpawnColumn, kSpawnRow, 0), pieceType(0), pieceRotation(0)
{
    Platform::FillMemory(board, 0, sizeof board);
    for (int piece = 0; piece < kPieceCount; ++piece) {
        for (int state = 0; state < 4; ++state) {
            pieceShapes[piece][state] = kPieceShapes[piece][state];
        }
    }
}

bool BlockGameRules::CellFilled(int32_t column, int32_t row) const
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

int BlockGameRules::PieceCells(int32_t columns[kMaxPieceCells], int32_t rows[kMaxPieceCells]) const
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

void BlockGameRules::Spawn()
{
    piecePos = Vector3(kSpawnColumn, kSpawnRow, 0);
    pieceType = NextPieceType();
    pieceRotation = 0;
}

void BlockGameRules::Rotate()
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

int BlockGameRules::Limits()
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

bool BlockGameRules::Blocked()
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

void BlockGameRules::Lock()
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

void BlockGameRules::ClearLines()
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

void BlockGameRules::MoveLeft()
{
    if ((Limits() & LimitLeft) == 0) {
        piecePos.x -= 1;
    }
}

void BlockGameRules::MoveRight()
{
    if ((Limits() & LimitRight) == 0) {
        piecePos.x += 1;
    }
}

void BlockGameRules::StepDown()
{
    if ((Limits() & LimitDown) != 0) {
        Lock();
        Spawn();
    } else {
        piecePos.y -= 1;
    }
}
