/*
 * Drives the level-selection controller through a cut-down scene and checks what it shows, stores
 * and starts. A test first stores progress through LevelController, then calls Open(), which
 * builds the scene and runs a frame so that the controller turns that progress into texts, the
 * overlay and a grid of buttons. Clicks and world steps follow, and their effects are read back
 * from the widgets, the stored values, the sound log and the active scene. The sound log is
 * emptied as it is read, so a count covers what was played since the last reading.
 */
#include "progress/SelectLevelController.h"

#include <string>

#include "engine/AudioMixer.h"
#include "engine/Button.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "progress/GameMode.h"
#include "progress/LevelButton.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "scenes/PersistentServices.h"

using Corvale::Utils;

namespace {

// Three pictures told apart by name.
std::shared_ptr<Sprite> Picture(const char* name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}
// One shared object per picture. The expectations compare pointers, so a second Picture("lock")
// would not equal LOCK.
const auto LOCK = Picture("lock");
const auto CURRENT = Picture("current");
const auto PASS = Picture("pass");

// A level button as the scene's template builds one: a button with a picture, a number and
// three star marks.
GameObject* LevelButtonTemplate(GameObject* parent) {
    auto* o = GameObject::Create("level", parent);
    o->AddComponent<Image>();
    o->AddComponent<Button>();
    auto* b = o->AddComponent<LevelButton>();
    b->image = o->GetComponent<Image>();
    b->lockSprite = LOCK;
    b->currentSprite = CURRENT;
    b->passSprite = PASS;
    b->levelTxt = GameObject::Create("levelTxt", o)->AddComponent<Text>();
    // The order of creation is the order of the marks: a test expects two stars to light stars[0]
    // and stars[1].
    for (int i = 0; i < 3; ++i) b->stars.push_back(GameObject::Create("star" + std::to_string(i), o));
    return o;
}

// The level-selection scene reduced to the controller, its texts, the overlay and the grid.
class SelectLevelTest : public EngineFixture {
protected:
    // Set by the scene builder on each load of scene 1, so after a second Open() it points to the
    // new controller, and buttons fetched earlier belong to the old grid.
    SelectLevelController* select = nullptr;

    // Scenes are only registered here, not loaded, which leaves a test room to store unlocked
    // worlds, levels and stars before Open().
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register(1, "SelectLevel", [this] {
            auto* o = GameObject::Create("SelectLevelController");
            select = o->AddComponent<SelectLevelController>();
            select->persistentRoot = PersistentServices;
            select->sceneName = "SelectLevel";
            select->worldName = GameObject::Create("worldName", o)->AddComponent<Text>();
            select->collectTxt = GameObject::Create("collectTxt", o)->AddComponent<Text>();
            select->totalStarTxt = GameObject::Create("totalStarTxt", o)->AddComponent<Text>();
            select->lockedContent = GameObject::Create("lockedContent", o);
            // Starts hidden, so an overlay seen by a test was switched on by the controller.
            select->lockedContent->SetActive(false);
            select->levelContent = GameObject::Create("levelContent", o);
            select->levelButtonTemplate = LevelButtonTemplate;
        });
        SceneManager::Register(2, "Game", [] { GameObject::Create("game"); });
    }
    void Open() {
        SceneManager::LoadSceneNow(1);
        Frames(1);
        AudioMixer::TakePlayedLog();
    }
    // Levels count from 1 and children from 0, so level 1 is child 0. The level must lie between 1
    // and Levels().
    LevelButton* Level(int level) const {
        return select->levelContent->Child(level - 1)->GetComponent<LevelButton>();
    }
    int Levels() const { return select->levelContent->ChildCount(); }
    static int Sounds() { return int(AudioMixer::TakePlayedLog().size()); }
    static int Stars(const LevelButton* b) {
        int shown = 0;
        for (GameObject* s : b->stars) shown += s->ActiveSelf();
        return shown;
    }
    // Runs one frame before reading the index, so that a scene change asked for by a click can
    // take effect.
    int SceneAfterFrame() {
        Frames(1);
        return SceneManager::ActiveSceneIndex();
    }
};

