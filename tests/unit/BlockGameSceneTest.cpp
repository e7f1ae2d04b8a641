#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppletEntry.h"
#include "BlockGameScene.h"
#include "Box.h"
#include "DemoApp.h"
#include "FakePlatform.h"
#include "TestScenes.h"

namespace {

constexpr Fixed kOne = 0x10000;
constexpr Fixed kHalf = 0x8000;

Fixed Units(int whole) { return static_cast<Fixed>(static_cast<uint32_t>(whole) << 16); }

// The block game of a real application on the fake platform, in front of one counting
// scene, so that keys injected by the self-play can be seen passing through DemoApp.
class BlockGameSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applet = platform.CreateApplet();
        ASSERT_NE(applet, nullptr);
        ASSERT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_APP_START));
        app = applet->app;
        ASSERT_NE(app, nullptr);
        ASSERT_NE(app->blockGame, nullptr);
        game = app->blockGame;
        scene = new CountingScene;
        InstallPlaylist(*app, {scene});
        std::memset(game->board, 0, sizeof game->board);
        platform.gl.Clear();
    }

    void TearDown() override
    {
        platform.ReleaseApplet(applet);
        EXPECT_EQ(platform.gl.references, 0);
        EXPECT_EQ(platform.liveObjects, 0);
    }

    void Place(int type, int rotation, int column, int row)
    {
        game->pieceType = type;
        game->pieceRotation = rotation;
        game->piecePos = Vector3(column, row, 0);
    }

    // Draws one frame with gravity due.
    void DrawWithGravityDue()
    {
        platform.uptime = game->nextDrop + 1;
        game->Draw();
    }

    FakePlatform platform;
    AppletRecord* applet = nullptr;
    DemoApp* app = nullptr;
    BlockGameScene* game = nullptr;
    CountingScene* scene = nullptr;
};

// --- self-play and gravity ---

struct SelfPlayCase {
    int32_t word;  // Random(10) takes it modulo 11 and folds the sign away
    uint32_t key;  // 0: nothing is injected
    int column;    // the T's column after the gravity step
    int rotation;
};

TEST_F(BlockGameSceneTest, SelfPlayInjectsTheDrawnKeyThroughTheApplication)
{
    const std::vector<SelfPlayCase> cases = {
        {10, PLATFORM_KEY_UP, 5, 1},    {-10, PLATFORM_KEY_UP, 5, 1},   {21, PLATFORM_KEY_UP, 5, 1},
        {8, PLATFORM_KEY_LEFT, 4, 0},   {9, PLATFORM_KEY_LEFT, 4, 0},   {-9, PLATFORM_KEY_LEFT, 4, 0},
        {6, PLATFORM_KEY_RIGHT, 6, 0},  {7, PLATFORM_KEY_RIGHT, 6, 0},  {0, 0, 5, 0},
        {5, 0, 5, 0},                   {11, 0, 5, 0},                  {-5, 0, 5, 0},
    };
    for (const SelfPlayCase& c : cases) {
        SCOPED_TRACE(c.word);
        Place(6, 0, 5, 10);
        scene->keys.clear();
        platform.randomWords = {c.word};
        DrawWithGravityDue();
        if (c.key == 0) {
            EXPECT_TRUE(scene->keys.empty());
        } else {
            EXPECT_EQ(scene->keys, std::vector<uint32_t>{c.key});
        }
        EXPECT_EQ(game->piecePos.x, c.column);
        EXPECT_EQ(game->pieceRotation, c.rotation);
        EXPECT_EQ(game->piecePos.y, 9);  // and gravity stepped once
        EXPECT_TRUE(game->selfPlay);
        EXPECT_TRUE(platform.randomWords.empty());
    }
}

