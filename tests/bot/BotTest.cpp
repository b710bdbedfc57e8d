#include "bot/Bot.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "game/GameFixture.h"
#include "bot/BoardEvaluator.h"
#include "bot/BotGame.h"
#include "bot/BotPlanner.h"

namespace {

// A well drawn as rows, top row first, 'x' for a cell; the bottom row of the picture is row 0.
BotBoard Well(const std::vector<std::string>& picture) {
    BotBoard b;
    int n = int(picture.size());
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < int(picture[size_t(i)].size()); ++c)
            if (picture[size_t(i)][size_t(c)] == 'x') b.Set(c, n - 1 - i);
    return b;
}

std::vector<std::pair<int, int>> ShapeCells(const BotShape& s) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < 4; ++i) out.push_back({s.x[i], s.y[i]});
    return out;
}

// ---- Board measures ---------------------------------------------------------------------------

TEST(BoardEvaluator, MeasuresHolesWellsTransitionsAndClears) {
    // Row 0 is full but for column 9, where the column of four goes; row 1 has gaps at columns 2
    // (under an overhang: a hole) and 5, each between two filled cells: two wells one deep.
    BotBoard before = Well({
        "..x.......",
        "xx.xx.xxx.",
        "xxxxxxxxx.",
    });
    BotShape bar = BotPlanner::SpawnShape(5);  // offsets y -1 to 2
    BotBoard after;
    auto f = BoardEvaluator::Measure(before, bar, 9, 1, after);
    EXPECT_EQ(f.rowsCleared, 1);
    EXPECT_EQ(f.erodedCells, 1);
    EXPECT_DOUBLE_EQ(f.landingHeight, 1.5);
    // After the clear: the old row 1 is row 0 with column 9 filled, the overhang on row 1.
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(f.holes, 1);
    EXPECT_EQ(f.wellSums, 2);
    EXPECT_FALSE(f.topOut);
    EXPECT_EQ(after.ColumnHeight(9), 3);

    // Resting with its top on the top-out row without clearing ends the game: never chosen.
    BotBoard high;
    auto top = BoardEvaluator::Measure(BotBoard{}, bar, 0, 18, high);
    EXPECT_TRUE(top.topOut);
    EXPECT_LT(BoardEvaluator::Score(top, BoardEvaluator::Classic()), -1e8);
}

TEST(BoardEvaluator, RowsAboveTheClearableOnesNeverClear) {
    BotBoard b;
    b.rows[21] = BotBoard::FULL;
    b.rows[3] = BotBoard::FULL;
    uint32_t mask = 0;
    EXPECT_EQ(b.ClearFull(&mask), 1);
    EXPECT_EQ(mask, 1u << 3);
    EXPECT_EQ(b.rows[20], BotBoard::FULL);  // shifted down by the clear below it, still standing
}

// ---- Placements --------------------------------------------------------------------------------

TEST(BotPlanner, TurnsAndWallKicksFollowTheGame) {
    // The column of four at the left wall turns into a row that the kick moves right by one.
    auto placements = BotPlanner::Reachable(BotBoard{}, 5, BotPlanner::SpawnShape(5), 0, 10);
    bool kicked = false;
    for (const auto& p : placements) {
        EXPECT_GE(p.x + p.shape.minX, 0);
        EXPECT_LE(p.x + p.shape.maxX, 9);
        EXPECT_EQ(p.y + p.shape.minY, 0) << "every placement on an empty well rests on the floor";
        if (p.turns == 1 && p.x == 1) kicked = true;
    }
    EXPECT_TRUE(kicked);
    // The square has one orientation: its turns lead to no new placements.
    for (const auto& p : BotPlanner::Reachable(BotBoard{}, 6, BotPlanner::SpawnShape(6), 5, 10))
        EXPECT_EQ(p.turns, 0);
    // A wall of cells beside the piece shuts the way that side.
    BotBoard walled = Well({"...x......", "...x......", "...x......", "...x......"});
    for (const auto& p : BotPlanner::Reachable(walled, 6, BotPlanner::SpawnShape(6), 5, 1))
        EXPECT_GE(p.x, 4);
}

TEST(BotPlanner, FillsTheDeepWellAndHoldsWhenTheHeldPieceServesBetter) {
    BotPlanner::Situation s;
    s.board = Well({"xxxxxxxxx.", "xxxxxxxxx.", "xxxxxxxxx.", "xxxxxxxxx."});
    s.type = 5;
    s.shape = BotPlanner::SpawnShape(5);
    s.x = 5;
    s.y = 19;
    s.next = s.next2 = 6;
    BotPlanner::Plan bar = BotPlanner::Choose(s);
    ASSERT_TRUE(bar.valid);
    EXPECT_FALSE(bar.hold);
    EXPECT_EQ(bar.targetX, 9);
    EXPECT_EQ(bar.landY, 1);

    // The square now, the column of four in the box: swap them.
    s.type = 6;
    s.shape = BotPlanner::SpawnShape(6);
    s.holdable = true;
    s.held = 5;
    EXPECT_TRUE(BotPlanner::Choose(s).hold);
    // Once the piece may not be held, the square goes somewhere else.
    s.holdable = false;
    EXPECT_FALSE(BotPlanner::Choose(s).hold);
}