TEST_F(SelectLevelTest, FirstVisitShowsBeginnerWithLevelOneCurrentAndTheRestLocked) {
    Open();
    EXPECT_EQ(select->currWorld, 1);
    EXPECT_EQ(select->worldName->text, "BEGINNER");
    EXPECT_EQ(select->collectTxt->text, "Collect 0");
    EXPECT_FALSE(select->lockedContent->ActiveSelf());
    EXPECT_EQ(select->totalStarTxt->text, "0/" + std::to_string(3 * Utils::GetTotalLevels()));
    ASSERT_EQ(Levels(), Utils::GetNumLevels(1));
    // Without a second level the loop below would check nothing and still pass.
    ASSERT_GT(Levels(), 1);
    EXPECT_EQ(Level(1)->image->sprite, CURRENT);
    EXPECT_TRUE(Level(1)->levelTxt->gameObject->ActiveSelf());
    EXPECT_EQ(Level(1)->levelTxt->text, "1");
    for (int l = 2; l <= Levels(); ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(Level(l)->level, l);
        EXPECT_EQ(Level(l)->image->sprite, LOCK);
        EXPECT_FALSE(Level(l)->levelTxt->gameObject->ActiveSelf());
        EXPECT_EQ(Level(l)->levelTxt->text, std::to_string(l));  // written even while hidden
        EXPECT_EQ(Stars(Level(l)), 0);
    }
}

TEST_F(SelectLevelTest, OpensOnTheHighestOpenWorldNotTheWorldLastPlayed) {
    struct Case {
        int unlocked, opens;
    };
    // Three unlocked worlds open world 3, five are held to the last world, 4, and a stored 0 is
    // raised to 1. Only the last case shows the overlay, since 0 < 1 while 3 < 3 and 5 < 4 are
    // false.
    for (Case c : {Case{3, 3}, Case{5, 4}, Case{0, 1}}) {
        SCOPED_TRACE(c.unlocked);
        // Needed in each round, because opening the scene stores the world it opened on: after the
        // first case that is 3.
        LevelController::SetCurrentWorld(1);
        LevelController::SetUnlockWorld(c.unlocked);
        Open();
        EXPECT_EQ(select->currWorld, c.opens);
        EXPECT_EQ(LevelController::GetCurrentWorld(), c.opens);
        EXPECT_EQ(select->lockedContent->ActiveSelf(), c.unlocked < c.opens);  // a stored 0 locks world 1
    }
}

TEST_F(SelectLevelTest, SteppingToALockedWorldShowsTheOverlayAndStoresIt) {
    Open();
    select->OnNextWorld();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(select->currWorld, 2);
    EXPECT_TRUE(select->lockedContent->ActiveSelf());
    EXPECT_EQ(LevelController::GetCurrentWorld(), 2);
    EXPECT_EQ(select->worldName->text, "ADVANCED");
    EXPECT_EQ(select->collectTxt->text, "Collect 30");
    // The grid is rebuilt with places counted from 0 again, and a locked world locks level 1 too.
    ASSERT_EQ(Levels(), Utils::GetNumLevels(2));
    EXPECT_EQ(Level(1)->level, 1);
    EXPECT_EQ(Level(Levels())->level, Levels());
    EXPECT_EQ(Level(1)->image->sprite, LOCK);
    EXPECT_FALSE(Level(1)->levelTxt->gameObject->ActiveSelf());

    // World 1 is still unlocked, so stepping back must undo both signs of the lock: the overlay
    // goes and level 1 is current again.
    select->OnPrevWorld();
    EXPECT_FALSE(select->lockedContent->ActiveSelf());
    EXPECT_EQ(Level(1)->image->sprite, CURRENT);
    EXPECT_EQ(Levels(), Utils::GetNumLevels(1));
}