TEST_F(BlockGameSceneTest, SelfPlayTurnsAPieceLeftAndRightAsTheDrawsSay)
{
    // Left twice, right once, one turn: the keys act on the game as a player's would.
    Place(4, 0, 5, 15);
    platform.randomWords = {8, 9, 6, 10};
    for (int step = 0; step < 4; ++step) {
        DrawWithGravityDue();
    }
    EXPECT_EQ(scene->keys, (std::vector<uint32_t>{PLATFORM_KEY_LEFT, PLATFORM_KEY_LEFT, PLATFORM_KEY_RIGHT,
                                                  PLATFORM_KEY_UP}));
    EXPECT_EQ(game->piecePos, Vector3(4, 11, 0));
    EXPECT_EQ(game->pieceRotation, 1);
    EXPECT_TRUE(game->selfPlay);
}

TEST_F(BlockGameSceneTest, APlayerKeyEndsSelfPlayForGood)
{
    Place(6, 0, 5, 15);
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_LEFT));
    EXPECT_FALSE(game->selfPlay);
    EXPECT_EQ(game->piecePos.x, 4);
    scene->keys.clear();
    // Draws that would have injected keys now inject nothing and consume no random words.
    platform.randomWords = {10, 8, 6};
    for (int step = 0; step < 3; ++step) {
        DrawWithGravityDue();
    }
    EXPECT_TRUE(scene->keys.empty());
    EXPECT_EQ(platform.randomWords.size(), 3u);
    EXPECT_EQ(game->piecePos, Vector3(4, 12, 0));
    EXPECT_EQ(game->pieceRotation, 0);
    EXPECT_FALSE(game->selfPlay);
}

TEST_F(BlockGameSceneTest, GravityStepsOncePerDeadlineAndNeverTwiceInOneDraw)
{
    Place(6, 0, 5, 15);
    game->selfPlay = false;
    const uint32_t due = game->nextDrop;

    platform.uptime = due;  // not yet: the comparison is strict
    game->Draw();
    EXPECT_EQ(game->piecePos.y, 15);
    EXPECT_EQ(game->nextDrop, due);

    platform.uptime = due + 1;
    game->Draw();
    EXPECT_EQ(game->piecePos.y, 14);
    EXPECT_EQ(game->nextDrop, due + 1 + 300);
    game->Draw();  // same moment: the new deadline has not passed
    EXPECT_EQ(game->piecePos.y, 14);

    // Long after several deadlines went by, one frame still steps once.
    platform.uptime = due + 5000;
    game->Draw();
    EXPECT_EQ(game->piecePos.y, 13);
    EXPECT_EQ(game->nextDrop, due + 5000 + 300);

    // A batch of nine frames at one moment steps once.
    platform.uptime = game->nextDrop + 1;
    ASSERT_TRUE(platform.FireTimer());
    EXPECT_EQ(game->piecePos.y, 12);
}

TEST_F(BlockGameSceneTest, GravityComparesTheClockUnsigned)
{
    Place(6, 0, 5, 15);
    game->selfPlay = false;
    game->nextDrop = 0x7FFFFFF0u;
    platform.uptime = 0x80000010u;  // negative as a signed word, still later
    game->Draw();
    EXPECT_EQ(game->piecePos.y, 14);
    EXPECT_EQ(game->nextDrop, 0x80000010u + 300);
}

TEST_F(BlockGameSceneTest, GravityLocksALandedPieceAndSpawnsTheNext)
{
    Place(0, 0, 5, 0);
    game->selfPlay = false;
    platform.randomWords = {3};
    DrawWithGravityDue();
    EXPECT_EQ(game->board[4], 1);
    EXPECT_EQ(game->board[15], 1);
    EXPECT_EQ(game->pieceType, 3);
    EXPECT_EQ(game->piecePos, Vector3(5, 17, 0));
}

// --- keys ---

struct KeyCase {
    uint32_t key;
    int column, row, rotation;  // expected after the key, from a T at (5, 10) in state 0
};

