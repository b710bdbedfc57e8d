/*
 * Plays whole games through the controller and reads back its public state: pieces, score, panels,
 * ghost and scene index. A test starts a game at a chosen difficulty, replaces the playfield with
 * drawn rows and the falling piece with a chosen type at a chosen cell, then either runs frames
 * until the landing is resolved or calls the controller directly. Rows are counted from 0 at the
 * floor and columns from 0 at the left. The order matters: the board has to be laid before the
 * piece that lands on it, and sounds are drained before the action whose sounds are counted.
 */
#include "game/MainController.h"

#include "GameFixture.h"
#include "engine/Text.h"
#include "progress/EndGamePanel.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

class MainControllerTest : public GameFixture {
protected:
    // Runs until the landing of `piece` is resolved: a new piece exists, or the game is over.
    bool Resolve(Brick* piece, int maxFrames = 400) {
        return RunUntil([&] {
            Brick* c = mc().currentBrick.Get();
            // A new piece alone is not enough: `checking` must be off too, so that scores and rows
            // are not read halfway through a clear. The old piece is compared by address and never
            // dereferenced, as it may be gone by then.
            return mc().gameState == MainController::GAMESTATE::ENDGAME || (c && c != piece && !mc().checking);
        }, maxFrames);
    }
    // Null counts as not shown, and an object that is itself active but sits under an inactive
    // parent does too.
    bool Shown(GameObject* o) { return o && o->ActiveInHierarchy(); }
};

// ---- Start -------------------------------------------------------------------------------------

TEST_F(MainControllerTest, AClassicGameStartsAtTheStoredDifficulty) {
    StartGame(1);
    EXPECT_EQ(mc().levelText->text, "1");
    EXPECT_EQ(mc().levelGoal, 10);
    EXPECT_EQ(mc().currentBrick->brickPos, (GridPos{5, 19}));
    EXPECT_FLOAT_EQ(mc().currentBrick->normalSpeed, 0.9f);
    EXPECT_EQ(mc().nextBrick->parts.size(), 4u);
    EXPECT_EQ(mc().next2Brick->parts.size(), 4u);
    EXPECT_TRUE(mc().holdable);
    EXPECT_TRUE(Shown(mc().goalRegion));
    EXPECT_FALSE(Shown(mc().timerRegion));
    EXPECT_EQ(mc().gameState, MainController::GAMESTATE::PLAYING);
}

