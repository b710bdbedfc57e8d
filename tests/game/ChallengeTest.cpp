#include "GameFixture.h"
#include "engine/Animator.h"
#include "engine/Text.h"
#include "progress/EndGamePanel.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;
using Corvale::Utils;

class ChallengeTest : public GameFixture {
protected:
    // Starts a challenge game of a shipped level.
    MainController& StartLevel(int world = 1, int level = 1) {
        PrefStore::SetInt("game_mode", GameMode::CHALLENGE_MODE);
        LevelController::SetCurrentWorld(world);
        LevelController::SetCurrentLevel(world, level);
        Guide::SetDone(Guide::Type::FirstGameControls, true);
        SceneManager::LoadSceneNow(2);
        Frames(1);
        Sounds();
        return mc();
    }
    // Starts a challenge game whose layout is a picture ('x' a cell, top row first) instead of
    // the level's own, with no piece falling yet.
    Brick* StartLayout(const std::vector<std::string>& picture) {
        StartLevel();
        mc().RemoveBrick(mc().staticBrick.Get());
        mc().RemoveBrick(mc().currentBrick.Get());
        std::vector<std::string> rows;
        for (const std::string& line : picture) {
            std::string tokens;
            for (char ch : line) tokens += std::string(tokens.empty() ? "" : " ") + (ch == 'x' ? "x" : "o");
            rows.push_back(tokens);
        }
        mc().SpawnStaticBrick(rows);
        return mc().staticBrick.Get();
    }
    static std::vector<std::string> Column(int rows) { return std::vector<std::string>(size_t(rows), "x........."); }
    bool Ended() { return mc().gameState == MainController::GAMESTATE::ENDGAME; }
    bool Shown(GameObject* o) { return o && o->ActiveInHierarchy(); }
};

// ---- Start, layout and lift ---------------------------------------------------------------------

TEST_F(ChallengeTest, AChallengeGameShowsWorldAndLevelAndTheClock) {
    StartLevel(2, 7);
    EXPECT_EQ(mc().levelText->text, "2-7");
    EXPECT_TRUE(Shown(mc().timerRegion));
    EXPECT_FALSE(Shown(mc().goalRegion));
    ASSERT_NE(mc().staticBrick.Get(), nullptr);
    EXPECT_EQ(mc().bricks.front(), mc().staticBrick.Get());
    EXPECT_GT(mc().totalTime, 0);
    EXPECT_EQ(mc().currDiff, Utils::LoadLevelJson(2, 7)["difficulty"].get<int>());
}

TEST_F(ChallengeTest, LayoutsUpToTwelveRowsStandOnTheFloorTallerOnesReachRowEleven) {
    const std::pair<int, int> cases[] = {{8, 0}, {12, 0}, {20, -8}};
    for (auto [rows, origin] : cases) {
        Brick* layout = StartLayout(Column(rows));
        EXPECT_EQ(layout->brickPos.y, origin) << rows << " rows";
        EXPECT_EQ(layout->brickPos.y + layout->topRight.y, std::min(rows, 12) - 1);
        EXPECT_FALSE(layout->movable);
        for (BrickPart* p : layout->parts) EXPECT_FALSE(p->frame->ActiveSelf());
        EXPECT_TRUE(layout->borders.empty());
        mc().CheckLiftUp();
        Frames(20);
        EXPECT_EQ(layout->brickPos.y, origin) << rows << " rows: nothing to lift after no clear";
    }
}

TEST_F(ChallengeTest, ATwoRowClearOfATwentyRowLayoutLiftsTheBoardByTwo) {
    Brick* layout = StartLayout(Column(20));
    Brick* onTop = Board({"x........."}, 12);  // a landed cell resting on the layout's top
    mc().StartRoutine(mc().ClearRows({11, 10}));
    Frames(24);  // the clear pause
    EXPECT_EQ(layout->brickPos.y + layout->topRight.y, 9);
    EXPECT_EQ(CellsOf(onTop), (Cells{{0, 10}}));
    Frames(15);  // the lift's wait
    EXPECT_EQ(layout->brickPos.y, -6);
    EXPECT_EQ(layout->brickPos.y + layout->botLeft.y, -6);  // six rows still hidden
    EXPECT_EQ(layout->brickPos.y + layout->topRight.y, 11);
    EXPECT_EQ(CellsOf(onTop), (Cells{{0, 12}}));
}

