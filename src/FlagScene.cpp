/*
 * Draws a waving, textured sheet from a grid of separately allocated points whose depths follow a
 * sine wave across the columns. Init loads the texture, builds the grid and writes the starting
 * wave from sineTable; Draw then renders the cells and from time to time has ShiftWave move the
 * stored depths along, so no sine is worked out after Init. The grid pointer and textureLoaded
 * record what is held: Draw returns at once without a grid, and Release frees only what exists, so
 * it may run again from the destructor.
 */
#include "FlagScene.h"

#include "Platform.h"

namespace {

// The allocation tag the heap reports for the grid's blocks: the column array, each
// column's row array and each point.
const char kUnitName[] = ".\\src\\FlagScene";
constexpr int kColumnArrayLine = 30;
constexpr int kRowArrayLine = 32;
constexpr int kPointLine = 34;

constexpr Fixed kCellSize = 0x80000;       // 8.0 between neighbouring points
constexpr int kDegreesPerColumn = 20;      // 18 columns make one period
// The table's peak of 256 shifted left by 11 is 0x80000, so a crest is as high as one cell is
// wide.
constexpr int kDepthShift = 11;            // 8.0 x sine / 256
constexpr Fixed kTexStep = 0x0F0F;         // 1/17, truncated
constexpr Fixed kTexBandStart = 15805;     // t(0) = 15805 + 3855: 0.3, truncated
constexpr Fixed kPlacementX = -0x480000;   // -72.0
constexpr Fixed kPlacementY = 0x80000;     // 8.0
constexpr Fixed kPlacementZ = -0xC80000;   // -200.0
constexpr Fixed kTiltDegrees = -0x140000;  // -20.0 about x
constexpr Fixed kTurnDegrees = 0xA0000;    // 10.0 about y
constexpr int32_t kFramesPerShift = 2;

const char kFlagFile[] = "american_flag.tga";

// Column 17 gives 17 * 3855 = 65535, one unit short of 1.0, because the step is truncated.
Fixed TexS(int column) { return static_cast<Fixed>(column * kTexStep); }
Fixed TexT(int row) { return static_cast<Fixed>(kTexBandStart + (row + 1) * kTexStep); }

}  // namespace

// Entry d is 256 sin(d degrees) truncated toward zero, taking sin exactly at the angles
// where it is rational; entries 150 and 330 hold 127 and -127 instead of 128 and -128.
// Made with:
//   python3 -c "import math
//   def e(d):
//       v = 256 * math.sin(math.radians(d)); r = round(v)
//       v = r if abs(v - r) < 1e-9 else v
//       return {150: 127, 330: -127}.get(d, int(v))
//   print([e(d) for d in range(360)])"
const int16_t FlagScene::sineTable[360] = {
    0, 4, 8, 13, 17, 22, 26, 31, 35, 40, 44, 48,
    53, 57, 61, 66, 70, 74, 79, 83, 87, 91, 95, 100,
    104, 108, 112, 116, 120, 124, 128, 131, 135, 139, 143, 146,
    150, 154, 157, 161, 164, 167, 171, 174, 177, 181, 184, 187,
    190, 193, 196, 198, 201, 204, 207, 209, 212, 214, 217, 219,
    221, 223, 226, 228, 230, 232, 233, 235, 237, 238, 240, 242,
    243, 244, 246, 247, 248, 249, 250, 251, 252, 252, 253, 254,
    254, 255, 255, 255, 255, 255, 256, 255, 255, 255, 255, 255,
    254, 254, 253, 252, 252, 251, 250, 249, 248, 247, 246, 244,
    243, 242, 240, 238, 237, 235, 233, 232, 230, 228, 226, 223,
    221, 219, 217, 214, 212, 209, 207, 204, 201, 198, 196, 193,
    190, 187, 184, 181, 177, 174, 171, 167, 164, 161, 157, 154,
    150, 146, 143, 139, 135, 131, 127, 124, 120, 116, 112, 108,
    104, 100, 95, 91, 87, 83, 79, 74, 70, 66, 61, 57,
    53, 48, 44, 40, 35, 31, 26, 22, 17, 13, 8, 4,
    0, -4, -8, -13, -17, -22, -26, -31, -35, -40, -44, -48,
    -53, -57, -61, -66, -70, -74, -79, -83, -87, -91, -95, -100,
    -104, -108, -112, -116, -120, -124, -128, -131, -135, -139, -143, -146,
    -150, -154, -157, -161, -164, -167, -171, -174, -177, -181, -184, -187,
    -190, -193, -196, -198, -201, -204, -207, -209, -212, -214, -217, -219,
    -221, -223, -226, -228, -230, -232, -233, -235, -237, -238, -240, -242,
    -243, -244, -246, -247, -248, -249, -250, -251, -252, -252, -253, -254,
    -254, -255, -255, -255, -255, -255, -256, -255, -255, -255, -255, -255,
    -254, -254, -253, -252, -252, -251, -250, -249, -248, -247, -246, -244,
    -243, -242, -240, -238, -237, -235, -233, -232, -230, -228, -226, -223,
    -221, -219, -217, -214, -212, -209, -207, -204, -201, -198, -196, -193,
    -190, -187, -184, -181, -177, -174, -171, -167, -164, -161, -157, -154,
    -150, -146, -143, -139, -135, -131, -127, -124, -120, -116, -112, -108,
    -104, -100, -95, -91, -87, -83, -79, -74, -70, -66, -61, -57,
    -53, -48, -44, -40, -35, -31, -26, -22, -17, -13, -8, -4,
};

