// What the result panel shows as earned is on disk while the panel is up: a game killed there
// (the battery, the task switcher) keeps it. The file is read back on its own, as the next
// launch would read it, while the game still runs.
#include <unistd.h>

#include <filesystem>

#include "GameFixture.h"
#include "engine/Text.h"
#include "progress/EndGamePanel.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"

namespace fs = std::filesystem;
using Corvale::Utils;

namespace {

class ResultRecordsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        folder = fs::temp_directory_path() / ("brickwell-records-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        PrefStore::Open(folder.string());
    }
    void TearDown() override {
        GameFixture::TearDown();
        fs::remove_all(folder);
    }
    bool Ended() { return mc().gameState == MainController::GAMESTATE::ENDGAME; }
    // Drops the store in memory and reads the file as a new launch would find it now.
    void ReadBackFromDisk() {
        PrefStore::Reset();
        ASSERT_EQ(PrefStore::Open(folder.string()), PrefStore::LoadResult::Loaded);
    }
    fs::path folder;
};

TEST_F(ResultRecordsTest, AClassicBestIsOnDiskOnceThePanelShowsIt) {
    StartGame(0);
    Board({"xxxxxxxxx."});
    Brick* bar = Current(5, {9, 1});  // clears row 0: one point, one line
    ASSERT_TRUE(RunUntil([&] { Brick* c = mc().currentBrick.Get(); return c && c != bar; }));
    ASSERT_EQ(mc().totalScore, 1);
    // Then every piece is dropped where it starts until the stack tops out.
    for (int piece = 0; piece < 40 && !Ended(); ++piece) {
        Brick* c = mc().currentBrick.Get();
        Tap(KeyCode::Space);
        RunUntil([&] { return Ended() || (mc().currentBrick.Get() != c && !mc().checking); });
    }
    ASSERT_TRUE(Ended());
    EXPECT_EQ(mc().endGamePanel->highScoreTxt->text, "1");
    ReadBackFromDisk();
    EXPECT_EQ(Utils::GetHighScore(), 1);
    EXPECT_EQ(Utils::GetHighLine(), 1);
}

TEST_F(ResultRecordsTest, StarsAndTheNextLevelAreOnDiskOnceALevelIsComplete) {
    PrefStore::SetInt("game_mode", GameMode::CHALLENGE_MODE);
    LevelController::SetCurrentWorld(1);
    LevelController::SetCurrentLevel(1, 1);
    Guide::SetDone(Guide::Type::FirstGameControls, true);  // no controls card holds the start
    SceneManager::LoadSceneNow(2);
    Frames(1);
    // The level's layout gives way to one row with a gap for the bar.
    mc().RemoveBrick(mc().staticBrick.Get());
    mc().RemoveBrick(mc().currentBrick.Get());
    mc().SpawnStaticBrick({"x x x x x x x x x o"});
    Current(5, {9, 1});
    ASSERT_TRUE(RunUntil([&] { return Ended(); }));
    ReadBackFromDisk();
    EXPECT_EQ(LevelController::GetNumStar(1, 1), 3);
    EXPECT_EQ(LevelController::GetUnlockLevel(1), 2);
}

}  // namespace