// A difficulty edited by hand into the records: the game keeps it in range, pieces fall at the
// fastest speed, and the goal of the next step is a sound number.
TEST_F(MainControllerTest, AHugeStoredDifficultyIsKeptInRange) {
    // Doubling this value for the goal would give 4,000,000,008, past the range of a 32-bit int,
    // so the limit has to be applied before the goal is worked out.
    StartGame(2'000'000'000);
    const int kept = mc().currDiff;
    EXPECT_GE(kept, 16);
    EXPECT_LE(kept, 999);
    EXPECT_EQ(mc().levelGoal, kept * 2 + 8);
    EXPECT_FLOAT_EQ(mc().currentBrick->normalSpeed, 0.02f);
    // Exactly the goal's worth of points would normally raise the difficulty by one. At the last
    // step the gathered points still return to 0 while the level stays.
    mc().AddScoreClassic(mc().levelGoal);
    EXPECT_EQ(mc().currDiff, kept) << "no step past the last";
    EXPECT_EQ(mc().goal, 0);
    EXPECT_EQ(mc().levelText->text, std::to_string(kept));
    // The range holds at the lower end too: -7 becomes 0, whose goal is 0 * 2 + 8 = 8.
    StartGame(-7);
    EXPECT_EQ(mc().currDiff, 0);
    EXPECT_EQ(mc().levelGoal, 8);
}

// ---- Scoring ---// ---- Scoring -----------------------------------------------------------------------------------

TEST_F(MainControllerTest, ClearingOneToFourRowsScoresOneThreeFiveEight) {
    const int points[] = {1, 3, 5, 8};
    for (int n = 1; n <= 4; ++n) {
        StartGame(0);
        // Each row lacks only column 9, so the bar completes exactly the n rows laid here; with n
        // = 1 its other three cells stay on the board.
        Board(std::vector<std::string>(size_t(n), "xxxxxxxxx."));
        Brick* bar = Current(5, {9, 1});  // fills column 9 on rows 0 to 3
        ASSERT_TRUE(Resolve(bar)) << n << " rows";
        // Four rows give 8 points, which is also the whole goal at difficulty 0. The total must
        // keep them even though the goal's own count is used up by the step.
        EXPECT_EQ(mc().totalScore, points[n - 1]) << n << " rows";
        EXPECT_EQ(mc().clearedLine, n);
        EXPECT_EQ(mc().scoreText->text, std::to_string(points[n - 1]));
    }
}

TEST_F(MainControllerTest, TheGoalCarriesOverAndTheBarShowsWhatIsGathered) {
    StartGame(1);
    mc().AddScoreClassic(8);
    EXPECT_EQ(mc().currDiff, 1);
    // 8 of 10 points fill 76 of the bar's full width of 95.
    EXPECT_FLOAT_EQ(mc().progressBar->transform.Size().x, 8 / 10.f * 95);
    mc().AddScoreClassic(5);
    // 8 + 5 = 13 points pass the goal of 10, so 3 carry over. The new goal is 2 * 2 + 8 = 12, and
    // the bar stands at 3 / 12 * 95 = 23.75.
    EXPECT_EQ(mc().currDiff, 2);
    EXPECT_EQ(mc().goal, 3);
    EXPECT_EQ(mc().levelGoal, 12);
    EXPECT_EQ(mc().levelText->text, "2");
    EXPECT_FLOAT_EQ(mc().progressBar->transform.Size().x, 23.75f);
    EXPECT_FLOAT_EQ(mc().progressBar->transform.Size().y, 38);
    // The next piece falls faster; the one already falling keeps its speed.
    Brick* falling = mc().currentBrick.Get();
    EXPECT_FLOAT_EQ(falling->normalSpeed, 0.9f);
    EXPECT_FLOAT_EQ(Current(3, {4, 15})->normalSpeed, MainController::CalculateSpeed(2));
}

TEST_F(MainControllerTest, TwoRowsFoundAsSevenThenThreeShiftEachCellByTheRowsBelowIt) {
    StartGame(0);
    Brick* board = Board({
        "x.........",  // 9
        "..........",
        "xxxxxxxxxx",  // 7
        "..........",
        ".x........",  // 5
        "..........",
        "xxxxxxxxxx",  // 3
        "..x.......",  // 2
        "..........",
        "..........",
    });
    // The falling piece goes first, so that it can neither land during the frames below nor add
    // cells to a row.
    mc().RemoveBrick(mc().currentBrick.Get());
    EXPECT_EQ(mc().GetClearRows(), (std::vector<int>{7, 3}));
    EXPECT_TRUE(mc().CheckAndClear());
    Frames(30);
    // The cell on row 9 has both cleared rows below it and drops to 7. The one on row 5 has only
    // row 3 below and drops to 4, and the one on row 2 stays. Clearing from the top down keeps the
    // lower row's number valid during the shift.
    EXPECT_EQ(CellsOf(board), (Cells{{0, 7}, {1, 4}, {2, 2}}));
    EXPECT_EQ(mc().totalScore, 3);
}

TEST_F(MainControllerTest, ACellAboveRowTwentyNeverCompletesARow) {
    StartGame(0);
    mc().RemoveBrick(mc().currentBrick.Get());
    Board({"xxxxxxxxxx"}, 21);
    EXPECT_TRUE(mc().GetClearRows().empty());
}

// ---- Top-out and the start row ---------------------------------------------------------------

struct TopOutCase {
    const char* story;
    // The square starts directly on this row, so its top rests two rows higher: 18 gives a top at
    // 20, 17 gives 19.
    int supportRow;
    bool clearsRow19;
    bool ends;
};

TEST_F(MainControllerTest, TopOutOnlyWhenNothingClearsAndTheTopReachesRowTwenty) {
    const TopOutCase cases[] = {
        {"top at 20, nothing cleared", 18, false, true},
        {"top at 20, a row cleared", 18, true, false},
        {"top at 19, nothing cleared", 17, false, false},
    };
    for (const auto& c : cases) {
        StartGame(0);
        Board({"....xx...."}, c.supportRow);
        // The gap at columns 4 and 5 is what the square's lower half fills. Row 19 then clears and
        // the square's upper half comes down from 20 to 19, so the game goes on.
        if (c.clearsRow19) Board({"xxxx..xxxx"}, 19);
        // Reading the sounds also empties the list, so the count below covers this landing alone.
        Sounds();
        Brick* square = Current(6, {4, float(c.supportRow + 1)});
        ASSERT_TRUE(Resolve(square)) << c.story;
        bool ended = mc().gameState == MainController::GAMESTATE::ENDGAME;
        EXPECT_EQ(ended, c.ends) << c.story;
        EXPECT_EQ(Shown(mc().endGamePanel->gameObject), c.ends) << c.story;
        EXPECT_EQ(Shown(mc().endGamePanel->_pnlFailed), c.ends) << c.story;
        EXPECT_EQ(Count(Sounds(), "EndGame"), c.ends ? 1 : 0) << c.story;
    }
}

TEST_F(MainControllerTest, TheStartRowRisesWithTheHighestTopAndNeverFalls) {
    StartGame(0);
    Board({"....xx...."}, 16);
    Brick* square = Current(6, {4, 17});  // lands with its top on row 18
    ASSERT_TRUE(Resolve(square));
    EXPECT_EQ(mc().topRow, 18);
    EXPECT_EQ(mc().currentBrick->brickPos.y, 20);

    // Clear the board away and land a piece on the floor: the start row stays up.
    while (!mc().bricks.empty()) mc().RemoveBrick(mc().bricks.back());
    Brick* low = Current(6, {0, 0});
    ASSERT_TRUE(Resolve(low));
    EXPECT_EQ(mc().topRow, 18);
    EXPECT_EQ(mc().currentBrick->brickPos.y, 20);
}

// ---- Ghost -------------------------------------------------------------------------------------

struct GhostCase {
    const char* story;
    std::vector<std::string> board;
    int boardBottom;
    int type;
    GridPos pos;
    // Compared in order, so the cells are listed by column and then by row.
    Cells ghost;
};

// In the tee case column 3 is filled up to row 4 and stops the left arm on row 5. The stem then
// hangs at row 4 over a column filled only to row 1: the first column to touch decides for the
// whole piece.
TEST_F(MainControllerTest, TheGhostRestsOnTheNearestCellBelowEachColumn) {
    const GhostCase cases[] = {
        {"bar over a column of five", {"...x......", "...x......", "...x......", "...x......", "...x......"}, 0, 5, {3, 15},
         {{3, 5}, {3, 6}, {3, 7}, {3, 8}}},
        {"tee over uneven stacks", {"...x......", "...x......", "...x......", "...xx.....", "...xx....."}, 0, 4, {4, 15},
         {{3, 5}, {4, 4}, {4, 5}, {5, 5}}},
        {"a cell above the piece does not stop it", {"...x......"}, 18, 5, {3, 10}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {"an empty board", {}, 0, 6, {2, 12}, {{2, 0}, {2, 1}, {3, 0}, {3, 1}}},
    };
    StartGame(0);
    for (const auto& c : cases) {
        std::vector<Brick*> added;
        if (!c.board.empty()) added.push_back(Board(c.board, c.boardBottom));
        Current(c.type, c.pos);
        // No frame runs in between, so placing a piece must bring the ghost up to date at once.
        EXPECT_EQ(CellsOf(mc().shadowBrick), c.ghost) << c.story;
        for (Brick* b : added) mc().RemoveBrick(b);
    }
}

// ---- Hold --------------------------------------------------------------------------------------

TEST_F(MainControllerTest, HoldOncePerPieceSwappingWithTheBoxOrTakingTheNextPreview) {
    StartGame(0);
    int first = mc().currentBrick->brickType;
    int n1 = mc().nextBrick->brickType, n2 = mc().next2Brick->brickType;
    Sounds();

    // The box is empty, so the first preview becomes the falling piece and the second moves up.
    // The types were read beforehand because the hold shifts them.
    Key(KeyCode::F, true);
    EXPECT_EQ(mc().holdBrick->brickType, first);
    EXPECT_EQ(mc().holdBrick->parts.size(), 4u);
    EXPECT_EQ(mc().currentBrick->brickType, n1);
    EXPECT_EQ(mc().currentBrick->brickPos, (GridPos{5, 19}));
    EXPECT_EQ(mc().nextBrick->brickType, n2);
    EXPECT_FALSE(mc().holdable);
    EXPECT_FALSE(mc().touchHereTxt->ActiveSelf());
    EXPECT_EQ(Count(Sounds(), "Hold"), 1);
    Key(KeyCode::F, false);

    // A second hold on the same piece is refused.
    Tap(KeyCode::F);
    EXPECT_EQ(Count(Sounds(), "CantHold"), 1);
    EXPECT_EQ(mc().holdBrick->brickType, first);
    EXPECT_EQ(mc().currentBrick->brickType, n1);

    // A fresh piece of the held shape is refused too.
    Current(first, {4, 15});
    mc().OnHoldClick();
    EXPECT_EQ(Count(Sounds(), "CantHold"), 1);
    EXPECT_EQ(mc().holdBrick->brickType, first);

    // Another shape swaps with the box; the previews stay.
    int other = (first + 1) % 7;
    Current(other, {4, 15});
    int previewNow = mc().nextBrick->brickType, preview2Now = mc().next2Brick->brickType;
    mc().OnHoldClick();
    EXPECT_EQ(mc().holdBrick->brickType, other);
    EXPECT_EQ(mc().currentBrick->brickType, first);
    EXPECT_EQ(mc().nextBrick->brickType, previewNow);
    EXPECT_EQ(mc().next2Brick->brickType, preview2Now);
    // The held piece and the previews have cells of their own but do not belong to the playfield's
    // list, which holds just the falling piece.
    EXPECT_EQ(mc().bricks.size(), 1u);
}

TEST_F(MainControllerTest, HoldIsRefusedWhilePaused) {
    StartGame(0);
    Tap(KeyCode::Escape);
    Sounds();
    mc().OnHoldClick();
    EXPECT_EQ(Count(Sounds(), "CantHold"), 1);
    // An empty box is a piece without parts, not a null pointer.
    EXPECT_TRUE(mc().holdBrick->parts.empty());
}

// ---- Keys, pause and panels ------------------------------------------------------------------

// After the end the game itself no longer reads Escape: the result panel over it goes back home.
TEST_F(MainControllerTest, EscapePausesResumesAndOnTheResultGoesBack) {
    StartGame(0);
    auto panels = [&] {
        return std::vector<bool>{Shown(mc().pauseBtn), Shown(mc().menuBtn), Shown(mc().pausePanel),
                                 Shown(mc().pauseBotPanel), Shown(mc().playBotPanel)};
    };
    Tap(KeyCode::Escape);
    EXPECT_EQ(mc().gameState, MainController::GAMESTATE::PAUSED);
    EXPECT_EQ(panels(), (std::vector<bool>{false, true, true, true, false}));
    Tap(KeyCode::Escape);
    EXPECT_EQ(mc().gameState, MainController::GAMESTATE::PLAYING);
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, false, false, true}));

    mc().ShowEndGame(true, false);
    Frames(1);
    EXPECT_FALSE(Shown(mc().pausePanel));
    EXPECT_TRUE(Shown(mc().endGameBotPanel));
    Tap(KeyCode::Escape);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0) << "classic goes back home";
}

