// The falling-block game's rules: the board, the falling piece and what the keys and the
// drop do to them. Where the next piece comes from is the game's to say; drawing is the
// scene's (BlockGameScene).
#ifndef DEMO3D_BLOCK_GAME_RULES_H
#define DEMO3D_BLOCK_GAME_RULES_H

#include <cstdint>

#include "Vector3.h"

class BlockGameRules {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 18;
    static constexpr int kPieceCount = 7;
    static constexpr int16_t VerticalBar = 0x200;
    static constexpr int16_t HorizontalBar = 0x400;
    static constexpr int LimitLeft = 2;
    static constexpr int LimitRight = 4;
    static constexpr int LimitDown = 8;

    BlockGameRules();
    virtual ~BlockGameRules() = default;

    void Spawn();
    void Rotate();
    int Limits();
    bool Blocked();
    void Lock();
    void ClearLines();
    void MoveLeft();
    void MoveRight();
    void StepDown();

    uint8_t board[kRows * kColumns];  // cell (c, r) at r * 10 + c; row 0 at the bottom
    Vector3 piecePos;                  // whole column and row, not Fixed
    int32_t pieceType;
    int32_t pieceRotation;
    int16_t pieceShapes[kPieceCount][4];

protected:
    static constexpr int kMaxPieceCells = 9;

    // The type of the piece that spawns next, 0 to kPieceCount - 1.
    virtual int32_t NextPieceType() = 0;
    // Whether a cell counts as taken: board cells as they are, cells beside or below the
    // board as walls, cells above it as empty. Never reads outside the board.
    bool CellFilled(int32_t column, int32_t row) const;
    // The falling piece's cells in drawing order (mask bits 0 to 8; the vertical bar from
    // the top; the horizontal bar from the left); returns their count.
    int PieceCells(int32_t columns[kMaxPieceCells], int32_t rows[kMaxPieceCells]) const;
};

#endif
