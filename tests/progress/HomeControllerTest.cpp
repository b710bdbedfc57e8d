/*
 * Presses the home screen's buttons by calling their handlers and checks the stored mode and
 * difficulty, the marks shown, the sounds played and the scene that opens. Mode and difficulty
 * live in the preference records and are read when the home scene loads, so a test that stores new
 * values has to open the scene again. A scene change shows after a frame has run, and reading the
 * sound log empties it. Both need care with the order of checks.
 */
#include "progress/HomeController.h"

#include <string>

#include "engine/AudioMixer.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "progress/GameMode.h"
#include "progress/Utils.h"
#include "scenes/PersistentServices.h"

using Corvale::Utils;

namespace {

// Also the highest difficulty the step buttons can reach, since the chooser takes its upper end
// from the number of pictures.
constexpr int NUM_PICTURES = 10;

// A home scene reduced to what the chooser touches: the controller with the real services (so
// clicks really sound), the two mode marks, the difficulty panel and ten difficulty pictures.
// Scenes 1 and 2 are stand-ins whose loading the tests watch.
class HomeControllerTest : public EngineFixture {
protected:
    // Both pointers are set anew by the scene's builder at each load. A copy taken before OpenHome
    // would point into the scene that was replaced.
    HomeController* home = nullptr;
    GameMode* chooser = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        RegisterScenes();
        OpenHome();
    }
    void RegisterScenes() {
        // The builder captures the fixture and runs whenever scene 0 loads, not at registration,
        // so home and chooser are valid after OpenHome.
        SceneManager::Register(0, "Home", [this] {
            auto* o = GameObject::Create("HomeController");
            home = o->AddComponent<HomeController>();
            home->persistentRoot = PersistentServices;
            home->sceneName = "Home";
            chooser = GameObject::Create("GameMode")->AddComponent<GameMode>();
            chooser->classicSelected = GameObject::Create("classicSelected");
            chooser->challengeSelected = GameObject::Create("challengeSelected");
            chooser->pnlDifficult = GameObject::Create("pnlDifficult");
            // The panel starts closed, so a test that finds it open knows that a click opened it.
            chooser->pnlDifficult->SetActive(false);
            // The pictures stay empty; their count is what the step limits depend on.
            chooser->difficulties.resize(NUM_PICTURES);
        });
        SceneManager::Register(1, "SelectLevel", [] { GameObject::Create("level selection"); });
        SceneManager::Register(2, "Game", [] { GameObject::Create("game"); });
    }
    void OpenHome() {
        SceneManager::LoadSceneNow(0);
        Frames(1);
        AudioMixer::TakePlayedLog();  // the music, and anything else the start played
    }
    // Effects played since the last look.
    static int Sounds() { return int(AudioMixer::TakePlayedLog().size()); }
    // The scene that is open after the frame in which a handler ran.
    int SceneAfterFrame() {
        // Handlers ask for a scene and the change is carried out by the frame, so looking at the
        // index without this would still show the old scene.
        Frames(1);
        return SceneManager::ActiveSceneIndex();
    }
};

TEST_F(HomeControllerTest, FirstStartMarksClassicAtDifficultyOneAndPlayOpensTheGame) {
    EXPECT_TRUE(chooser->classicSelected->ActiveSelf());
    EXPECT_FALSE(chooser->challengeSelected->ActiveSelf());
    EXPECT_EQ(chooser->diff, 1);
    EXPECT_TRUE(PrefStore::HasKey("game_mode"));  // showing the mode writes it back
    EXPECT_TRUE(GameMode::IsClassicMode());
    EXPECT_EQ(HomeController::instance, home);
    home->OnPlayClick();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(SceneAfterFrame(), 2);
}