TEST_F(MainControllerTest, WhilePausedLeftIsOnlyHeldAndUpStillTurns) {
    StartGame(0);
    Brick* b = Current(4, {5, 15});
    Frames(1);
    Tap(KeyCode::Escape);
    Key(KeyCode::Left, true);
    Frames(5);
    EXPECT_EQ(b->brickPos.x, 5);
    Key(KeyCode::Up, true);
    // A quarter turn clockwise takes each offset (x, y) to (y, -x): the stem goes from (0, -1) to
    // (-1, 0).
    EXPECT_EQ(Offsets(b), (Cells{{0, 1}, {0, 0}, {0, -1}, {-1, 0}}));
    Key(KeyCode::Up, false);
    Tap(KeyCode::Escape);  // resumes; the held direction acts at once
    EXPECT_EQ(b->brickPos.x, 4);
}

TEST_F(MainControllerTest, DownSpeedsUpWhileHeldAndSpaceDropsOnce) {
    StartGame(2);
    Brick* b = Current(6, {4, 15});
    Frames(1);
    float normal = MainController::CalculateSpeed(2);
    Key(KeyCode::Down, true);
    // The speed is a delay, so smaller is faster: holding Down cuts it to a twentieth, and
    // releasing the key restores the piece's own value.
    EXPECT_FLOAT_EQ(b->speed, normal * 0.05f);
    Key(KeyCode::Down, false);
    EXPECT_FLOAT_EQ(b->speed, normal);
    Key(KeyCode::Space, true);
    EXPECT_TRUE(b->flashed);
}

TEST_F(MainControllerTest, TheMenuButtonLeadsHomeAfterAClassicGame) {
    StartGame(0);
    mc().OnMenuClick();
    // The scene index is read after a frame has run, which gives the requested scene change time
    // to happen.
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
}

}  // namespace
