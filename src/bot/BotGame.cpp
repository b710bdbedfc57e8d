/*
 * Plays whole games by stepping the engine by hand, one frame per call. Play runs Start, then Step
 * until the game ends or maxFrames is reached, and reads the outcome with Now before Finish clears
 * the scene. A caller that steps by itself needs the same order. The game lives in the engine's
 * static state, not in a BotGame object, so runs must follow one another.
 */
#include "bot/BotGame.h"

#include "app/Scenes.h"
#include "engine/AudioMixer.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/MainController.h"
#include "progress/GameMode.h"
#include "progress/LevelController.h"
#include "scenes/GameSetup.h"
#include "ui/Guide.h"

namespace {

// Sounds are logged for snapshots; nobody reads them here, so the log is emptied now and then.
constexpr long SOUND_LOG_FRAMES = 600;

}  // namespace

void BotGame::Start(const Options& o) {
    Engine::Reset();
    PrefStore::Reset();
    GameSetup();
    // The date moves with the frame count, not with real time: at frame 120 it reads CLOCK_START +
    // 2 seconds, however fast the frames were run.
    Time::SetWallClock([] { return CLOCK_START + double(Time::frameCount) / 60.0; });
    Random::Seed(o.seed);
    // The bot knows the controls: no first-game card waits for it.
    Guide::SetDone(Guide::Type::FirstGameControls, true);
    PrefStore::SetInt("game_mode", o.mode);
    if (o.mode == GameMode::CLASSIC_MODE) {
        PrefStore::SetInt("difficulty_index", o.difficulty);
    } else {
        LevelController::SetCurrentWorld(o.world);
        LevelController::SetCurrentLevel(o.world, o.level);
    }
    // Loaded last, so that the scene finds the seed, mode and level of this run already set.
    SceneManager::LoadSceneNow(Scenes::GAME);
}

void BotGame::Step(Bot& bot) {
    bot.BeforeFrame();
    Engine::Frame(FRAME_SECONDS);
    // Comes after the frame: between BeforeFrame and Engine::Frame it would stand between the
    // bot's key presses and the frame that reads them.
    Input::BeginFrame();
    if (Time::frameCount % SOUND_LOG_FRAMES == 0) AudioMixer::TakePlayedLog();
}

BotGame::Result BotGame::Now(const Bot& bot) {
    Result r;
    r.frames = Time::frameCount;
    r.pieces = bot.PiecesSeen();
    MainController* mc = MainController::instance;
    // Without a controller only the frame and piece counts are filled in; the rest keep their
    // defaults.
    if (!mc) return r;
    r.ended = mc->gameState == MainController::GAMESTATE::ENDGAME;
    r.complete = r.ended && mc->gameMode == GameMode::CHALLENGE_MODE && !mc->staticBrick.Get();
    r.passTime = mc->passTime;
    r.remainTime = mc->remainTime;
    r.totalTime = mc->totalTime;
    r.score = mc->totalScore;
    r.lines = mc->clearedLine;
    r.difficulty = mc->currDiff;
    return r;
}

BotGame::Result BotGame::Play(const Options& options) {
    Start(options);
    Bot bot;
    for (long f = 0; f < options.maxFrames; ++f) {
        Step(bot);
        MainController* mc = MainController::instance;
        if (mc && mc->gameState == MainController::GAMESTATE::ENDGAME) break;
    }
    Result r = Now(bot);
    Finish();
    return r;
}

void BotGame::Finish() {
    SceneManager::Clear();
    Engine::Reset();
    PrefStore::Reset();
    Time::SetWallClock(nullptr);
    AudioMixer::TakePlayedLog();
}
