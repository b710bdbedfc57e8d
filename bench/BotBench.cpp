// What the bot costs and how fast the game runs without a window: a whole bot-played classic game
// on the manual clock with no drawing (frames per second of game logic), and one planning step of
// the bot on a half-full board.
#include <benchmark/benchmark.h>

#include "bot/BotGame.h"
#include "bot/BotPlanner.h"
#include "engine/Time.h"
#include "game/MainController.h"

namespace {

// Ten minutes of classic play at 60 frames per second; a game that tops out starts again.
void BM_BotClassicTenMinutes(benchmark::State& state) {
    constexpr long FRAMES = 10L * 60 * 60;
    long frames = 0;
    int games = 0, lines = 0;
    for (auto _ : state) {
        BotGame::Options o;
        o.mode = 0;
        o.difficulty = int(state.range(0));
        o.seed = 3;
        BotGame::Start(o);
        Bot bot;
        games = 1;
        lines = 0;
        for (long f = 0; f < FRAMES; ++f) {
            BotGame::Step(bot);
            MainController* mc = MainController::instance;
            if (mc && mc->gameState == MainController::GAMESTATE::ENDGAME) {
                lines += mc->clearedLine;
                ++games;
                mc->OnReplayClick();
            }
        }
        if (MainController* mc = MainController::instance) lines += mc->clearedLine;
        frames += FRAMES;
        BotGame::Finish();
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["games"] = games;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_BotClassicTenMinutes)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

// One choice of placement, hold and look-ahead included, on a ragged board twelve rows high.
void BM_BotPlan(benchmark::State& state) {
    BotPlanner::Situation s;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < BotBoard::COLS; ++c)
            if ((c * 7 + r * 3) % 10 != 0 && (c + r) % 9 != 0) s.board.Set(c, r);
    s.type = 2;
    s.shape = BotPlanner::SpawnShape(2);
    s.x = 5;
    s.y = 19;
    s.holdable = true;
    s.held = 5;
    s.next = 4;
    s.next2 = 0;
    for (auto _ : state) benchmark::DoNotOptimize(BotPlanner::Choose(s));
}
BENCHMARK(BM_BotPlan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