TEST_F(SelectLevelTest, StepsPastEitherEndDoNothingAndStaySilent) {
    Open();
    select->OnPrevWorld();
    EXPECT_EQ(select->currWorld, 1);
    EXPECT_EQ(Sounds(), 0);
    // With world 4 unlocked the scene opens on the last world, which puts the next step past the
    // end. The second Open() is needed for the controller to start there.
    LevelController::SetUnlockWorld(4);
    Open();
    GameObject* first = select->levelContent->Child(0);
    select->OnNextWorld();
    EXPECT_EQ(select->currWorld, 4);
    EXPECT_EQ(Sounds(), 0);
    EXPECT_EQ(select->levelContent->Child(0), first);  // not even rebuilt
}

TEST_F(SelectLevelTest, ButtonsShowPassedCurrentAndTheStarsEarned) {
    LevelController::SetUnlockLevel(1, 4);
    LevelController::SetNumStar(1, 1, 2);
    LevelController::SetNumStar(1, 3, 3);
    Open();
    // With level 4 the highest unlocked, levels 1 to 3 are passed, 4 is current and 5 is locked.
    // Level 2 has no stars stored and still counts as passed, so the picture follows the unlocked
    // level and not the stars.
    const struct {
        int level;
        std::shared_ptr<Sprite> picture;
        int stars;
    } expected[] = {{1, PASS, 2}, {2, PASS, 0}, {3, PASS, 3}, {4, CURRENT, 0}, {5, LOCK, 0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.level);
        EXPECT_EQ(Level(e.level)->image->sprite, e.picture);
        EXPECT_EQ(Stars(Level(e.level)), e.stars);
        EXPECT_EQ(Level(e.level)->levelTxt->gameObject->ActiveSelf(), e.picture != LOCK);
    }
    // Marks go in order: two stars show the first two.
    EXPECT_TRUE(Level(1)->stars[0]->ActiveSelf());
    EXPECT_TRUE(Level(1)->stars[1]->ActiveSelf());
    EXPECT_FALSE(Level(1)->stars[2]->ActiveSelf());
    // The total adds the stars stored above, 2 + 3 = 5, out of three for each level.
    EXPECT_EQ(select->totalStarTxt->text, "5/" + std::to_string(3 * Utils::GetTotalLevels()));
}

TEST_F(SelectLevelTest, ALevelButtonTestsOnlyTheLevelNotTheWorld) {
    Open();
    select->OnNextWorld();  // world 2, locked, its level 1 open by default
    // Drops the sound of the step, so that the next count belongs to the click alone.
    Sounds();
    Level(2)->OnClick();
    EXPECT_EQ(Sounds(), 0);
    EXPECT_EQ(SceneAfterFrame(), 1);

    // Set to the other mode first, so that finding challenge mode afterwards proves the click
    // changed it.
    Utils::SetGameMode(GameMode::CLASSIC_MODE);
    // Goes through the Button component, not OnClick() directly, so it also checks that the two
    // are connected; the template above does not connect them.
    Level(1)->gameObject->GetComponent<Button>()->Click();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(Utils::GetGameMode(), GameMode::CHALLENGE_MODE);
    EXPECT_EQ(LevelController::GetCurrentLevel(2), 1);
    EXPECT_EQ(SceneAfterFrame(), 2);
}

TEST_F(SelectLevelTest, PlayStartsTheHighestOpenLevelOfTheWorldShown) {
    // Level 6 differs from the default of 1, so the check below can tell the highest open level
    // from a plain start at the first.
    LevelController::SetUnlockLevel(3, 6);
    Open();
    select->OnNextWorld();
    select->OnNextWorld();  // world 3, locked
    Sounds();
    select->OnPlayClick();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(Utils::GetGameMode(), GameMode::CHALLENGE_MODE);
    // The level is stored under world 3, the one on show, although the scene opened on world 1.
    EXPECT_EQ(LevelController::GetCurrentLevel(3), 6);
    EXPECT_EQ(SceneAfterFrame(), 2);
}

}  // namespace