TEST_F(HomeControllerTest, ChallengeOnceSendsPlayToLevelSelectionAlsoAfterARestart) {
    // Choosing challenge goes straight to level selection; there is no difficulty to pick, so the
    // panel must stay closed.
    chooser->OnSelectMode(GameMode::CHALLENGE_MODE);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(Utils::GetGameMode(), GameMode::CHALLENGE_MODE);
    EXPECT_FALSE(chooser->pnlDifficult->ActiveSelf());
    EXPECT_EQ(SceneAfterFrame(), 1);

    // A restart: everything goes but the records.
    Engine::Reset();
    // The reset dropped the registered scenes as well, so they have to be registered again before
    // the home scene can load.
    RegisterScenes();
    OpenHome();
    EXPECT_FALSE(chooser->classicSelected->ActiveSelf());
    EXPECT_TRUE(chooser->challengeSelected->ActiveSelf());
    EXPECT_FALSE(GameMode::IsClassicMode());
    home->OnPlayClick();
    EXPECT_EQ(SceneAfterFrame(), 1);
}

TEST_F(HomeControllerTest, ClassicOpensThePanelWhoseButtonsStartAGameOrGoBack) {
    // Starting from challenge makes the check below prove that the click itself stored classic.
    Utils::SetGameMode(GameMode::CHALLENGE_MODE);
    chooser->OnSelectMode(GameMode::CLASSIC_MODE);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_TRUE(chooser->pnlDifficult->ActiveSelf());
    EXPECT_EQ(Utils::GetGameMode(), GameMode::CLASSIC_MODE);

    chooser->FncBtnBackDiff();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_FALSE(chooser->pnlDifficult->ActiveSelf());
    EXPECT_EQ(Utils::GetGameMode(), GameMode::CLASSIC_MODE);  // going back keeps the choice
    EXPECT_EQ(SceneAfterFrame(), 0);

    chooser->OnSelectMode(GameMode::CLASSIC_MODE);
    chooser->FncSetDifficult(7);
    // Two sounds, because the log was last emptied before the panel was opened again: one for the
    // mode click and one for the difficulty.
    EXPECT_EQ(Sounds(), 2);
    EXPECT_EQ(Utils::GetDifficulty(), 7);
    EXPECT_EQ(SceneAfterFrame(), 2);
}

TEST_F(HomeControllerTest, AnUnknownModeIsStoredButOpensNothing) {
    // Mode 5 is neither classic nor challenge, so both marks go out, the panel stays shut and the
    // home scene remains.
    chooser->OnSelectMode(5);
    EXPECT_FALSE(chooser->classicSelected->ActiveSelf());
    EXPECT_FALSE(chooser->challengeSelected->ActiveSelf());
    EXPECT_FALSE(chooser->pnlDifficult->ActiveSelf());
    EXPECT_EQ(SceneAfterFrame(), 0);
}

TEST_F(HomeControllerTest, StepChooserMovesWithinThePicturesOnlyWhileClassicIsSelected) {
    struct Case {
        const char* name;
        int mode, stored;
        bool next;
        int diffAfter, sounds;
    };
    // A step that is refused makes no sound and stores nothing new: at 10 next stays at 10, at 1
    // prev stays at 1, and under challenge a 4 stays 4 both ways.
    const Case cases[] = {
        {"next in the middle", GameMode::CLASSIC_MODE, 4, true, 5, 1},
        {"prev in the middle", GameMode::CLASSIC_MODE, 4, false, 3, 1},
        {"next at the highest", GameMode::CLASSIC_MODE, NUM_PICTURES, true, NUM_PICTURES, 0},
        {"prev at one", GameMode::CLASSIC_MODE, 1, false, 1, 0},
        {"next under challenge", GameMode::CHALLENGE_MODE, 4, true, 4, 0},
        {"prev under challenge", GameMode::CHALLENGE_MODE, 4, false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Utils::SetGameMode(c.mode);
        Utils::SetDifficulty(c.stored);
        // Loading the scene again makes the chooser take up the mode and difficulty just stored,
        // and empties the sound log, so each case counts its own click alone.
        OpenHome();
        ASSERT_EQ(chooser->diff, c.stored);
        if (c.next)
            chooser->OnNextClick();
        else
            chooser->OnPrevClick();
        EXPECT_EQ(chooser->diff, c.diffAfter);
        EXPECT_EQ(Utils::GetDifficulty(), c.diffAfter);  // stored at once
        EXPECT_EQ(Sounds(), c.sounds);
    }
}

}  // namespace