TEST_F(ChallengeTest, AOneRowHiddenPartLiftsByOneEvenFarBelowRowEleven) {
    Brick* layout = StartLayout(Column(13));
    EXPECT_EQ(layout->brickPos.y, -1);
    mc().StartRoutine(mc().ClearRows({11, 10, 9, 8}));
    Frames(40);
    EXPECT_EQ(layout->brickPos.y, 0);
    EXPECT_EQ(layout->brickPos.y + layout->topRight.y, 8);
}

// A layout built with a row that holds no cell (the level checker keeps such files out of the
// game): a clear takes its top down past the empty row, yet the board rises no more than the
// rows cleared, so the layout's top comes back no higher than row 10.
TEST_F(ChallengeTest, TheLiftNeverRaisesTheBoardByMoreThanTheRowsCleared) {
    std::vector<std::string> picture = {"xxxxxxxxx.", ".........."};
    for (int i = 0; i < 18; ++i) picture.push_back("x.........");
    Brick* layout = StartLayout(picture);
    ASSERT_EQ(layout->brickPos.y, -8);
    mc().StartRoutine(mc().ClearRows({11}));
    Frames(40);  // the clear pause and the lift's wait
    EXPECT_EQ(layout->brickPos.y, -7) << "lifted by the one row cleared";
    EXPECT_EQ(layout->brickPos.y + layout->topRight.y, 10);
}

// After pieces settle, the next piece is scheduled before the lift and made first; the lift
// carries it up with the board, and its ghost goes along instead of staying on the layout's cells.
TEST_F(ChallengeTest, TheGhostFollowsAPieceTheLiftCarriedUp) {
    StartLayout(std::vector<std::string>(20, "....xxx..."));
    Board({"x........."}, 5);  // loose: it settles after the clear
    mc().StartRoutine(mc().ClearRows({11, 10}));
    Brick* layout = mc().staticBrick.Get();
    ASSERT_TRUE(RunUntil([&] { return layout->brickPos.y == -6 && mc().currentBrick.Get(); }));
    // The frame of the lift, as it is drawn.
    Brick* c = mc().currentBrick.Get();
    ASSERT_NE(c, nullptr);
    for (auto [x, y] : CellsOf(mc().shadowBrick))
        EXPECT_FALSE(mc().FindPart({float(x), float(y)}, c)) << "ghost cell " << x << "," << y << " on a taken cell";
    Cells ghost = CellsOf(mc().shadowBrick);
    mc().UpdateShadow();
    EXPECT_EQ(ghost, CellsOf(mc().shadowBrick)) << "the ghost is where the piece would land";
}

// ---- Settling and completion ----------------------------------------------------------------------

TEST_F(ChallengeTest, LoosePiecesSettleInWavesAndFillAFurtherRow) {
    Brick* layout = StartLayout({
        ".........x",
        "..........",
        "x.........",
        "xxxxx.xxxx",
    });
    Board({".xxxxxxxxx"}, 1);               // completes row 1 with the layout's cell
    ObjRef<Brick> a = Board({".....x...."}, 2);  // loses its support when row 1 goes
    Brick* c = Board({".....x...."}, 3);    // rests on a, so it falls in the next wave
    mc().StartRoutine(mc().ClearRows({1}));
    ASSERT_TRUE(RunUntil([&] { return mc().clearedLine == 2 && !mc().checking && mc().numFalling == 0; }));
    // a dropped into the hole of row 0, which cleared; c followed it down; the layout's last
    // cell fell to the floor after the second clear.
    EXPECT_FALSE(a);
    EXPECT_EQ(CellsOf(c), (Cells{{5, 0}}));
    EXPECT_EQ(CellsOf(layout), (Cells{{9, 0}}));
    EXPECT_EQ(mc().totalScore, 2);
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(RunUntil([&] { return mc().currentBrick.Get() != nullptr; }));
}