FlagScene::FlagScene(PlatformShell* shell_)
    : Scene(), shell(shell_), image(), texture(0), textureLoaded(false), grid(nullptr), frameCount(0)
{
}

// Release makes GL calls, so the scene has to be destroyed while its GL context is still current.
FlagScene::~FlagScene() { Release(); }

int16_t FlagScene::SineDegrees(int32_t angle)
{
    uint32_t index;
    if (angle < 0) {
        // Negated in unsigned arithmetic, so that the most negative angle is defined too.
        uint32_t magnitude = 0u - static_cast<uint32_t>(angle);
        // A negative angle counts back from 360: -30 gives index 330. The outer remainder matters
        // for negative multiples of 360, where 360 - 0 would index one past the table's end.
        index = (360u - magnitude % 360u) % 360u;
    } else {
        index = static_cast<uint32_t>(angle) % 360u;
    }
    return sineTable[index];
}

bool FlagScene::LoadTexture()
{
    // A repeated Init keeps the texture it has; generating another would lose the first one's
    // name.
    if (textureLoaded) {
        return true;
    }
    image.shell = shell;
    if (!image.Load(kFlagFile)) {
        return false;
    }
    // Set only once the load has succeeded, so that after a failed load Release has no texture to
    // delete.
    textureLoaded = true;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps; without this
    // line the texture would be incomplete and would not be applied.
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are read as tightly packed. With GL's default alignment of 4, rows whose byte length is
    // not a multiple of four would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL takes its own copy of the pixels; the image's buffer stays allocated until Release, or a
    // failed Init, frees it.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(image.format), image.width, image.height, 0, image.format,
                 image.type, image.pixels);
    return true;
}

bool FlagScene::Init()
{
    if (shell == nullptr) {
        return false;
    }
    if (!LoadTexture()) {
        return false;
    }
    if (!BuildGrid()) {
        // BuildGrid has already freed its partial grid, so only the texture is undone here.
        // Clearing the flag makes a later Init load it again and keeps Release from deleting it
        // twice.
        glDeleteTextures(1, &texture);
        image.FreePixels();
        textureLoaded = false;
        return false;
    }
    for (int c = 0; c < kColumns; ++c) {
        // The shift is done on an unsigned word because half the wave is negative. Column 1 is at
        // 20 degrees: 87 << 11 = 178176, about 2.72; column 10, at 200 degrees, gets the same
        // depth negated.
        Fixed z = static_cast<Fixed>(static_cast<uint32_t>(static_cast<int32_t>(SineDegrees(kDegreesPerColumn * c)))
                                     << kDepthShift);
        for (int r = 0; r < kRows; ++r) {
            *grid[c][r] = Vector3(c * kCellSize, r * kCellSize, z);
        }
    }
    // Reached only when everything has succeeded, so a failed Init does not switch these on;
    // Release switches them off.
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    return true;
}

