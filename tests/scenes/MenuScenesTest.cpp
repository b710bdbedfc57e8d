/*
 * Plays the home and level screens with taps and checks what shows, what can be reached, where
 * each button leads and how the music behaves across a change of screen. SetUp registers the
 * scenes but loads none, so a test can change stored settings before it calls Open. Those settings
 * and the active scene carry a choice from one screen to the next, and the tests read both to see
 * what a tap has done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Music.h"
#include "engine/AudioSource.h"
#include "engine/EngineFixture.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/SceneRenderer.h"
#include "engine/Text.h"
#include "progress/GameMode.h"
#include "progress/GameRecords.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "scenes/HomeScene.h"
#include "scenes/SelectLevelScene.h"
#include "ui/DialogController.h"
#include "engine/AudioMixer.h"
#include <algorithm>

using Corvale::Utils;

namespace {

// The two menu scenes as the game builds them, played with a finger. The game scene is a
// stand-in: these tests only watch it being loaded.
class MenuScenesTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The records of an in-memory store outlive it: games other tests played are not this one's.
        GameRecords::Reset();
        SceneManager::Register(0, "Home", BuildHomeScene);
        SceneManager::Register(1, "SelectLevel", BuildSelectLevelScene);
        SceneManager::Register(2, "Game", [] { GameObject::Create("game"); });
        // The privacy notice of the first launch has been seen, unless a test says otherwise.
        PrefStore::SetPlainInt("Privacy", 1);
    }
    // Sets the size before loading, so the scene is built for that screen, then runs two frames so
    // that it has started and been laid out before anything is tapped or measured.
    void Open(int scene, Vector2 screen = {540, 960}) {
        Engine::SetScreenSize(screen);
        SceneManager::LoadSceneNow(scene);
        Frames(2);
    }
    // A missing object is reported as a failure but null is still returned and the test goes on,
    // so pass names that exist wherever the result is used at once.
    static GameObject* Find(const std::string& name) {
        GameObject* o = SceneManager::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // An object that is missing counts as hidden, and so does one under an inactive parent. A
    // false result therefore does not prove that the name exists.
    static bool Shown(const std::string& name) {
        GameObject* o = SceneManager::Find(name);
        return o && o->ActiveInHierarchy();
    }
    static std::string TextOf(const std::string& name) { return Find(name)->GetComponent<Text>()->text; }
};

TEST_F(MenuScenesTest, TheFirstLaunchShowsThePrivacyNoticeOverTheHomeScreen) {
    // SetUp stored the notice as seen; the key has to go before Open, since the home screen is
    // what brings the notice up.
    PrefStore::DeleteKey("Privacy");
    Open(0);
    EXPECT_TRUE(Shown("classicBtnSelected"));
    EXPECT_FALSE(EventSystem::Reachable(Find("classicBtn")));
    Tap("privacyOkBtn");
    // The same button that was covered a moment ago takes the tap once the notice is gone.
    Tap("classicBtn");
    EXPECT_TRUE(Shown("pnlDifficult"));
}

TEST_F(MenuScenesTest, ClassicOpensThePanelAndADifficultyStartsTheGameAtIt) {
    Open(0);
    EXPECT_TRUE(Shown("classicBtnSelected"));
    EXPECT_FALSE(Shown("challengeBtnSelected"));
    EXPECT_FALSE(Shown("pnlDifficult"));
    Tap("classicBtn");
    EXPECT_TRUE(Shown("pnlDifficult"));
    EXPECT_FALSE(EventSystem::Reachable(Find("playBtn")));  // the panel keeps the screen below from presses
    Tap("backDiffBtn");
    EXPECT_FALSE(Shown("pnlDifficult"));
    Tap("nextBtn");
    Tap("nextBtn");
    // The arrows write the difficulty at once, before any game is started.
    EXPECT_EQ(Utils::GetDifficulty(), 3);
    Tap("classicBtn");
    // One tap both replaces the 3 chosen with the arrows and loads the game.
    Tap("diffBtn12");
    EXPECT_EQ(Utils::GetDifficulty(), 12);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
}

TEST_F(MenuScenesTest, ChallengeLeadsToTheLevelsAndPlayFollowsItAfterwards) {
    Open(0);
    Tap("challengeBtn");
    Frames(1);  // the level screen's first frame fills in its texts
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(TextOf("worldName"), "BEGINNER");
    EXPECT_EQ(TextOf("collectTxt"), "Collect 0");
    // A level gives up to three stars, so the total is worked out from the number of levels and
    // the test holds when levels are added.
    EXPECT_EQ(TextOf("totalStarTxt"), "0/" + std::to_string(3 * Utils::GetTotalLevels()));
    Tap("backBtn");
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_TRUE(Shown("challengeBtnSelected"));
    // Play goes to the levels here because the challenge button was the last mode chosen, and that
    // choice outlived the trip to the other scene.
    Tap("playBtn");
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

TEST_F(MenuScenesTest, ALockedWorldCoversItsGridAndPlay) {
    Open(1);
    EXPECT_FALSE(Shown("lockedContent"));
    Tap("nextWorldBtn");
    EXPECT_TRUE(Shown("lockedContent"));
    EXPECT_EQ(TextOf("worldName"), "ADVANCED");
    // The current world follows the page on show, even when that world is locked.
    EXPECT_EQ(LevelController::GetCurrentWorld(), 2);
    EXPECT_FALSE(EventSystem::Reachable(Find("levelBtn1")));
    EXPECT_FALSE(EventSystem::Reachable(Find("playBtn")));
    Tap("prevWorldBtn");
    Tap("levelBtn1");
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
    // The level screen was opened directly, without the challenge button of the home screen, so
    // the mode does not depend on coming through there.
    EXPECT_EQ(Utils::GetGameMode(), GameMode::CHALLENGE_MODE);
}

TEST_F(MenuScenesTest, EveryButtonIsOnScreenAndUncoveredOnPhonesAndTablets) {
    const Vector2 screens[] = {{540, 960}, {540, 1170}, {1080, 2520}, {768, 1024}};
    const char* home[] = {"soundBtn",  "musicBtn", "classicBtn",  "challengeBtn",
                          "prevBtn", "nextBtn",  "playBtn", "howToPlayBtn"};
    const char* levels[] = {"backBtn", "prevWorldBtn", "nextWorldBtn", "levelBtn1", "levelBtn12", "playBtn"};
    for (Vector2 screen : screens) {
        std::string size = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        // Checks that an object can be pressed and that its whole rectangle lies on the screen;
        // touching an edge is allowed. The messages name the button and the size, since one test
        // covers them all.
        auto check = [&](const char* name) {
            GameObject* o = Find(name);
            Rect r = SceneRenderer::ScreenRect(o);
            EXPECT_TRUE(EventSystem::Reachable(o)) << name << " at " << size;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y)
                << name << " is cut off at " << size;
        };
        Open(0, screen);
        for (const char* name : home) check(name);
        // Opened only after the home buttons have been checked, because the panel covers the
        // screen below it.
        Find("pnlDifficult")->SetActive(true);
        check("diffBtn1");
        check("diffBtn15");
        check("backDiffBtn");
        Open(1, screen);
        for (const char* name : levels) check(name);
    }
}

TEST_F(MenuScenesTest, AResizedWindowRefitsOnTheNextFrame) {
    Open(0, {540, 960});
    Rect before = SceneRenderer::ScreenRect(Find("playBtn"));
    Engine::SetScreenSize({768, 1024});
    Frames(1);
    Rect after = SceneRenderer::ScreenRect(Find("playBtn"));
    // The design width is kept: the button keeps its share of the design, centred in a wider screen.
    EXPECT_NEAR(after.x + after.w / 2, 384, 1);
    // The scale follows the height here: 1024 / 960 = 0.8 / 0.75, about 1.067, while the width
    // grew by 768 / 540, about 1.42. What was 540 wide now takes 576 pixels, which leaves 96 on
    // either side.
    EXPECT_NEAR(after.w / before.w, 0.8f / 0.75f, 0.01);
    EXPECT_TRUE(Shown("CoverLeft"));
}

// Music switched on just before the screen changes: the switch asks for the track and so does
// the next screen, a moment later. The track starts once and plays on at full volume.
TEST_F(MenuScenesTest, MusicSwitchedOnJustBeforeAScreenChangeStartsOnceAndPlaysOn) {
    // Stored as off before the screen opens, so that the tap below switches the music on.
    PrefStore::SetBool("music_enabled", false);
    Open(0);
    Tap("musicBtn");
    ASSERT_TRUE(Music::IsEnabled());
    Tap("challengeBtn");
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), 1);
    AudioSource* source = Music::instance->audioSource;
    int starts = 0;
    // Taken before the first counted frame: a track already playing here would not count as a
    // start, so the single start expected below must fall within the 90 frames.
    bool was = source->IsPlaying();
    float lowest = 1;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        bool now = source->IsPlaying();
        if (now && !was) ++starts;
        // Silent frames before the start are left out. Once the track plays, a fade would pull the
        // lowest volume under 1.
        if (now) lowest = std::min(lowest, source->Volume());
        was = now;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(lowest, 1.0f) << "no second fade over the playing track";
}

}  // namespace

namespace {

TEST_F(MenuScenesTest, TheButtonBesideBestOpensTheRecordsSheetWithAClick) {
    Open(0);
    // Taking the log also empties it; the result is dropped so that sounds made while the screen
    // opened are not counted below.
    AudioMixer::TakePlayedLog();
    Tap("recordsBtn");
    ASSERT_NE(DialogController::instance, nullptr);
    EXPECT_TRUE(DialogController::instance->IsDialogShowing(DialogType::Records));
    std::vector<std::string> sounds = AudioMixer::TakePlayedLog();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Click"), 1);
    EXPECT_TRUE(Shown("noGamesText")) << "a fresh start has no games to list";
}

}  // namespace