TEST_F(BlockGameSceneTest, TheNineGameKeysMoveTheirPieceAndEndSelfPlay)
{
    const std::vector<KeyCase> cases = {
        {PLATFORM_KEY_2, 5, 10, 1},     {PLATFORM_KEY_UP, 5, 10, 1},   {PLATFORM_KEY_4, 4, 10, 0},
        {PLATFORM_KEY_LEFT, 4, 10, 0},  {PLATFORM_KEY_6, 6, 10, 0},    {PLATFORM_KEY_RIGHT, 6, 10, 0},
        {PLATFORM_KEY_5, 5, 9, 0},      {PLATFORM_KEY_DOWN, 5, 9, 0},  {PLATFORM_KEY_SELECT, 5, 9, 0},
        {0x1E033, 4, 10, 0},  // only the low 16 bits name the key
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        Place(6, 0, 5, 10);
        game->selfPlay = true;
        const uint32_t due = game->nextDrop;
        EXPECT_TRUE(game->HandleKey(c.key));
        EXPECT_FALSE(game->selfPlay);
        EXPECT_EQ(game->piecePos, Vector3(c.column, c.row, 0));
        EXPECT_EQ(game->pieceRotation, c.rotation);
        EXPECT_EQ(game->nextDrop, due);  // a key never resets the gravity timer
    }
}

TEST_F(BlockGameSceneTest, DownKeysLockALandedPieceAtOnce)
{
    for (uint32_t key : {PLATFORM_KEY_DOWN, PLATFORM_KEY_SELECT, PLATFORM_KEY_5}) {
        SCOPED_TRACE(key);
        std::memset(game->board, 0, sizeof game->board);
        Place(3, 1, 5, 0);  // a horizontal bar on the floor
        platform.randomWords = {1};
        EXPECT_TRUE(game->HandleKey(key));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(game->board), 10),
                  std::string("\0\0\0\0\1\1\1\1\0\0", 10));
        EXPECT_EQ(game->pieceType, 1);
        EXPECT_EQ(game->piecePos, Vector3(5, 17, 0));
    }
}

TEST_F(BlockGameSceneTest, OtherKeysReturnTrueAndChangeNothing)
{
    Place(6, 0, 5, 10);
    game->board[3] = 1;
    for (uint32_t key : {PLATFORM_KEY_STAR, PLATFORM_KEY_1, PLATFORM_KEY_3, PLATFORM_KEY_0, 0u, 0xE036u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(key);
        uint8_t board[sizeof game->board];
        std::memcpy(board, game->board, sizeof board);
        const uint32_t due = game->nextDrop;
        EXPECT_TRUE(game->HandleKey(key));
        EXPECT_TRUE(game->selfPlay);
        EXPECT_EQ(std::memcmp(board, game->board, sizeof board), 0);
        EXPECT_EQ(game->piecePos, Vector3(5, 10, 0));
        EXPECT_EQ(game->pieceRotation, 0);
        EXPECT_EQ(game->pieceType, 6);
        EXPECT_EQ(game->nextDrop, due);
    }
}

TEST_F(BlockGameSceneTest, TheApplicationPassesEveryKeyToTheGame)
{
    Place(6, 0, 5, 10);
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_RIGHT));
    EXPECT_TRUE(platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_UP));
    EXPECT_EQ(game->piecePos.x, 6);
    EXPECT_EQ(game->pieceRotation, 1);
    EXPECT_EQ(scene->keys, (std::vector<uint32_t>{PLATFORM_KEY_RIGHT, PLATFORM_KEY_UP}));
}

// --- GL state and drawing ---

TEST_F(BlockGameSceneTest, TheApplicationDrawsTheGameInEveryFrame)
{
    ASSERT_TRUE(platform.FireTimer());
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_LIGHT1), 9u);
    EXPECT_EQ(platform.gl.CountWith("glDisable", GL_LIGHT1), 9u);
    EXPECT_EQ(scene->draws, 9);
}