bool FlagScene::BuildGrid()
{
    // An Init after an Init without Release builds afresh rather than losing the grid.
    FreeGrid();
    grid = static_cast<Vector3***>(Platform::Allocate(kColumns * sizeof(Vector3**), kUnitName, kColumnArrayLine));
    if (grid == nullptr) {
        return false;
    }
    // Cleared first, so that a failure part-way frees exactly what was made.
    Platform::FillMemory(grid, 0, kColumns * sizeof(Vector3**));
    for (int c = 0; c < kColumns; ++c) {
        grid[c] = static_cast<Vector3**>(Platform::Allocate(kRows * sizeof(Vector3*), kUnitName, kRowArrayLine));
        if (grid[c] == nullptr) {
            FreeGrid();
            return false;
        }
        // FreeGrid tests every row pointer, so these must be null before the first point
        // allocation can fail.
        Platform::FillMemory(grid[c], 0, kRows * sizeof(Vector3*));
        for (int r = 0; r < kRows; ++r) {
            // The coordinates are left unset here; Init writes all of them straight after the grid
            // is built.
            grid[c][r] = static_cast<Vector3*>(Platform::Allocate(sizeof(Vector3), kUnitName, kPointLine));
            if (grid[c][r] == nullptr) {
                FreeGrid();
                return false;
            }
        }
    }
    return true;
}

void FlagScene::FreeGrid()
{
    // Also covers the first BuildGrid, when there is nothing to free yet.
    if (grid == nullptr) {
        return;
    }
    for (int c = 0; c < kColumns; ++c) {
        if (grid[c] == nullptr) {
            continue;
        }
        // Points go before their row array, and row arrays before the column array, since each
        // pointer is read from the block freed after it.
        for (int r = 0; r < kRows; ++r) {
            if (grid[c][r] != nullptr) {
                Platform::Free(grid[c][r]);
                grid[c][r] = nullptr;
            }
        }
        Platform::Free(grid[c]);
        grid[c] = nullptr;
    }
    Platform::Free(grid);
    grid = nullptr;
}

void FlagScene::Release()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    if (textureLoaded) {
        glDeleteTextures(1, &texture);
        image.FreePixels();
        textureLoaded = false;
    }
    FreeGrid();
}

void FlagScene::Draw()
{
    if (grid == nullptr) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    glPushMatrix();
    glLoadIdentity();
    Scene::Draw();
    // GL applies the last transform to the vertices first: the sheet is turned about y, then
    // tilted about x, then moved into place. Reordering these calls would change where it appears.
    glTranslatex(kPlacementX, kPlacementY, kPlacementZ);
    glRotatex(kTiltDegrees, kFixedOne, 0, 0);
    glRotatex(kTurnDegrees, 0, kFixedOne, 0);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    static const GLubyte kFan[4] = {0, 1, 2, 3};
    // Both loops stop one short because each cell also reads column c + 1 and row r + 1.
    for (int c = 0; c < kColumns - 1; ++c) {
        for (int r = 0; r < kRows - 1; ++r) {
            // The corners run round the cell's edge, so the fan makes triangles 0-1-2 and 0-2-3.
            // The texture coordinates below must keep the same order.
            const Vector3* corners[4] = {grid[c][r], grid[c + 1][r], grid[c + 1][r + 1], grid[c][r + 1]};
            Fixed vertices[12];
            for (int i = 0; i < 4; ++i) {
                vertices[3 * i] = corners[i]->x;
                vertices[3 * i + 1] = corners[i]->y;
                vertices[3 * i + 2] = corners[i]->z;
            }
            const Fixed texCoords[8] = {TexS(c), TexT(r), TexS(c + 1), TexT(r), TexS(c + 1), TexT(r + 1), TexS(c),
                                        TexT(r + 1)};
            glTexCoordPointer(2, GL_FIXED, 0, texCoords);
            glVertexPointer(3, GL_FIXED, 0, vertices);
            // GL reads the client arrays during this call, which is why arrays local to the loop
            // body are enough.
            glDrawElements(GL_TRIANGLE_FAN, 4, GL_UNSIGNED_BYTE, kFan);
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    // The test comes before the increment, and the count restarts at 1 after a shift. From a count
    // of 0, the third Draw shifts first, then every second one; the moved wave shows from the
    // following Draw.
    if (frameCount == kFramesPerShift) {
        ShiftWave();
        frameCount = 0;
    }
    ++frameCount;

    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// Every column takes its right-hand neighbour's depth and the last takes the first's, so
// that the crests travel toward column 0.
void FlagScene::ShiftWave()
{
    for (int r = 0; r < kRows; ++r) {
        // Saved because the loop overwrites column 0 before the last column needs its depth.
        Fixed first = grid[0][r]->z;
        for (int c = 0; c < kColumns - 1; ++c) {
            // Going upward, each neighbour is read before it is overwritten; going downward would
            // spread one depth over the whole row. Only z moves, so the points and their texture
            // coordinates stay in place while the wave passes through them.
            grid[c][r]->z = grid[c + 1][r]->z;
        }
        grid[kColumns - 1][r]->z = first;
    }
}
