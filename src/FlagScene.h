// The first playlist scene: the flag image on a grid of 18 x 8 points, drawn as 17 x 7
// textured quads, waving in a sine wave that moves one column along every second frame.
#ifndef DEMO3D_FLAG_SCENE_H
#define DEMO3D_FLAG_SCENE_H

#include <cstdint>

#include "GraphicsApi.h"
#include "PlatformContract.h"
#include "Scene.h"
#include "Vector3.h"
#include "tga_image.h"

class FlagScene : public Scene {
public:
    static constexpr int kColumns = 18;
    static constexpr int kRows = 8;

    explicit FlagScene(PlatformShell* shell);
    ~FlagScene() override;

    bool Init() override;
    void Release() override;
    void Draw() override;

    // Loads the image and uploads it as the texture; does nothing once loaded.
    bool LoadTexture();

    // 256 x sin(angle degrees) for any whole angle, from sineTable.
    static int16_t SineDegrees(int32_t angle);
    static const int16_t sineTable[360];

    PlatformShell* shell;  // not owned
    TgaImage image;
    GLuint texture;
    bool textureLoaded;
    // grid[column][row] points to that point; every block from the platform allocator.
    Vector3*** grid;
    int32_t frameCount;  // paces the wave: it moves on every second frame

private:
    bool BuildGrid();
    void FreeGrid();
    void ShiftWave();
};

#endif