TEST_F(BlockGameSceneTest, InitSetsTheGameStateAndReportsGlErrors)
{
    EXPECT_TRUE(game->Init());
    EXPECT_EQ(platform.gl.Names(), (std::vector<std::string>{"glShadeModel", "glEnable", "glEnable", "glEnable",
                                                             "glDisable", "glGetError"}));
    EXPECT_EQ(platform.gl.calls[0].args[0], GL_SMOOTH);
    EXPECT_EQ(platform.gl.calls[1].args[0], GL_DEPTH_TEST);
    EXPECT_EQ(platform.gl.calls[2].args[0], GL_LIGHTING);
    EXPECT_EQ(platform.gl.calls[3].args[0], GL_COLOR_MATERIAL);
    EXPECT_EQ(platform.gl.calls[4].args[0], GL_BLEND);
    platform.gl.pendingError = GL_INVALID_ENUM;
    EXPECT_FALSE(game->Init());
}

TEST_F(BlockGameSceneTest, DrawLightsTheGameWithLightOneOnlyWhileItDraws)
{
    game->Draw();
    const auto& calls = platform.gl.calls;
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(calls[0].name, "glEnable");
    EXPECT_EQ(calls[0].args[0], GL_LIGHTING);
    EXPECT_EQ(calls[1].name, "glLightxv");
    EXPECT_EQ(calls[1].args[0], GL_LIGHT1);
    EXPECT_EQ(calls[1].args[1], GL_DIFFUSE);
    EXPECT_EQ(calls[1].data, (std::vector<int32_t>{kOne, kOne, kOne, kOne}));
    EXPECT_EQ(calls[2].name, "glLightxv");
    EXPECT_EQ(calls[2].args[1], GL_POSITION);
    EXPECT_EQ(calls[2].data, (std::vector<int32_t>{kOne, kOne, kOne, 0}));
    EXPECT_EQ(calls[3].name, "glEnable");
    EXPECT_EQ(calls[3].args[0], GL_LIGHT1);
    // The position is given before the game loads its own matrix.
    EXPECT_EQ(platform.gl.Find("glLoadIdentity"), 5);
    EXPECT_EQ(calls[4].name, "glPushMatrix");
    EXPECT_EQ(calls[6].name, "glTranslatex");
    EXPECT_EQ(calls[6].args, (std::vector<intptr_t>{Units(-30), Units(-54), Units(-150)}));
    EXPECT_EQ(calls[7].name, "glRotatex");
    EXPECT_EQ(calls[7].args, (std::vector<intptr_t>{Units(15), kOne, 0, 0}));
    EXPECT_EQ(calls.back().name, "glDisable");
    EXPECT_EQ(calls.back().args[0], GL_LIGHT1);
    EXPECT_EQ(calls[calls.size() - 2].name, "glPopMatrix");
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_LIGHT1), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDisable", GL_LIGHTING), 0u);
    EXPECT_EQ(platform.gl.Count("glPushMatrix"), platform.gl.Count("glPopMatrix"));
}

// What one of the game's translations was followed by, up to the next one or the next
// matrix pop. The boxes sit at the origin, so their own zero translations are skipped.
struct Placement {
    std::vector<intptr_t> at;
    std::vector<intptr_t> color;  // the first colour set there: the box's own
    int fans = 0;
    int loops = 0;
};

std::vector<Placement> Placements(const CallLog& log)
{
    std::vector<Placement> out;
    Placement* open = nullptr;
    for (const GraphicsCall& call : log.calls) {
        if (call.name == "glTranslatex" && (call.args[0] != 0 || call.args[1] != 0 || call.args[2] != 0)) {
            out.push_back(Placement{call.args, {}, 0, 0});
            open = &out.back();
        } else if (call.name == "glPopMatrix") {
            open = nullptr;
        } else if (open != nullptr && call.name == "glColor4x" && open->color.empty()) {
            open->color = call.args;
        } else if (open != nullptr && call.name == "glDrawElements") {
            (call.args[0] == GL_TRIANGLE_FAN ? open->fans : open->loops) += 1;
        }
    }
    return out;
}

