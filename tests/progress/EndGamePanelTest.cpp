/*
 * Fills the result panel of the real game scene by calling UpdateInfo directly, without playing a
 * game, and checks what it shows and what it records. A classic result touches the high score and
 * high line count; a completed level writes stars, unlocks the next level and may open a world.
 * Current world and level are stored state that has to be set before the panel is filled. The last
 * test also runs frames, since the advertisement follows the result after a delay.
 */
#include "progress/EndGamePanel.h"

#include "app/AdManager.h"
#include "app/CUtils.h"
#include "app/VideoAdsService.h"
#include "engine/Animator.h"
#include "engine/Text.h"
#include "game/GameFixture.h"
#include "progress/LevelController.h"
#include "progress/PrefKeys.h"
#include "progress/SceneUtils.h"
#include "progress/Utils.h"
#include "scenes/GameArt.h"

namespace {

using Corvale::Utils;

// The result panel of the real game scene, filled by hand.
class EndGamePanelTest : public GameFixture {
protected:
    // Starts the game scene on first use and reuses it afterwards, so one test can fill the same
    // panel several times. The panel is switched on before it is handed out.
    EndGamePanel& Panel() {
        if (!MainController::instance) StartGame(0);
        EndGamePanel* p = mc().endGamePanel;
        p->gameObject->SetActive(true);
        return *p;
    }
    // Reports a won level. World and level go in first because UpdateInfo is not given them and
    // takes them from LevelController.
    void Complete(int world, int level, int continues = 0) {
        LevelController::SetCurrentWorld(world);
        LevelController::SetCurrentLevel(world, level);
        Panel().UpdateInfo(1, 10, 2, 30, false, true, continues);
    }
};

struct RecordCase {
    const char* story;
    int score, lines;
    int bestScore, bestLines;  // stored afterwards
    int reports;
};

TEST_F(EndGamePanelTest, AClassicBestIsWrittenOnlyWhenBeatenEachOnItsOwn) {
    // The cases build on each other from a stored 100 points and 10 lines: 12 lines raise the line
    // record alone, 140 points then raise the score alone, and 90 with 11 changes neither.
    // Reordering them changes the expected numbers.
    const RecordCase cases[] = {
        {"equal score, better lines", 100, 12, 100, 12, 0},
        {"better score, fewer lines", 140, 3, 140, 12, 1},
        {"nothing better", 90, 11, 140, 12, 0},
    };
    Utils::SetHighScore(100);
    Utils::SetHighLine(10);
    EndGamePanel& panel = Panel();
    for (const auto& c : cases) {
        panel.UpdateInfo(3, c.score, c.lines, 75, true, false, 0);
        EXPECT_EQ(Utils::GetHighScore(), c.bestScore) << c.story;
        EXPECT_EQ(Utils::GetHighLine(), c.bestLines) << c.story;
        EXPECT_EQ(panel.highScoreTxt->text, std::to_string(c.bestScore)) << c.story;
        EXPECT_EQ(panel.highLineTxt->text, std::to_string(c.bestLines)) << c.story;
    }
    EXPECT_EQ(panel.timerTxt->text, "1:15");
    EXPECT_EQ(panel.timeTypeTxt->text, "TIME");
    EXPECT_TRUE(panel.highScoreObj->ActiveSelf());
    EXPECT_FALSE(panel.starObjs->ActiveSelf());
    EXPECT_TRUE(panel.leaderboardBtn->ActiveSelf());
    EXPECT_TRUE(panel.replayBtn->ActiveSelf());
    EXPECT_FALSE(panel.nextBtn->ActiveSelf());
    EXPECT_EQ(panel.infor->transform.anchoredPosition, (Vector2{0, 20}));
}

TEST_F(EndGamePanelTest, TheTimeShowsMinutesWithinTheHour) {
    // Minutes wrap at the hour and hours are not shown: 3725 seconds are 1 hour, 2 minutes and 5
    // seconds, which reads "2:05". Seconds are padded to two digits, minutes are not.
    const std::pair<int, const char*> cases[] = {{59, "0:59"}, {600, "10:00"}, {3725, "2:05"}, {0, "0:00"}};
    EndGamePanel& panel = Panel();
    for (auto [seconds, text] : cases) {
        panel.UpdateInfo(1, 0, 0, seconds, false, false, 0);
        EXPECT_EQ(panel.timerTxt->text, text) << seconds;
    }
}

TEST_F(EndGamePanelTest, ADifficultyBeyondThePicturesShowsTheNearestOne) {
    EndGamePanel& panel = Panel();
    // Pictures run from 0 to 20, so 35 is pulled down to 20 and -4 up to 0 instead of indexing
    // outside the sprites.
    const std::pair<int, int> cases[] = {{0, 0}, {7, 7}, {20, 20}, {35, 20}, {-4, 0}};
    for (auto [difficulty, picture] : cases) {
        panel.UpdateInfo(difficulty, 0, 0, 0, true, false, 0);
        EXPECT_EQ(panel.diffImg->sprite, SceneUtils::instance->difficultySprites[size_t(picture)]) << difficulty;
    }
    EXPECT_GE(SceneUtils::instance->difficultySprites.size(), 21u);
}

TEST_F(EndGamePanelTest, StarsFollowTheContinuesAndAReplayNeverLowersThem) {
    // Three stars less one for each continue, but at least one: 2 continues leave 1 star, and so
    // do 5.
    const std::pair<int, int> cases[] = {{0, 3}, {1, 2}, {2, 1}, {5, 1}};
    for (auto [continues, stars] : cases) EXPECT_EQ(EndGamePanel::StarsFor(continues), stars) << continues;

    // The replays go from worst to best to middling: 1 star, raised to 3, and the later 2-star
    // result leaves the 3 in place.
    Complete(1, 2, 2);
    EXPECT_EQ(LevelController::GetNumStar(1, 2), 1);
    Complete(1, 2, 0);
    EXPECT_EQ(LevelController::GetNumStar(1, 2), 3);
    Complete(1, 2, 1);
    EXPECT_EQ(LevelController::GetNumStar(1, 2), 3);
}

TEST_F(EndGamePanelTest, AFailedLevelWritesNothingAndShowsNoStar) {
    EndGamePanel& panel = Panel();
    LevelController::SetCurrentWorld(1);
    LevelController::SetCurrentLevel(1, 2);
    panel.UpdateInfo(1, 10, 2, 0, false, false, 0);
    EXPECT_EQ(LevelController::GetNumStar(1, 2), 0);
    EXPECT_EQ(LevelController::GetUnlockLevel(1), 1);
    EXPECT_TRUE(panel.fbBtn->ActiveSelf());
    // A second of frames gives a star animation time to start, so finding the stars idle means
    // that none was triggered.
    Frames(60);
    for (Animator* star : panel.stars) EXPECT_EQ(star->CurrentStateName(), "idle");
}

TEST_F(EndGamePanelTest, CompletingTheLastLevelLeavesTheUnlockAtTheWorldsCount) {
    int count = Utils::GetNumLevels(1);
    ASSERT_GT(count, 1);
    Complete(1, 1);
    EXPECT_EQ(LevelController::GetUnlockLevel(1), 2);
    // Unlocking the level after the last one would give count + 1, which names no level, so the
    // value has to stop at count.
    Complete(1, count);
    EXPECT_EQ(LevelController::GetUnlockLevel(1), count);
}

TEST_F(EndGamePanelTest, AWorldOpensPerCompletedLevelWhenTheStarsReachItsThreshold) {
    // 27 stars recorded, then three more on completing level 10: world 2 opens.
    for (int l = 1; l <= 9; ++l) PrefStore::SetPlainInt(PrefKeys::NumStar(1, l), 3);
    LevelController::SetUnlockLevel(1, 10);
    // Nine levels with 3 stars make 27, and this win without continues adds 3, which gives the 30
    // that opens world 2.
    Complete(1, 10);
    EXPECT_EQ(LevelController::GetUnlockWorld(), 2);

    // A total past two thresholds at once (a stored count well above three) still opens one
    // world per completed level.
    PrefStore::SetPlainInt(PrefKeys::NumStar(1, 1), 100);
    // The total is now 100 + 8 x 3 + 3 + 3 = 130, yet this win opens world 3 alone. Completing the
    // same level again adds no stars and still opens world 4, so the check runs on each
    // completion.
    Complete(1, 11);
    EXPECT_EQ(LevelController::GetUnlockWorld(), 3);
    Complete(1, 11);
    EXPECT_EQ(LevelController::GetUnlockWorld(), 4);
}

// Counts the ads the manager shows: the service is always ready, so every ask becomes a notice
// and, once the notice has stood its time, one video.
struct CountingVideo : VideoAdsService {
    int shown = 0;
    void Initialize(const std::string&, bool) override {}
    bool IsReady() const override { return true; }
    bool IsReady(const std::string&) const override { return true; }
    void Show() override { ++shown; }
    void Show(const std::string&, ResultCallback) override {}
};

// The ask comes once the result has been presented (the stars shown), never over it.
TEST_F(EndGamePanelTest, AnInterstitialIsAskedForAfterEvenLevelsOnly) {
    auto video = std::make_shared<CountingVideo>();
    Panel();
    GameObject* host = GameObject::Create("AdManager");
    auto* manager = host->AddComponent<AdManager>();
    Frames(2);  // the game's own manager and this one have started
    // The fake service goes in after the two frames, once the manager has started, and the manager
    // then becomes the shared instance that the panel asks.
    manager->videoAds = video;
    AdManager* before = AdManager::_Instance;
    AdManager::_Instance = manager;
    // Frames for both waits at 60 a second, the one after the result and the manager's own, plus
    // four to spare for rounding and start-up.
    const int presented = int((EndGamePanel::AD_AFTER_RESULT + manager->GivenDelayAfterCall) * 60) + 4;
    // The manager's timer runs from the ask through the notice to the video.
    auto noticeUp = [&] { return manager->Runtimer; };
    Complete(1, 3);
    Frames(presented);
    EXPECT_EQ(video->shown, 0);
    Complete(1, 4);
    // Covers the time for three stars, one step each, plus two frames; the notice must not be up
    // at that point.
    Frames(int(3 * EndGamePanel::STAR_STEP * 60) + 2);
    EXPECT_FALSE(noticeUp()) << "no ad notice while the stars come in";
    Frames(presented);
    EXPECT_EQ(video->shown, 1);
    // After a classic game the level last chosen decides.
    Panel().UpdateInfo(1, 0, 0, 0, true, false, 0);
    Frames(presented);
    EXPECT_EQ(video->shown, 2);
    // The shared pointer to the manager is put back to what it was, so that it does not stay on
    // this test's manager.
    AdManager::_Instance = before;
}

}  // namespace
