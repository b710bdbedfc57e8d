// A level file played: the real game scene in challenge mode on the level the bytes make, which
// builds the static layout from the reader's rows (and lifts it), drops a few pieces onto it and
// runs the clock. Whatever the bytes, the game starts, its layout lies inside the well and the
// run goes on without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "game/MainController.h"
#include "progress/GameMode.h"
#include "progress/LevelController.h"
#include "scenes/GameScene.h"

namespace fs = std::filesystem;

namespace {

constexpr float FRAME = 1 / 60.f;
double wallClock = 0;

const fs::path& ContentRoot() {
    static const fs::path root = [] {
        fs::path made = FuzzSupport::ScratchFolder("level_game");
        fs::create_directories(made / "World_1");
        fs::create_directories(made / "World_2");
        fs::copy_file(fs::path(BRICKWELL_SOURCE_DIR) / "content/World_1/level_1.json", made / "World_1/level_1.json",
                      fs::copy_options::overwrite_existing);
        return made;
    }();
    return root;
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        wallClock += FRAME;
        Input::BeginFrame();
        Engine::Frame(FRAME);
    }
}

void Tap(KeyCode key) {
    for (bool down : {true, false}) {
        Input::BeginFrame();
        Input::KeyEvent(key, down);
        wallClock += FRAME;
        Engine::Frame(FRAME);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Layouts are cut from the text as it is; past this size the run only measures the reader,
    // which the level target covers.
    if (size > 16384) return 0;
    Resources::SetRoot(ContentRoot().string());
    FuzzSupport::WriteFile(ContentRoot() / "World_2/level_1.json",
                           std::string_view(reinterpret_cast<const char*>(data), size));

    FuzzSupport::CaptureCerr cerr;
    // The engine is set up once: the pictures and sounds the game makes at start-up then stay,
    // as in a game that plays level after level. Every input loads the game scene afresh.
    static const bool setUp = [] {
        Engine::Reset();
        Time::SetWallClock([] { return wallClock; });
        SceneManager::Register(0, "Home", [] { GameObject::Create("Home"); });
        SceneManager::Register(1, "SelectLevel", [] { GameObject::Create("SelectLevel"); });
        SceneManager::Register(2, "Game", BuildGameScene);
        return true;
    }();
    (void)setUp;
    PrefStore::Reset();
    Random::Seed(size);
    wallClock = 1'000'000.0;
    PrefStore::SetInt("game_mode", GameMode::CHALLENGE_MODE);
    LevelController::SetCurrentWorld(2);
    LevelController::SetCurrentLevel(2, 1);
    SceneManager::LoadSceneNow(2);
    // The scene goes before the statics it registered with do, as the game's main lets it go;
    // registered after the first load, so that it runs before those statics are destroyed.
    static const bool clearedAtExit = std::atexit([] { Engine::Reset(); }) == 0;
    (void)clearedAtExit;
    Frames(1);

    MainController* mc = MainController::instance;
    if (mc == nullptr) FuzzSupport::Fail("the game scene did not start");
    Brick* layout = mc->staticBrick.Get();
    if (layout == nullptr || layout->parts.empty()) FuzzSupport::Fail("the level has no layout");
    for (const BrickPart* part : layout->parts) {
        float column = layout->brickPos.x + part->pos.x;
        if (column < 0 || column >= MainController::NUM_COL) FuzzSupport::Fail("a layout cell outside the well");
    }

    // Two pieces dropped onto the layout, and time for rows to clear and the layout to lift.
    for (int i = 0; i < 2 && MainController::instance; ++i) {
        Tap(i % 2 ? KeyCode::Left : KeyCode::Up);
        Tap(KeyCode::Space);
        Frames(20);
    }
    PrefStore::Reset();
    return 0;
}