TEST_F(ChallengeTest, ClearingTheLastLayoutCellCompletesTheLevelAtOnce) {
    StartLayout({"xxxxxxxxx."});
    PrefStore::SetInt("unlocked_level_world_1", 1);
    Brick* bar = Current(5, {9, 1});  // its three upper cells stay on the board
    ASSERT_TRUE(RunUntil([&] { return Ended(); }));
    EXPECT_EQ(mc().staticBrick.Get(), nullptr);
    EXPECT_EQ(bar->parts.size(), 3u);
    EndGamePanel* panel = mc().endGamePanel;
    EXPECT_TRUE(Shown(panel->_pnlComplete));
    EXPECT_FALSE(Shown(panel->_pnlFailed));
    EXPECT_TRUE(Shown(panel->nextBtn));
    EXPECT_FALSE(Shown(panel->replayBtn));
    EXPECT_EQ(LevelController::GetUnlockLevel(1), 2);
    EXPECT_EQ(LevelController::GetNumStar(1, 1), 3);
    // The stars come one after another.
    Frames(2);
    EXPECT_EQ(panel->stars[0]->CurrentStateName(), "show");
    EXPECT_EQ(panel->stars[1]->CurrentStateName(), "idle");
    Frames(90);
    for (Animator* star : panel->stars) EXPECT_EQ(star->CurrentStateName(), "shown");
}

// ---- The clock -------------------------------------------------------------------------------------

TEST(ClockText, ShowsMinutesWithinTheHourAndTwoDigitSeconds) {
    const std::pair<double, const char*> cases[] = {
        {90, "1:30"}, {65.7, "1:05"}, {9.2, "0:09"}, {59.9996, "1:00"}, {3600, "0:00"}, {3725, "2:05"}, {0.4, "0:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(MainController::FormatClock(seconds), text) << seconds;
}

TEST_F(ChallengeTest, TheClockCountsDownWarnsOnceAndEndsTheGameWhenUp) {
    StartLevel();
    mc().totalTime = mc().passTime + 6;
    Frames(6);
    EXPECT_EQ(mc().timerTxt->text, "0:05");
    ASSERT_TRUE(RunUntil([&] { return mc().remainTime <= 5; }));
    Frames(60);
    EXPECT_EQ(Count(Sounds(), "WarningTime"), 1);
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 600));
    EXPECT_EQ(mc().timerTxt->text, "0:00");
    EXPECT_EQ(mc().remainTime, 0);
    EXPECT_TRUE(Shown(mc().endGamePanel->_pnlFailed));
    EXPECT_EQ(mc().endGamePanel->timerTxt->text, "0:00");
    EXPECT_EQ(mc().endGamePanel->timeTypeTxt->text, "REMAINING TIME");
    EXPECT_TRUE(Shown(mc().endGamePanel->fbBtn));
}

TEST_F(ChallengeTest, APauseHoldsTheClock) {
    StartLevel();
    mc().totalTime = mc().passTime + 10;
    Frames(2);
    Tap(KeyCode::Escape);
    float held = mc().remainTime;
    Frames(300);
    EXPECT_EQ(mc().remainTime, held);
    Tap(KeyCode::Escape);
    Frames(3);
    EXPECT_LT(mc().remainTime, held);
    EXPECT_GT(mc().remainTime, held - 0.1f);
}

TEST_F(ChallengeTest, ALevelWithoutTimeIsUpOnTheFirstTick) {
    StartLevel();
    mc().totalTime = 0;
    mc().passTime = 0;
    Frames(2);
    EXPECT_TRUE(mc().timeUp);
    EXPECT_EQ(Count(Sounds(), "WarningTime"), 1);
}

TEST_F(ChallengeTest, TimeUpDuringAClearThatCompletesTheLevelEndsItComplete) {
    StartLayout({"xxxxxxxxx."});
    Current(5, {9, 1});
    ASSERT_TRUE(RunUntil([&] { return mc().checking; }));
    mc().totalTime = mc().passTime + 0.1f;
    ASSERT_TRUE(RunUntil([&] { return Ended(); }));
    EXPECT_TRUE(mc().timeUp);
    EXPECT_TRUE(Shown(mc().endGamePanel->_pnlComplete));
    EXPECT_FALSE(Shown(mc().endGamePanel->_pnlFailed));
}