const Placement* CellAt(const std::vector<Placement>& placements, int column, int row, size_t skip = 0)
{
    const std::vector<intptr_t> at = {Units(6 * column), Units(6 * row), Units(6)};
    for (const Placement& p : placements) {
        if (p.at == at && skip-- == 0) {
            return &p;
        }
    }
    return nullptr;
}

std::vector<intptr_t> Rgb(const Placement& p) { return {p.color.begin(), p.color.begin() + 3}; }

TEST_F(BlockGameSceneTest, TheFrameIsThreePaleYellowBars)
{
    game->Draw();
    const std::vector<Placement> placements = Placements(platform.gl);
    const std::vector<std::vector<intptr_t>> bars = {
        {Units(27), Units(-6), Units(6)}, {Units(-33), Units(39), 0}, {0, Units(-66), 0}};
    ASSERT_GE(placements.size(), 4u);
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        const Placement& bar = placements[i + 1];  // after the game's own placement
        EXPECT_EQ(bar.at, bars[i]);
        ASSERT_GE(bar.color.size(), 3u);
        EXPECT_EQ(Rgb(bar), (std::vector<intptr_t>{kOne, kOne, kHalf}));
        EXPECT_EQ(bar.fans, 6);  // solid, all six faces
        EXPECT_EQ(bar.loops, 0);
    }
    // The walls stand upright: one quarter turn about z, between the floor and the left wall.
    std::vector<GraphicsCall> rotations = platform.gl.Named("glRotatex");
    ASSERT_EQ(rotations.size(), 2u);
    EXPECT_EQ(rotations[1].args, (std::vector<intptr_t>{Units(90), 0, 0, kOne}));
}

struct CellFaces {
    int column, row;
    int fans;
};

TEST_F(BlockGameSceneTest, BoardCellsAreGreyAndEnclosedOnesShowOnlyTheirFront)
{
    // Row 0: columns 0..3 and 9; row 1: columns 1, 2 and 9; rows 16, 17 full.
    const char* rows[18] = {"XXXX.....X", ".XX......X", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", "..........", "..........", "..........",
                            "..........", "..........", "..........", "..........", "XXXXXXXXXX", "XXXXXXXXXX"};
    for (int row = 0; row < 18; ++row) {
        for (int column = 0; column < 10; ++column) {
            game->board[row * 10 + column] = rows[row][column] == 'X' ? 1 : 0;
        }
    }
    Place(0, 0, 5, 8);  // the piece well away from every board cell
    game->Draw();
    const std::vector<Placement> placements = Placements(platform.gl);
    const std::vector<CellFaces> expected = {
        {0, 0, 4},   // column 0: its left face can be seen
        {1, 0, 1},   // enclosed
        {2, 0, 1},   // enclosed
        {3, 0, 4},   // nothing above
        {9, 0, 4},   // column 9
        {1, 1, 4},   // empty neighbour on the left
        {2, 1, 4},   // empty neighbour on the right
        {9, 1, 4},
        {0, 16, 4},  {1, 16, 1}, {4, 16, 1}, {8, 16, 1}, {9, 16, 4},
        {0, 17, 4},  {4, 17, 4}, {5, 17, 4}, {8, 17, 4}, {9, 17, 4},  // the top row has nothing above
    };
    for (const CellFaces& c : expected) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        const Placement* cell = CellAt(placements, c.column, c.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->fans, c.fans);
        EXPECT_EQ(cell->loops, c.fans);  // outlined
        ASSERT_GE(cell->color.size(), 3u);
        EXPECT_EQ(Rgb(*cell), (std::vector<intptr_t>{kHalf, kHalf, kHalf}));
    }
    // One placement per filled cell, the game's own, three frame bars and four piece cells.
    EXPECT_EQ(placements.size(), 1u + 3u + 28u + 4u);
    EXPECT_FALSE(game->cellBox->frontOnly);
}