// ---- In the game -------------------------------------------------------------------------------

class BotInGameTest : public GameFixture {
protected:
    // The bot sends its keys, then the frame runs, as a backend would run it.
    void BotFrames(Bot& bot, int n) {
        for (int i = 0; i < n; ++i) {
            bot.BeforeFrame();
            clock += FRAME;
            Engine::Frame(FRAME);
            Input::BeginFrame();
        }
    }
};

TEST_F(BotInGameTest, EveryShapeTurnsInTheGameAsThePlannerTurnsIt) {
    StartGame(0);
    for (int type = 0; type < 7; ++type) {
        Brick* c = Current(type, {4, 10});
        BotShape expected = BotPlanner::SpawnShape(type);
        for (int turn = 1; turn <= 4; ++turn) {
            Tap(KeyCode::Up);
            expected = BotPlanner::Turned(type, expected);
            EXPECT_EQ(Offsets(c), ShapeCells(expected)) << "shape " << type << ", turn " << turn;
        }
    }
}

TEST_F(BotInGameTest, ThePieceReachesThePlannedPlaceThroughTheKeysAlone) {
    StartGame(0);
    Board({"xxxxxxxxx.", "xxxxxxxxx.", "xxxxxxxxx.", "xxxxxxxxx."});
    Current(5, {5, 19});
    Bot bot;
    BotFrames(bot, 1);
    EXPECT_EQ(bot.CurrentPlan().targetX, 9);
    // The moves were key presses: the move sound plays once per column.
    int moves = 0;
    for (int i = 0; i < 200 && mc().clearedLine == 0; ++i) {
        BotFrames(bot, 1);
        moves += Count(Sounds(), "Move");
    }
    EXPECT_EQ(mc().clearedLine, 4);
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(bot.PiecesDropped(), 1);
}

TEST_F(BotInGameTest, ThePausedGameIsLeftAlone) {
    StartGame(0);
    Bot bot;
    mc().OnPauseClick();
    GridPos before = mc().currentBrick->brickPos;
    BotFrames(bot, 60);
    EXPECT_EQ(mc().currentBrick->brickPos, before);
    EXPECT_FALSE(Input::GetKey(KeyCode::Left) || Input::GetKey(KeyCode::Right) || Input::GetKey(KeyCode::Space));
}

TEST(BotGame, ClearsLinesInAClassicGameAndPlaysTheSameOnTheSameSeed) {
    BotGame::Options o;
    o.mode = 0;
    o.difficulty = 1;
    o.seed = 7;
    o.maxFrames = 60 * 60 * 3;
    BotGame::Result a = BotGame::Play(o);
    EXPECT_FALSE(a.ended) << "topped out after " << a.frames << " frames";
    EXPECT_GE(a.lines, 40);
    EXPECT_GT(a.difficulty, 1);

    BotGame::Result b = BotGame::Play(o);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.pieces, b.pieces);

    o.seed = 8;
    BotGame::Result c = BotGame::Play(o);
    EXPECT_NE(std::make_pair(a.score, a.pieces), std::make_pair(c.score, c.pieces));
}

// ---- The level proof ----------------------------------------------------------------------------

TEST(LevelProof, ClearsEveryShippedLevelWithinItsBound) {
    const std::string program = std::string(BRICKWELL_BINARY_DIR) + "/level_proof";
    if (std::FILE* f = std::fopen(program.c_str(), "rb")) std::fclose(f);
    else GTEST_SKIP() << program << " is not built";
    // The bound: one seed on every level must finish well inside this many seconds.
    const std::string command = "timeout 240 " + program + " --seeds 1";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    int status = pclose(pipe.release());
    ASSERT_EQ(status, 0) << "level_proof failed or ran past its bound:\n" << out;
    int rows = 0, cleared = 0;
    for (size_t at = out.find("\n| "); at != std::string::npos; at = out.find("\n| ", at + 1)) {
        ++rows;
        if (out.compare(out.find(" | ", at + 3) + 3, 4, "1/1 ") == 0) ++cleared;
    }
    EXPECT_EQ(rows, 48) << out;  // one row per level below the heading
    EXPECT_EQ(cleared, 48) << out;
    EXPECT_NE(out.find("Levels to redesign: none."), std::string::npos) << out;
}

}  // namespace
