// Costs of the game board: one frame of game logic while a piece drops over a crowded board, and
// a whole ten-minute classic game played by a simple scripted player, both on the manual clock.
#include "BenchBoard.h"
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/MainController.h"
#include "scenes/GameScene.h"

namespace {

constexpr float FRAME = 1 / 60.f;
double wallClock = 1'000'000.0;

void StartClassicGame(int difficulty) {
    Engine::Reset();
    PrefStore::Reset();
    Random::Seed(5);
    Time::SetWallClock([] { return wallClock; });
    SceneManager::Register(0, "Home", [] { GameObject::Create("Home"); });
    SceneManager::Register(2, "Game", BuildGameScene);
    PrefStore::SetInt("game_mode", 0);
    PrefStore::SetInt("difficulty_index", difficulty);
    SceneManager::LoadSceneNow(2);
}

void Step() {
    wallClock += FRAME;
    Input::BeginFrame();
    Engine::Frame(FRAME);
}


void BM_FrameAtDropSpeed(benchmark::State& state) {
    StartClassicGame(1);
    MainController& mc = *MainController::instance;
    while (!mc.currentBrick.Get()) Step();
    Brick* piece = mc.currentBrick.Get();
    auto lift = [&] {
        piece->brickPos = {4, 40};
        piece->flashed = false;
        piece->MoveFlash();
    };
    // Above the board before the board is laid, so that it never lands on it.
    lift();
    FillBoard(int(state.range(0)));
    Step();
    for (auto _ : state) {
        Step();
        if (piece->brickPos.y < 30) {
            state.PauseTiming();
            lift();
            state.ResumeTiming();
        }
    }
    state.counters["cells"] = double(state.range(0));
    // A frame of a game that has ended costs nothing: make sure the piece was still in play.
    if (mc.gameState != MainController::GAMESTATE::PLAYING) state.SkipWithError("the game ended");
    Engine::Reset();
}
BENCHMARK(BM_FrameAtDropSpeed)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// A scripted player: every five seconds it pushes the piece a few columns one way or the other
// and now and then turns it; pieces otherwise fall at difficulty 0. A game that ends is replayed.
void BM_TenMinuteClassicGame(benchmark::State& state) {
    constexpr int FRAMES = 10 * 60 * 60;
    const int moves[] = {-4, 3, -1, 2, -3, 4, 0, -2, 1};
    int games = 0;
    for (auto _ : state) {
        StartClassicGame(0);
        games = 1;
        for (int f = 1; f <= FRAMES; ++f) {
            Input::BeginFrame();
            int beat = f % 300, turn = (f / 300) % 9;
            int m = moves[turn];
            if (beat < 2 * (m < 0 ? -m : m) && beat % 2 == 0) Input::KeyEvent(m < 0 ? KeyCode::Left : KeyCode::Right, true);
            if (beat < 2 * (m < 0 ? -m : m) && beat % 2 == 1) Input::KeyEvent(m < 0 ? KeyCode::Left : KeyCode::Right, false);
            if (beat == 20 && turn % 3 == 0) Input::KeyEvent(KeyCode::Up, true);
            if (beat == 21 && turn % 3 == 0) Input::KeyEvent(KeyCode::Up, false);
            wallClock += FRAME;
            Engine::Frame(FRAME);
            MainController* mc = MainController::instance;
            if (mc && mc->gameState == MainController::GAMESTATE::ENDGAME && beat == 299) {
                mc->OnReplayClick();
                ++games;
            }
        }
    }
    Engine::Reset();
    state.counters["games"] = games;
    state.counters["frames"] = FRAMES;
}
BENCHMARK(BM_TenMinuteClassicGame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
