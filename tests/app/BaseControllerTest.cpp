/*
 * Loads small registered scenes through the engine's frame loop and checks what entering,
 * reloading, pausing and fading do to the stored preferences, the music, the screen cover and the
 * services that outlive a scene. The fixture registers the scenes and opens a store in a temporary
 * folder, so a test starts with no stored values. A test then loads a scene, steps frames so that
 * the deferred parts of the load can run, and reads the outcome through static instances and
 * counters. Because that state is static, listeners and starting counts have to be taken between
 * the load and the frame under test.
 */
#include <filesystem>
#include <string>

#include "app/BaseController.h"
#include "app/CUtils.h"
#include "app/DialogHooks.h"
#include "app/FirstSceneController.h"
#include "app/GameMaster.h"
#include "app/GotoScene.h"
#include "app/JobWorker.h"
#include "app/PersistentRoot.h"
#include "app/ScreenFader.h"
#include "app/Sound.h"
#include "engine/EngineFixture.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "scenes/PersistentServices.h"

namespace {

// Adds nothing of its own, so what the tests see through it is inherited behaviour.
class TestController : public BaseController {};

// Three scenes as the game has them: home (with the first-scene behaviour), level selection and
// game, each with its controller asking for the given music; the persistent services are the game's.
void AddScene(int index, const std::string& name, Music::Type music, bool first = false) {
    // The builder runs at a later load, when the string behind the name reference is already gone,
    // so it captures copies.
    SceneManager::Register(index, name, [name, music, first] {
        auto* o = GameObject::Create(name + "Controller");
        o->tag = "GameController";
        auto* c = o->AddComponent<TestController>();
        // These fields are assigned after AddComponent has returned; code running inside that call
        // would still see their defaults.
        c->persistentRoot = PersistentServices;
        c->sceneName = name;
        c->music = music;
        if (first) o->AddComponent<FirstSceneController>();
    });
}

class BaseControllerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Process id and test name together keep tests in parallel processes, and successive tests
        // of one process, out of each other's store.
        folder = std::filesystem::temp_directory_path() /
                 ("brickwell-app-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, and a leftover store would make the enter counters start above
        // zero.
        std::filesystem::remove_all(folder);
        PrefStore::Open(folder.string());
        AddScene(0, "Home", Music::Type::MainMusic, true);
        AddScene(1, "SelectLevel", Music::Type::None);
        AddScene(2, "Game", Music::Type::MainMusic);
    }
    void TearDown() override {
        // Tests install hooks that capture their own local variables by reference. Those locals
        // are gone by now, so the hooks are dropped before the engine is torn down.
        DialogHooks::isDialogShowing = nullptr;
        DialogHooks::showQuitConfirm = nullptr;
        EngineFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    void Load(int index) {
        SceneManager::LoadScene(index);
        Frames(2);  // the load at the end of the first frame, the activation steps in the second
    }
    // The unchecked cast holds because the builder of every scene in this fixture adds a
    // TestController. Fetch the pointer again after a load, since the controller is replaced with
    // its scene.
    TestController* Controller() { return static_cast<TestController*>(CUtils::GetGameController()); }
    // Skips roots that are destroyed but still listed, so a removed duplicate does not count.
    int CountRoots(const std::string& name) {
        int n = 0;
        for (GameObject* r : SceneManager::Roots())
            if (r->name == name && !r->IsDestroyed()) ++n;
        return n;
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(BaseControllerTest, PersistentServicesAreBuiltOnceAndOutliveEveryLoad) {
    SceneManager::LoadSceneNow(0);
    Frames(1);
    Sound* sound = Sound::instance;
    Music* music = Music::instance;
    JobWorker* worker = JobWorker::instance;
    GameMaster* master = GameMaster::instance;
    ScreenFader* fader = ScreenFader::instance;
    // Without this check the comparisons below could pass by matching null with null.
    ASSERT_TRUE(sound && music && worker && master && fader && PersistentRoot::instance);

    for (int index : {1, 0, 2, 2, 0}) Load(index);
    // A stray second copy of the template removes itself before its services can take over.
    Instantiate(PersistentServices, nullptr);
    Frames(1);

    EXPECT_EQ(CountRoots("PersistentServices"), 1);
    EXPECT_EQ(Sound::instance, sound);
    EXPECT_EQ(Music::instance, music);
    EXPECT_EQ(JobWorker::instance, worker);
    EXPECT_EQ(GameMaster::instance, master);
    EXPECT_EQ(ScreenFader::instance, fader);
    // Home is entered three times in this test, so a count of one shows that controllers go away
    // with their scene while the services stay.
    EXPECT_EQ(CountRoots("HomeController"), 1);
}

TEST_F(BaseControllerTest, EveryEntryCountsReloadsIncluded) {
    SceneManager::LoadSceneNow(2);
    Frames(1);
    EXPECT_EQ(Controller()->numofEnterScene, 1);
    CUtils::ReloadScene(false);
    // One frame is enough here: the scene is rebuilt at its end, and the counter is already
    // written in the creation step, before activation.
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
    CUtils::ReloadScene(false);
    Frames(1);
    EXPECT_EQ(Controller()->numofEnterScene, 3);
    EXPECT_EQ(CUtils::GetNumofEnterScene("Game"), 3);
    EXPECT_EQ(CUtils::GetNumofEnterScene("Home"), 0);
}

TEST_F(BaseControllerTest, TheFirstRunFlagIsSetOnTheFirstLaunchOnly) {
    EXPECT_FALSE(CUtils::IsGameInitialzied());
    SceneManager::LoadSceneNow(0);
    EXPECT_TRUE(CUtils::IsGameInitialzied());
    EXPECT_EQ(Time::targetFrameRate, 60);

    // Next launch: the store on disk already holds the flag.
    PrefStore::Save();
    Engine::Reset();
    PrefStore::Reset();
    PrefStore::Open(folder.string());
    EXPECT_TRUE(CUtils::IsGameInitialzied());
}

TEST_F(BaseControllerTest, ActivationSavesAnnouncesTheSceneAndAsksForItsMusic) {
    SceneManager::LoadSceneNow(0);
    std::vector<std::string> announced;
    // Added after the load, which creates the worker, and before the frame that activates the
    // scene, or Home's announcement would be missed.
    JobWorker::instance->onEnterScene.Add([&](std::string name) { announced.push_back(name); });
    const int saves = PrefStore::SaveCount();
    Frames(1);
    EXPECT_EQ(PrefStore::SaveCount(), saves + 1);
    // The enter counter written in the creation step is already on disk.
    EXPECT_TRUE(std::filesystem::exists(PrefStore::FilePath()));
    // The track starts only after the volume has stepped down to zero, so it gets up to 30 frames,
    // half a second at 60 frames per second.
    for (int i = 0; i < 30 && !Music::instance->audioSource->IsPlaying(); ++i) Frames(1);
    ASSERT_TRUE(Music::instance->audioSource->IsPlaying());

    // A scene asking for no music keeps the track going without a fade.
    Load(1);
    EXPECT_EQ(announced, (std::vector<std::string>{"Home", "SelectLevel"}));
    Frames(30);
    EXPECT_TRUE(Music::instance->audioSource->IsPlaying());
    EXPECT_FLOAT_EQ(Music::instance->audioSource->Volume(), 1.0f);
}

TEST_F(BaseControllerTest, PauseAndResumeEachLogAndSaveButWriteOnlyWhatChanged) {
    SceneManager::LoadSceneNow(2);
    Frames(1);
    const int saves = PrefStore::SaveCount();
    const int writes = PrefStore::WriteCount();
    ::testing::internal::CaptureStderr();
    Engine::ApplicationPause(true);
    Engine::ApplicationPause(false);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PrefStore::SaveCount(), saves + 2);
    EXPECT_EQ(PrefStore::WriteCount(), writes) << "nothing changed since the activation wrote the store";
    EXPECT_EQ(log, "On Application Pause\nOn Application Pause\n");

    PrefStore::SetInt("high_score", 12);
    ::testing::internal::CaptureStderr();
    Engine::ApplicationPause(true);
    Engine::ApplicationPause(false);
    ::testing::internal::GetCapturedStderr();
    // Two more saves but one more write: the pause writes the changed value, and the resume finds
    // nothing new.
    EXPECT_EQ(PrefStore::WriteCount(), writes + 1);
}

TEST_F(BaseControllerTest, EscapeOnTheHomeSceneAsksToQuitOnlyWhenNoDialogIsShowing) {
    SceneManager::LoadSceneNow(0);
    Frames(1);
    bool showing = false;
    int asked = 0;
    DialogHooks::isDialogShowing = [&] { return showing; };
    DialogHooks::showQuitConfirm = [&] { ++asked; };

    auto press = [this](KeyCode key) {
        Input::BeginFrame();
        Input::KeyEvent(key, true);
        Frames(1);
        // The release gets a frame of its own, so that the next press counts as a new one and not
        // as a key still held.
        Input::BeginFrame();
        Input::KeyEvent(key, false);
        Frames(1);
    };
    press(KeyCode::Escape);
    EXPECT_EQ(asked, 1);
    showing = true;
    press(KeyCode::Escape);
    EXPECT_EQ(asked, 1);
}

TEST_F(BaseControllerTest, GotoSceneLoadsOnItsKeyUnlessADialogIsShowing) {
    SceneManager::LoadSceneNow(2);
    Frames(1);
    auto* go = GameObject::Create("keys")->AddComponent<GotoScene>();
    go->sceneIndex = 1;
    go->useKeyCode = true;
    go->keyCode = KeyCode::M;
    bool showing = true;
    DialogHooks::isDialogShowing = [&] { return showing; };

    Input::BeginFrame();
    Input::KeyEvent(KeyCode::M, true);
    // Two frames would be enough for a load to finish, so staying on scene 2 is the dialog's
    // doing.
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);

    showing = false;
    Input::BeginFrame();
    Input::KeyEvent(KeyCode::M, false);
    Frames(1);
    Input::BeginFrame();
    Input::KeyEvent(KeyCode::M, true);
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

TEST_F(BaseControllerTest, AFadedLoadCoversTheScreenLoadsAfterOneFadeAndUncoversAfterAnother) {
    SceneManager::LoadSceneNow(0);
    Frames(1);
    auto* cover = ScreenFader::instance->gameObject->GetComponent<Image>();
    ASSERT_FALSE(cover->Enabled());

    CUtils::LoadScene(2, true);
    EXPECT_TRUE(cover->Enabled());
    const double start = Time::time;
    double loadedAt = -1, uncoveredAt = -1;
    while (Time::time - start < 1.5) {
        Frames(1);
        if (loadedAt < 0 && SceneManager::ActiveSceneIndex() == 2) loadedAt = Time::time - start;
        // Looks for the uncovering only once the load has been seen; -1 means not seen yet. The
        // 1.5 second window must stay longer than two fades, or this value is never set.
        if (loadedAt >= 0 && uncoveredAt < 0 && !cover->Enabled()) uncoveredAt = Time::time - start;
    }
    EXPECT_NEAR(loadedAt, ScreenFader::DURATION, 1 / 60.0 + 1e-6);
    // Each of the two waits can end up to one frame late, hence two frames of tolerance here and
    // one for the load.
    EXPECT_NEAR(uncoveredAt, 2 * ScreenFader::DURATION, 2 / 60.0 + 1e-6);

    // A load without fading is not faded in: the cover stays hidden.
    Load(1);
    EXPECT_FALSE(cover->Enabled());
    EXPECT_NE(ScreenFader::instance->gameObject->GetComponent<Animator>()->CurrentStateName(),
              ScreenFader::COVERED_STATE);
}
