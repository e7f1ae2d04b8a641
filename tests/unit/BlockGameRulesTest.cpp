/*
 * Checks the rules of a falling-block game by writing the scene's state directly, making a few
 * calls and comparing the state afterwards. SetRows and Place set up the stack and the piece, Play
 * makes moves, and RowOf and FilledCells read the board back. Rows count up from 0 at the floor to
 * 17, columns from 0 at the left to 9. Each test has a new game, but the cases of a table share
 * one, so each case clears the board before setting it up. Tests that expect a spawn set
 * platform.randomWords first, because the new piece's type comes from there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BlockGameScene.h"
#include "FakePlatform.h"

namespace {

using Rows = std::vector<std::pair<int, const char*>>;  // row number, ten cells 'X' or '.'

// Writes only the rows listed and leaves the others as they are, so a case must clear the board
// first. Each string needs ten characters, since they are read by column without a length check.
void SetRows(BlockGameScene& game, const Rows& rows)
{
    for (const auto& [row, cells] : rows) {
        for (int column = 0; column < BlockGameScene::kColumns; ++column) {
            game.board[row * BlockGameScene::kColumns + column] = cells[column] == 'X' ? 1 : 0;
        }
    }
}

std::string RowOf(const BlockGameScene& game, int row)
{
    std::string cells;
    for (int column = 0; column < BlockGameScene::kColumns; ++column) {
        cells += game.board[row * BlockGameScene::kColumns + column] != 0 ? 'X' : '.';
    }
    return cells;
}

// Counts over the whole board, so it also catches stray cells in rows that a test does not
// compare.
int FilledCells(const BlockGameScene& game)
{
    int count = 0;
    for (uint8_t cell : game.board) {
        count += cell != 0 ? 1 : 0;
    }
    return count;
}

// Sets the piece without asking whether it fits, which lets the cases put it inside a wall or
// above the board. The position is the centre of a 3x3 mask. An upright bar covers rows row-1 to
// row+2 of its column, and a lying bar covers columns column-1 to column+2 of its row.
void Place(BlockGameScene& game, int type, int rotation, int column, int row)
{
    game.pieceType = type;
    game.pieceRotation = rotation;
    game.piecePos = Vector3(column, row, 0);
}

void Play(BlockGameScene& game, const std::string& moves)
{
    for (char move : moves) {
        switch (move) {
        case 'L': game.MoveLeft(); break;
        case 'R': game.MoveRight(); break;
        case 'U': game.Rotate(); break;
        case 'D': game.StepDown(); break;
        // FAIL returns from Play alone: the calling test goes on with the moves made so far.
        default: FAIL() << "unknown move " << move;
        }
    }
}

class BlockGameRulesTest : public ::testing::Test {
protected:
    BlockGameRulesTest()
    {
        // The constructor spawns the first piece with one random word.
        platform.randomWords = {0};
        game = new BlockGameScene(nullptr);
    }
    ~BlockGameRulesTest() override { delete game; }

    // Destroyed after the destructor's body has deleted game, so the game never outlives its
    // platform.
    FakePlatform platform;
    BlockGameScene* game = nullptr;
};

TEST_F(BlockGameRulesTest, ConstructionGivesAnEmptyBoardTheTablesAndASpawnedPiece)
{
    EXPECT_EQ(FilledCells(*game), 0);
    EXPECT_EQ(game->piecePos, Vector3(5, 17, 0));
    EXPECT_EQ(game->pieceType, 0);
    EXPECT_EQ(game->pieceRotation, 0);
    // Bit b of a mask is the cell at column + b%3 - 1, row + 1 - b/3. 0x1B has bits 0, 1, 3 and 4,
    // so an O at column 5, row 10 fills columns 4 and 5 of rows 11 and 10. The bar's 0x200 and
    // 0x400 lie above these nine bits, as four cells in a line do not fit a 3x3 mask. -1 marks a
    // state that is not compared.
    const int16_t shapes[7][4] = {{0x1B, -1, -1, -1},   {0x198, 0x5A, -1, -1},      {0xF0, 0x132, -1, -1},
                                  {0x200, 0x400, -1, -1}, {0x78, 0x192, 0x3C, 0x93}, {0x138, 0xD2, 0x39, 0x96},
                                  {0xB8, 0x9A, 0x3A, 0xB2}};
    const Fixed colors[7][3] = {{0x10000, 0, 0},       {0, 0, 0x10000},       {0, 0x10000, 0},     {0x10000, 0x10000, 0},
                                {0x10000, 0, 0x10000}, {0x10000, 0x8000, 0}, {0x10000, 0, 0x8000}};
    for (int piece = 0; piece < 7; ++piece) {
        for (int state = 0; state < 4; ++state) {
            if (shapes[piece][state] >= 0) {
                EXPECT_EQ(game->pieceShapes[piece][state], shapes[piece][state]) << piece << "/" << state;
            }
        }
        for (int component = 0; component < 3; ++component) {
            EXPECT_EQ(game->pieceColors[piece][component], colors[piece][component]) << piece << "/" << component;
        }
    }
    EXPECT_TRUE(game->selfPlay);
    EXPECT_EQ(game->dropInterval, 300);
    EXPECT_EQ(game->nextDrop, platform.uptime + 300);
}

TEST_F(BlockGameRulesTest, SpawnTakesTheTypeFromRandomSixAndStartsAtTheTop)
{
    // The type is the size of the word's remainder by 7, sign dropped: 13 gives 6, 7 gives 0 and
    // -13 gives 6, where a modulo rounding downwards would give 1.
    const std::vector<std::pair<int32_t, int32_t>> draws = {{3, 3}, {13, 6}, {-2, 2}, {7, 0}, {-13, 6}};
    for (const auto& [word, type] : draws) {
        // A different type, turn and place, so that the checks below show Spawn resetting each of
        // them.
        Place(*game, 1, 1, 2, 3);
        platform.randomWords = {word};
        game->Spawn();
        EXPECT_EQ(game->pieceType, type) << word;
        EXPECT_EQ(game->pieceRotation, 0);
        EXPECT_EQ(game->piecePos, Vector3(5, 17, 0));
    }
}

// The start is in the order of Place's arguments. No type is expected, because moves that do not
// lock must leave it alone.
struct MoveCase {
    const char* name;
    Rows rows;
    int type, rotation, column, row;
    const char* moves;
    int expectColumn, expectRow, expectRotation;
};

TEST_F(BlockGameRulesTest, MovesAndTurns)
{
    // A refused move or turn leaves the piece as it was. An O covers its column and the one to the
    // left, so it stops at columns 1 and 9. A bar lying in row 16 would need rows 15 to 18
    // upright, and one in row 0 would need row -1, so both stay flat. An upright bar in column 8
    // would need columns 7 to 10. The L in state 3 at column 9 fills columns 8 and 9, but state 0
    // needs column 10, so the turn must go back across the wrap to 3.
    const std::vector<MoveCase> cases = {
        {"O reaches the left wall after four moves", {}, 0, 0, 5, 10, "LLLL", 1, 10, 0},
        {"O refuses the fifth move left", {}, 0, 0, 5, 10, "LLLLL", 1, 10, 0},
        {"O refuses the fifth move right", {}, 0, 0, 5, 10, "RRRRR", 9, 10, 0},
        {"O stops beside a filled cell", {{10, "..X......."}}, 0, 0, 5, 10, "LLLL", 4, 10, 0},
        {"O never turns", {}, 0, 0, 5, 10, "UUU", 5, 10, 0},
        {"vertical bar in column 0 stays vertical", {}, 3, 0, 0, 10, "U", 0, 10, 0},
        {"vertical bar turns at the top row", {}, 3, 0, 5, 17, "U", 5, 17, 1},
        {"vertical bar turns at the bottom", {}, 3, 0, 7, 1, "U", 7, 1, 1},
        {"vertical bar in column 8 stays vertical", {}, 3, 0, 8, 10, "U", 8, 10, 0},
        {"vertical bar refused by a cell", {{10, "....X....."}}, 3, 0, 5, 10, "U", 5, 10, 0},
        {"horizontal bar in row 0 stays horizontal", {}, 3, 1, 5, 0, "U", 5, 0, 1},
        {"horizontal bar in row 16 stays horizontal", {}, 3, 1, 5, 16, "U", 5, 16, 1},
        {"horizontal bar turns upright", {}, 3, 1, 5, 5, "U", 5, 5, 0},
        {"horizontal bar stops at column 1", {}, 3, 1, 5, 5, "LLLLL", 1, 5, 1},
        {"horizontal bar stops at column 7", {}, 3, 1, 5, 5, "RRRRR", 7, 5, 1},
        {"vertical bar reaches both walls", {}, 3, 0, 5, 5, "LLLLLLRRRRRRRRRRR", 9, 5, 0},
        {"Z at the right wall cannot spread out", {}, 1, 1, 9, 10, "U", 9, 10, 1},
        {"Z flips twice back to its first state", {}, 1, 0, 5, 10, "UU", 5, 10, 0},
        {"S refused by a cell", {{11, ".....X...."}}, 2, 0, 5, 10, "U", 5, 10, 0},
        {"L wraps from state 3 to 0", {}, 4, 3, 5, 10, "U", 5, 10, 0},
        {"L steps back from 0 to 3 when blocked", {}, 4, 3, 9, 10, "U", 9, 10, 3},
        {"T turns through all four states", {}, 6, 0, 5, 10, "UUUU", 5, 10, 0},
        {"spawned T cannot turn its stem into row 18", {}, 6, 0, 5, 17, "U", 5, 17, 0},
        {"step down moves one row", {}, 5, 0, 5, 10, "DDD", 5, 7, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, rows from the case before would still block the piece.
        std::memset(game->board, 0, sizeof game->board);
        SetRows(*game, c.rows);
        Place(*game, c.type, c.rotation, c.column, c.row);
        Play(*game, c.moves);
        EXPECT_EQ(game->piecePos.x, c.expectColumn);
        EXPECT_EQ(game->piecePos.y, c.expectRow);
        EXPECT_EQ(game->pieceRotation, c.expectRotation);
        EXPECT_EQ(game->pieceType, c.type);
    }
}

// limits is the sum of the directions in which the piece cannot move, 0 when it is free.
struct LimitCase {
    const char* name;
    Rows rows;
    int type, rotation, column, row;
    int limits;
};

// Rows above 17 count as empty here, so a piece at the spawn row is free although part of it is
// outside the board.
TEST_F(BlockGameRulesTest, LimitsConsultOnlyTheBoardAndTreatTheSkyAsEmpty)
{
    const int L = BlockGameScene::LimitLeft;
    const int R = BlockGameScene::LimitRight;
    const int D = BlockGameScene::LimitDown;
    // The cell that matters is the one next to the piece's outline, not next to its position. An
    // upright bar at row 5 reaches down to row 4, so a cell in row 3 holds it up. The T at row 10
    // has its stem in row 9 and rests on row 8. A lying bar at column 6 ends in column 8, where
    // the cell in row 4 stops it.
    const std::vector<LimitCase> cases = {
        {"O in open space", {}, 0, 0, 5, 10, 0},
        {"O spawned, top cells in row 18", {}, 0, 0, 5, 17, 0},
        {"O on the floor at the left wall", {}, 0, 0, 1, 0, L | D},
        {"O at the right wall", {}, 0, 0, 9, 5, R},
        {"O resting on a cell", {{8, ".....X...."}}, 0, 0, 5, 9, D},
        {"O with cells on both sides", {{9, "...X..X..."}}, 0, 0, 5, 9, L | R},
        {"vertical bar spawned, rows 16 to 19", {}, 3, 0, 5, 17, 0},
        {"vertical bar spawned beside cells in row 17", {{17, "....X.X..."}}, 3, 0, 5, 17, L | R},
        {"vertical bar spawned in column 0", {}, 3, 0, 0, 17, L},
        {"vertical bar on the floor", {}, 3, 0, 9, 1, R | D},
        {"vertical bar resting on a cell two below", {{3, ".....X...."}}, 3, 0, 5, 5, D},
        {"vertical bar next to its lowest neighbour", {{4, "......X..."}}, 3, 0, 5, 5, R},
        {"horizontal bar in row 17 in the open", {}, 3, 1, 5, 17, 0},
        {"horizontal bar on the floor at column 1", {}, 3, 1, 1, 0, L | D},
        {"horizontal bar at column 7", {}, 3, 1, 7, 5, R},
        {"horizontal bar over a cell under its last cell", {{4, "........X."}}, 3, 1, 6, 5, D},
        {"horizontal bar between cells", {{5, "..X....X.."}}, 3, 1, 4, 5, L | R},
        {"T stem resting on a cell", {{8, ".....X...."}}, 6, 0, 5, 10, D},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(game->board, 0, sizeof game->board);
        SetRows(*game, c.rows);
        Place(*game, c.type, c.rotation, c.column, c.row);
        EXPECT_EQ(game->Limits(), c.limits);
    }
}

// blocked says whether the piece, exactly as placed, overlaps a filled cell or leaves the board.
struct BlockedCase {
    const char* name;
    Rows rows;
    int type, rotation, column, row;
    bool blocked;
};

// Stricter than Limits about the top: a cell above row 17 blocks. A spawned O, with cells in row
// 18, is therefore blocked where it stands, though Limits leaves it free. An upright bar fits at
// row 15, covering 14 to 17, but not at row 16, which reaches 18.
TEST_F(BlockGameRulesTest, Blocked)
{
    const std::vector<BlockedCase> cases = {
        {"O in open space", {}, 0, 0, 5, 10, false},
        {"O spawned pokes above the board", {}, 0, 0, 5, 17, true},
        {"O past the left wall", {}, 0, 0, 0, 10, true},
        {"T stem below the floor", {}, 6, 0, 5, 0, true},
        {"mask on a filled cell", {{9, ".....X...."}}, 6, 0, 5, 10, true},
        {"vertical bar at row 15", {}, 3, 0, 5, 15, false},
        {"vertical bar at row 16", {}, 3, 0, 5, 16, true},
        {"vertical bar at row 0", {}, 3, 0, 5, 0, true},
        {"vertical bar on a filled cell", {{12, ".....X...."}}, 3, 0, 5, 10, true},
        {"horizontal bar at column 7", {}, 3, 1, 7, 10, false},
        {"horizontal bar at column 8", {}, 3, 1, 8, 10, true},
        {"horizontal bar at column 0", {}, 3, 1, 0, 10, true},
        {"horizontal bar in row 17", {}, 3, 1, 4, 17, false},
        {"horizontal bar on a filled cell", {{10, "......X..."}}, 3, 1, 5, 10, true},
    };
    for (const BlockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(game->board, 0, sizeof game->board);
        SetRows(*game, c.rows);
        Place(*game, c.type, c.rotation, c.column, c.row);
        EXPECT_EQ(game->Blocked(), c.blocked);
    }
}

// State 0 (0xB8) has the stem below the middle row; state 1 (0x9A) is a column of three with the
// stem to the left. The masks cannot be seen in the board until the piece locks, so it is dropped
// to the floor first.
TEST_F(BlockGameRulesTest, TurningTheTFromStateZeroToOnePointsItsStemLeft)
{
    Place(*game, 6, 0, 5, 10);
    game->Rotate();
    ASSERT_EQ(game->pieceRotation, 1);
    game->StepDown();  // not landed: one row down, to 9
    ASSERT_EQ(game->piecePos.y, 9);
    // Drop it onto the floor and lock it to see its cells.
    Play(*game, std::string(8, 'D'));
    // With its centre in row 1 the lowest cell is in row 0, so the next step locks instead of
    // moving.
    ASSERT_EQ(game->piecePos.y, 1);
    platform.randomWords = {0};
    game->StepDown();
    EXPECT_EQ(RowOf(*game, 2), ".....X....");
    EXPECT_EQ(RowOf(*game, 1), "....XX....");
    EXPECT_EQ(RowOf(*game, 0), ".....X....");
    EXPECT_EQ(FilledCells(*game), 4);
}

TEST_F(BlockGameRulesTest, LockingAFreshlySpawnedPieceThatHasLandedEmptiesTheBoard)
{
    // Column 4 filled up to row 16: the spawned O lands at once.
    for (int row = 0; row <= 16; ++row) {
        // The O at row 17 has its lower cells in columns 4 and 5, so the filled cell in row 16 of
        // column 4 is enough to hold it up.
        game->board[row * 10 + 4] = 1;
    }
    Place(*game, 0, 0, 5, 17);
    ASSERT_NE(game->Limits() & BlockGameScene::LimitDown, 0);
    platform.randomWords = {4};
    game->StepDown();
    // The 17 cells of the column are gone and the O was not left behind; play goes on with a new
    // piece of type 4.
    EXPECT_EQ(FilledCells(*game), 0);
    EXPECT_EQ(game->pieceType, 4);
    EXPECT_EQ(game->piecePos, Vector3(5, 17, 0));
    EXPECT_EQ(game->pieceRotation, 0);
}

// Rows left out of expected are covered by filledAfter alone, which counts the stack and the
// locked piece together.
struct LockCase {
    const char* name;
    Rows rows;
    int type, rotation, column, row;
    Rows expected;  // the rows to compare after the lock
    int filledAfter;
};

TEST_F(BlockGameRulesTest, Locking)
{
    // A lying bar in row 17 or a mask cell there empties the board, but an upright bar may end in
    // row 17: at row 15 it fills rows 14 to 17, and with the cell below it makes 5. The T in state
    // 2 points its stem up, so at row 16 the stem is in row 17.
    const std::vector<LockCase> cases = {
        {"horizontal bar in row 17 ends the game", {{16, ".....X...."}}, 3, 1, 5, 17, {}, 0},
        {"mask with a cell in row 17 ends the game and clears the stack", {{15, "XXXXX....."}}, 6, 2, 3, 16, {}, 0},
        {"vertical bar comes to rest with its top in row 17",
         {{13, "X........."}},
         3, 0, 0, 15, {{17, "X........."}, {14, "X........."}, {13, "X........."}}, 5},
        {"horizontal bar on the floor", {}, 3, 1, 5, 0, {{0, "....XXXX.."}}, 4},
        {"O on a cell", {{3, ".X........"}}, 0, 0, 1, 5, {{6, "XX........"}, {5, "XX........"}, {3, ".X........"}}, 5},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(game->board, 0, sizeof game->board);
        SetRows(*game, c.rows);
        Place(*game, c.type, c.rotation, c.column, c.row);
        // Called directly, so no test for having landed comes first.
        game->Lock();
        for (const auto& [row, cells] : c.expected) {
            EXPECT_EQ(RowOf(*game, row), cells) << "row " << row;
        }
        EXPECT_EQ(FilledCells(*game), c.filledAfter);
    }
}

TEST_F(BlockGameRulesTest, LockingABarThatWouldReachAboveTheBoardEndsTheGame)
{
    // One filled cell, so that a count of 0 proves the board was emptied and not merely left
    // without the bar.
    game->board[0] = 1;
    Place(*game, 3, 0, 0, 16);  // rows 15..18
    game->Lock();
    EXPECT_EQ(FilledCells(*game), 0);
}

// The bar fills column 0 of rows 0 to 3, which completes rows 0 and 1. Rows 2 and 3, each with a
// cell of the bar, sink to 0 and 1, and the cell in row 17 sinks by the same two rows to 15.
TEST_F(BlockGameRulesTest, TwoRowsCompletedByOneLockGoTogether)
{
    SetRows(*game, {{0, ".XXXXXXXXX"}, {1, ".XXXXXXXXX"}, {2, "...X......"}, {17, "........X."}});
    Place(*game, 3, 0, 0, 1);  // rows 0..3 of column 0; resting on the floor
    platform.randomWords = {0};
    game->StepDown();
    EXPECT_EQ(RowOf(*game, 0), "X..X......");
    EXPECT_EQ(RowOf(*game, 1), "X.........");
    EXPECT_EQ(RowOf(*game, 15), "........X.");
    EXPECT_EQ(RowOf(*game, 16), "..........");
    EXPECT_EQ(RowOf(*game, 17), "..........");
    EXPECT_EQ(FilledCells(*game), 4);
}

struct ClearCase {
    const char* name;
    Rows before;
    Rows after;  // every row not listed must be empty
};

// A row that stays sinks by the number of full rows below it. In the second case rows 0, 1, 3, 5
// and 6 are full, so row 2 sinks by two to 0 and row 4 by three to 1. With only the top row full
// nothing moves, and row 17 must come out empty.
TEST_F(BlockGameRulesTest, ClearLinesRemovesEveryFullRowInOneCall)
{
    const char* full = "XXXXXXXXXX";
    const std::vector<ClearCase> cases = {
        {"nothing full", {{0, "XXXXXXXXX."}, {1, "X........."}}, {{0, "XXXXXXXXX."}, {1, "X........."}}},
        {"adjacent and separate full rows",
         {{0, full}, {1, full}, {2, "X........."}, {3, full}, {4, ".X........"}, {5, full}, {6, full}},
         {{0, "X........."}, {1, ".X........"}}},
        {"full row above a partial one", {{0, "XXXX.XXXXX"}, {1, full}, {2, "..X......."}},
         {{0, "XXXX.XXXXX"}, {1, "..X......."}}},
        {"full top row", {{16, "...X......"}, {17, full}}, {{16, "...X......"}}},
        {"whole board full", {{0, full}, {1, full}, {2, full},  {3, full},  {4, full},  {5, full},
                              {6, full}, {7, full}, {8, full},  {9, full},  {10, full}, {11, full},
                              {12, full}, {13, full}, {14, full}, {15, full}, {16, full}, {17, full}},
         {}},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(game->board, 0, sizeof game->board);
        SetRows(*game, c.before);
        game->ClearLines();
        // Starts with 18 empty rows, so that rows left uncleared at the top are caught too.
        std::vector<std::string> expected(18, "..........");
        for (const auto& [row, cells] : c.after) {
            expected[row] = cells;
        }
        for (int row = 0; row < 18; ++row) {
            EXPECT_EQ(RowOf(*game, row), expected[row]) << "row " << row;
        }
    }
}

TEST_F(BlockGameRulesTest, StepDownLandsLocksAndSpawns)
{
    Place(*game, 0, 0, 5, 1);
    // Only the second step spawns; the first just moves the piece, so one word is enough.
    platform.randomWords = {2};
    game->StepDown();  // not landed yet: its lower cells move to row 0
    EXPECT_EQ(game->piecePos.y, 0);
    EXPECT_EQ(FilledCells(*game), 0);
    // The O's lower cells are in row 0, so this step writes columns 4 and 5 of rows 0 and 1 to the
    // board and brings in the next piece.
    game->StepDown();
    EXPECT_EQ(RowOf(*game, 0), "....XX....");
    EXPECT_EQ(RowOf(*game, 1), "....XX....");
    EXPECT_EQ(game->pieceType, 2);
    EXPECT_EQ(game->piecePos, Vector3(5, 17, 0));
}

}  // namespace