TEST_F(ChallengeTest, TimeUpDuringAnotherClearEndsAfterTheNextPieceIsScheduled) {
    StartLayout({"x.........", "xxxxxxxxx."});
    Current(5, {9, 1});
    ASSERT_TRUE(RunUntil([&] { return mc().checking; }));
    mc().totalTime = mc().passTime + 0.1f;
    ASSERT_TRUE(RunUntil([&] { return mc().timeUp; }));
    EXPECT_TRUE(mc().checking);
    EXPECT_FALSE(Ended());
    ASSERT_TRUE(RunUntil([&] { return Ended(); }));
    EXPECT_EQ(mc().clearedLine, 1);
    EXPECT_TRUE(Shown(mc().endGamePanel->_pnlFailed));
    EXPECT_EQ(mc().endGamePanel->timerTxt->text, "0:00");
}

// The clock runs out while the dropped piece shows its landing highlight, before its landing is
// resolved: the game ends there, once, and the landing that would have completed the level
// changes nothing after it.
TEST_F(ChallengeTest, TimeUpDuringTheLandingHighlightEndsTheGameOnce) {
    StartLayout({"xxxxxxxxx."});
    PrefStore::SetInt("unlocked_level_world_1", 1);
    Brick* bar = Current(5, {9, 12});
    Frames(1);
    Tap(KeyCode::Space);
    ASSERT_TRUE(RunUntil([&] { return !bar->movable; }));
    Sounds();
    mc().totalTime = mc().passTime + 0.05f;
    ASSERT_TRUE(RunUntil([&] { return Ended(); }));
    Frames(60);  // past the highlight, and past any clear it would have started
    EXPECT_EQ(Count(Sounds(), "EndGame"), 1);
    EXPECT_TRUE(Shown(mc().endGamePanel->_pnlFailed));
    EXPECT_FALSE(Shown(mc().endGamePanel->_pnlComplete));
    EXPECT_EQ(mc().totalScore, 0);
    EXPECT_EQ(mc().clearedLine, 0);
    EXPECT_EQ(mc().endGamePanel->scoreTxt->text, "0");
    EXPECT_EQ(LevelController::GetNumStar(1, 1), 0);
    EXPECT_EQ(LevelController::GetUnlockLevel(1), 1);
}

// ---- Going on ---------------------------------------------------------------------------------------

struct NextCase {
    const char* story;
    int world;
    bool lastLevel;
    int unlockedWorld;
    int scene;
    int currentWorld, currentLevel;  // records afterwards, for scene 2
};

TEST_F(ChallengeTest, NextGoesToTheNextLevelTheNextOpenWorldOrTheLevelList) {
    const NextCase cases[] = {
        {"a level inside the world", 1, false, 1, 2, 1, 4},
        {"the world's last level, next world open", 1, true, 2, 2, 2, 1},
        {"the world's last level, next world locked", 1, true, 1, 1, 0, 0},
        {"the last level of the last world", 4, true, 5, 1, 0, 0},
    };
    for (const auto& c : cases) {
        StartLevel(c.world, 3);
        LevelController::SetUnlockWorld(c.unlockedWorld);
        int count = Utils::GetNumLevels(c.world);
        ASSERT_GE(count, 4);
        mc().currLevel = c.lastLevel ? count : 3;
        mc().OnNextClick();
        Frames(1);
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), c.scene) << c.story;
        if (c.scene == 2) {
            EXPECT_EQ(LevelController::GetCurrentWorld(), c.currentWorld) << c.story;
            EXPECT_EQ(LevelController::GetCurrentLevel(c.currentWorld), c.currentLevel) << c.story;
        }
    }
}

TEST_F(ChallengeTest, TheMenuButtonLeadsToTheLevelList) {
    StartLevel();
    mc().OnMenuClick();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

}  // namespace
