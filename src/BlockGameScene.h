// The falling-block game, drawn lit in front of every scene. It plays itself, feeding
// random keys through the application, until the player presses one of its keys.
#ifndef DEMO3D_BLOCK_GAME_SCENE_H
#define DEMO3D_BLOCK_GAME_SCENE_H

#include <cstdint>

#include "Scene.h"

class Box;
class DemoApp;

class BlockGameScene : public Scene {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 18;
    static constexpr int16_t VerticalBar = 0x200;
    static constexpr int16_t HorizontalBar = 0x400;
    static constexpr int LimitLeft = 2;
    static constexpr int LimitRight = 4;
    static constexpr int LimitDown = 8;

    explicit BlockGameScene(DemoApp* app);
    ~BlockGameScene() override;

    bool Init() override;
    void Release() override;
    void Draw() override;
    bool HandleKey(uint32_t key) override;

    // The rules.
    void Spawn();
    void Rotate();
    int Limits();
    bool Blocked();
    void Lock();
    void ClearLines();
    void MoveLeft();
    void MoveRight();
    void StepDown();

    // Drawing steps.
    void DrawFrame();
    void DrawPiece();
    void DrawCell(int32_t column, int32_t row);

    uint8_t board[kRows * kColumns];  // cell (c, r) at r * 10 + c; row 0 at the bottom
    Vector3 piecePos;                  // whole column and row, not Fixed
    int32_t pieceType;
    int32_t pieceRotation;
    int16_t pieceShapes[7][4];
    Fixed pieceColors[7][3];
    bool selfPlay;
    DemoApp* app;
    Fixed lightColor[4];
    Fixed lightPosition[4];
    uint32_t nextDrop;
    uint16_t dropInterval;
    Box* cellBox;
    Box* frameBar;

private:
    static constexpr int kMaxPieceCells = 9;

    // Whether a cell counts as taken: board cells as they are, cells beside or below the
    // board as walls, cells above it as empty. Never reads outside the board.
    bool CellFilled(int32_t column, int32_t row) const;
    // The falling piece's cells in drawing order (mask bits 0 to 8; the vertical bar from
    // the top; the horizontal bar from the left); returns their count.
    int PieceCells(int32_t columns[kMaxPieceCells], int32_t rows[kMaxPieceCells]) const;
};

#endif
