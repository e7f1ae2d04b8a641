// The falling-block game, drawn lit in front of every scene. It plays itself, feeding
// random keys through the application, until the player presses one of its keys. The
// rules are BlockGameRules'; this is their timing, keys and drawing.
#ifndef DEMO3D_BLOCK_GAME_SCENE_H
#define DEMO3D_BLOCK_GAME_SCENE_H

#include <cstdint>

#include "BlockGameRules.h"
#include "Scene.h"

class Box;
class DemoApp;

class BlockGameScene : public Scene, public BlockGameRules {
public:
    explicit BlockGameScene(DemoApp* app);
    ~BlockGameScene() override;

    bool Init() override;
    void Release() override;
    void Draw() override;
    bool HandleKey(uint32_t key) override;

    // Drawing steps.
    void DrawFrame();
    void DrawPiece();
    void DrawCell(int32_t column, int32_t row);

    Fixed pieceColors[kPieceCount][3];
    bool selfPlay;
    DemoApp* app;
    Fixed lightColor[4];
    Fixed lightPosition[4];
    uint32_t nextDrop;
    uint16_t dropInterval;
    Box* cellBox;
    Box* frameBar;

private:
    int32_t NextPieceType() override;
};

#endif