struct PieceCase {
    int type, rotation, column, row;
    std::vector<std::pair<int, int>> cells;  // in drawing order
};

TEST_F(BlockGameSceneTest, ThePieceIsDrawnInItsColourCellByCell)
{
    const std::vector<PieceCase> cases = {
        {5, 0, 4, 10, {{3, 10}, {4, 10}, {5, 10}, {5, 9}}},
        {6, 1, 4, 10, {{4, 11}, {3, 10}, {4, 10}, {4, 9}}},
        {3, 0, 3, 10, {{3, 12}, {3, 11}, {3, 10}, {3, 9}}},
        {3, 0, 5, 17, {{5, 19}, {5, 18}, {5, 17}, {5, 16}}},  // above the board, drawn where it is
        {3, 1, 3, 4, {{2, 4}, {3, 4}, {4, 4}, {5, 4}}},
        {0, 0, 5, 17, {{4, 18}, {5, 18}, {4, 17}, {5, 17}}},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.rotation);
        Place(c.type, c.rotation, c.column, c.row);
        platform.gl.Clear();
        game->Draw();
        const std::vector<Placement> placements = Placements(platform.gl);
        ASSERT_EQ(placements.size(), 1u + 3u + c.cells.size());
        for (size_t i = 0; i < c.cells.size(); ++i) {
            const Placement& cell = placements[4 + i];
            EXPECT_EQ(cell.at, (std::vector<intptr_t>{Units(6 * c.cells[i].first), Units(6 * c.cells[i].second),
                                                      Units(6)}));
            ASSERT_GE(cell.color.size(), 3u);
            EXPECT_EQ(Rgb(cell), (std::vector<intptr_t>{game->pieceColors[c.type][0], game->pieceColors[c.type][1],
                                                        game->pieceColors[c.type][2]}));
            EXPECT_EQ(cell.fans, 4);
        }
    }
}

TEST_F(BlockGameSceneTest, ReleaseUndoesTheStateAndFreesTheBoxesOnce)
{
    game->Release();
    EXPECT_EQ(game->cellBox, nullptr);
    EXPECT_EQ(game->frameBar, nullptr);
    EXPECT_EQ(platform.gl.CountWith("glDisable", GL_DEPTH_TEST), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDisable", GL_LIGHTING), 1u);
    EXPECT_EQ(platform.gl.CountWith("glDisable", GL_COLOR_MATERIAL), 1u);
    EXPECT_EQ(platform.gl.CountWith("glEnable", GL_BLEND), 1u);
    game->Release();  // harmless: nothing left to free
    // Without its boxes the game draws nothing, yet it still runs.
    Place(6, 0, 5, 10);
    game->selfPlay = false;
    platform.gl.Clear();
    DrawWithGravityDue();
    EXPECT_EQ(platform.gl.Count("glDrawElements"), 0u);
    EXPECT_EQ(platform.gl.Count("glPushMatrix"), platform.gl.Count("glPopMatrix"));
    EXPECT_EQ(game->piecePos.y, 9);
    // The application's shutdown releases it again and deletes it; the sanitizer build
    // would report a second deletion of either box.
}

TEST(BlockGameSceneStandaloneTest, WithoutAnApplicationSelfPlayInjectsNothing)
{
    FakePlatform platform;
    platform.randomWords = {0, 10};
    BlockGameScene game(nullptr);
    game.piecePos = Vector3(5, 10, 0);
    game.pieceType = 6;
    platform.uptime = game.nextDrop + 1;
    game.Draw();
    EXPECT_EQ(game.pieceRotation, 0);
    EXPECT_EQ(game.piecePos.y, 9);
    EXPECT_TRUE(game.selfPlay);
}

}  // namespace
