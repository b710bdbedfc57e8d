// The cost of drawing: one frame of game logic plus the software rendering of the game scene at
// 540x960, with 200 cells on the board and a piece dropping (at the drop speed, and a row every
// frame); the drawing alone; the whole screen drawn anew (the first frame, a resize, an expose);
// and a bot-played classic game drawn every frame (frames per second with rendering).
#include "BenchBoard.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bot/BotGame.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneRenderer.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/MainController.h"
#include "platform/DrawListPlayer.h"
#include "platform/FontLibrary.h"
#include "platform/HeadlessBackend.h"

namespace {

constexpr int WIDTH = 540, HEIGHT = 960;

// A classic game on the headless backend's surface and manual clock.
void StartDrawnGame(HeadlessBackend& backend, int difficulty) {
    BotGame::Options o;
    o.mode = 0;
    o.difficulty = difficulty;
    o.seed = 5;
    BotGame::Start(o);
    std::string problem;
    if (!backend.Start(WIDTH, HEIGHT, problem)) std::fprintf(stderr, "RenderBench: %s\n", problem.c_str());
}


// A piece high over the crowded board, dropping; lifted again before it lands.
struct Dropper {
    Brick* piece = nullptr;
    void Lift() {
        piece->brickPos = {4, 40};
        piece->flashed = false;
        piece->MoveFlash();
        piece->UpdateBrickPos();
    }
    void KeepDropping(benchmark::State& state) {
        if (piece->brickPos.y >= 30) return;
        state.PauseTiming();
        Lift();
        state.ResumeTiming();
    }
    // The same, for loops that have already paused the timer.
    void KeepDropping() {
        if (piece->brickPos.y < 30) Lift();
    }
};

// The piece in sight, over the crowded board's upper rows, a row lower every frame (as a held
// key or a fast level moves it), so that every frame has a change to draw. Only its place
// changes, no frame of logic runs: the stack it passes over would end the game.
struct InSight {
    Brick* piece = nullptr;
    void DropARow() {
        piece->brickPos = {4, piece->brickPos.y <= 8 ? 19.f : piece->brickPos.y - 1};
        piece->UpdateBrickPos();
    }
};

// A frame of a game that has ended draws a still result card: make sure the piece was in play.
void CheckStillPlaying(benchmark::State& state) {
    if (MainController::instance->gameState != MainController::GAMESTATE::PLAYING) state.SkipWithError("the game ended");
}

Dropper CrowdedGame(HeadlessBackend& backend) {
    StartDrawnGame(backend, 1);
    while (!MainController::instance->currentBrick.Get()) backend.Step();
    Dropper d{MainController::instance->currentBrick.Get()};
    // Above the board before the board is laid, so that it never lands on it and ends the game.
    d.Lift();
    FillBoard(200);
    backend.Step();
    return d;
}

void BM_FrameLogicAndDrawing(benchmark::State& state) {
    HeadlessBackend backend;
    Dropper d = CrowdedGame(backend);
    for (auto _ : state) {
        backend.Step();
        backend.Draw();
        d.KeepDropping(state);
    }
    CheckStillPlaying(state);
    BotGame::Finish();
}
BENCHMARK(BM_FrameLogicAndDrawing)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DrawingARowEveryFrame(benchmark::State& state) {
    HeadlessBackend backend;
    Dropper d = CrowdedGame(backend);
    InSight moving{d.piece};
    for (auto _ : state) {
        moving.DropARow();
        backend.Draw();
    }
    CheckStillPlaying(state);
    BotGame::Finish();
}
BENCHMARK(BM_DrawingARowEveryFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The whole screen drawn anew each time, as after a resize or an expose.
void BM_DrawingWholeScreen(benchmark::State& state) {
    HeadlessBackend backend;
    Dropper d = CrowdedGame(backend);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    FontLibrary fonts;
    std::string problem;
    if (!fonts.Open(problem)) std::fprintf(stderr, "RenderBench: %s\n", problem.c_str());
    {
        DrawListPlayer player(renderer, &fonts, DrawListPlayer::Target::KeepsPixels, surface);
        DrawList list;
        for (auto _ : state) {
            state.PauseTiming();
            backend.Step();
            d.KeepDropping();  // the timer is paused here already
            state.ResumeTiming();
            SceneRenderer::Build(list);
            player.RedrawAll();
            player.Play(list);
            SDL_RenderFlush(renderer);
        }
    }
    CheckStillPlaying(state);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    BotGame::Finish();
}
BENCHMARK(BM_DrawingWholeScreen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The pause dialog's pop over a game, every frame drawn (logic and drawing, as a window draws
// it), each pop three seconds of frames after the last one closed, so that the pictures the
// screen showed meanwhile have let their pixels go: the time of the pop's frames, and (as
// counters) the slowest of them and the first, which paints again what a new size needs.
void BM_DialogPop(benchmark::State& state) {
    HeadlessBackend backend;
    StartDrawnGame(backend, 1);
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            backend.Step();
            backend.Draw();
            Input::BeginFrame();
        }
    };
    const auto escape = [&] {
        Input::KeyEvent(KeyCode::Escape, true);
        frames(1);
        Input::KeyEvent(KeyCode::Escape, false);
    };
    frames(180);
    double slowest = 0, first = 0;
    for (auto _ : state) {
        escape();
        double total = 0;
        for (int i = 0; i < 30; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            frames(1);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            total += ms;
            slowest = std::max(slowest, ms);
            if (i == 0) first = std::max(first, ms);
        }
        state.SetIterationTime(total / 1000);
        escape();
        frames(180);
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["first_ms"] = first;
    BotGame::Finish();
}
BENCHMARK(BM_DialogPop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

void BM_DrawingOnly(benchmark::State& state) {
    HeadlessBackend backend;
    Dropper d = CrowdedGame(backend);
    for (auto _ : state) {
        state.PauseTiming();
        backend.Step();
        d.KeepDropping();
        state.ResumeTiming();
        backend.Draw();
    }
    CheckStillPlaying(state);
    BotGame::Finish();
}
BENCHMARK(BM_DrawingOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The engine's half of drawing: walking the scene into a draw list, without playing it.
void BM_BuildDrawList(benchmark::State& state) {
    HeadlessBackend backend;
    Dropper d = CrowdedGame(backend);
    DrawList list;
    for (auto _ : state) {
        state.PauseTiming();
        backend.Step();
        d.KeepDropping();
        state.ResumeTiming();
        SceneRenderer::Build(list);
        benchmark::DoNotOptimize(list);
    }
    CheckStillPlaying(state);
    BotGame::Finish();
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same with the processor's caches emptied before each build, as they are in a window, where
// the game sleeps between frames while other programs run: walking the scene is then mostly
// waiting for memory.
void BM_BuildDrawListColdCaches(benchmark::State& state) {
    HeadlessBackend backend;
    Dropper d = CrowdedGame(backend);
    DrawList list;
    std::vector<uint8_t> other(size_t(64) << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        backend.Step();
        d.KeepDropping();
        for (size_t i = 0; i < other.size(); i += 64) other[i] = uint8_t(other[i] + 1);
        state.ResumeTiming();
        SceneRenderer::Build(list);
        benchmark::DoNotOptimize(list);
    }
    benchmark::DoNotOptimize(other.data());
    CheckStillPlaying(state);
    BotGame::Finish();
}
BENCHMARK(BM_BuildDrawListColdCaches)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A minute of bot play, every frame drawn.
void BM_BotClassicMinuteDrawn(benchmark::State& state) {
    constexpr long FRAMES = 60L * 60;
    long frames = 0;
    for (auto _ : state) {
        HeadlessBackend backend;
        StartDrawnGame(backend, 1);
        Bot bot;
        for (long f = 0; f < FRAMES; ++f) {
            BotGame::Step(bot);
            backend.Draw();
        }
        frames += FRAMES;
        BotGame::Finish();
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotClassicMinuteDrawn)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
