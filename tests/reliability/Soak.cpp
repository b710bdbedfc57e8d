// The soak: the bot plays game after game in one process, headless, the way a long evening of play
// would go: classic games at rising start difficulties, and every shipped challenge level. Run
// under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/soak), any memory fault, undefined
// behaviour or leak stops it; it also fails when memory grows from the first game to the last by
// more than the allowed margins.
//
//   brickwell_soak [--seconds S] [--rounds N] [--max-frames F] [--draw-every K] [--growth-mb M]
//                  [--heap-growth-mb H] [--round-growth-mb R] [--round-heap-growth-mb RH]
//
// --seconds stops starting new games after S seconds of wall time (0: no limit); --rounds plays
// the whole list (15 classic difficulties and every level) N times; --max-frames ends a game that
// has not ended by itself after F frames (60 per second of game time); --draw-every draws every
// K-th frame into the headless surface (0: never). --growth-mb is the margin of resident memory
// from the first game to the last. When the run draws, the renderer's caches of pictures and texts
// fill up over the first round of games and then stay at their limits, which that margin allows
// for; over several rounds, resident memory at the end of the last round must also stay within
// --round-growth-mb of the end of the first. When the run does not draw, the heap the game holds
// must stay within --heap-growth-mb from the first game to the last: over the first round it takes
// in the records of every difficulty and level once (about a megabyte); over several rounds, the
// heap at the end of the last round must also stay within --round-heap-growth-mb of the end of the
// first, where a leak shows at once. One line per game and a summary line of JSON go to stdout.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <malloc.h>
#include <unistd.h>
#include <vector>

#include "bot/Bot.h"
#include "engine/AudioMixer.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "game/MainController.h"
#include "platform/HeadlessBackend.h"
#include "progress/Const.h"
#include "progress/GameMode.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "scenes/GameSetup.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int GAME_SCENE = 2;
constexpr int NUM_DIFFICULTIES = 15;

struct Options {
    double seconds = 0;
    int rounds = 1;
    long maxFrames = 60L * 60 * 20;
    int drawEvery = 30;
    double growthMb = 48;
    double heapGrowthMb = 2;
    double roundHeapGrowthMb = 0.5;
    double roundGrowthMb = 4;
};

struct PlannedGame {
    int mode = 0;
    int difficulty = 1;  // classic
    int world = 0;       // challenge
    int level = 0;
};

// Resident and peak resident memory of this process, in MiB.
double StatusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t len = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, len, field) == 0) return std::atof(line.c_str() + len + 1) / 1024.0;
    return 0;
}

// The sanitizers' allocator, when the program runs under them; glibc's malloc otherwise.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// Bytes the program holds on the heap right now, in MiB: unlike resident memory, this does not
// count memory the allocator keeps for later or the sanitizers' own bookkeeping.
double HeapMb() {
    if (__sanitizer_get_current_allocated_bytes) return double(__sanitizer_get_current_allocated_bytes()) / 1048576.0;
    return double(mallinfo2().uordblks) / 1048576.0;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "brickwell_soak: " << a << " needs a value\n";
            return false;
        }
        double v = std::atof(argv[++i]);
        if (a == "--seconds") o.seconds = v;
        else if (a == "--rounds") o.rounds = int(v);
        else if (a == "--max-frames") o.maxFrames = long(v);
        else if (a == "--draw-every") o.drawEvery = int(v);
        else if (a == "--growth-mb") o.growthMb = v;
        else if (a == "--round-growth-mb") o.roundGrowthMb = v;
        else if (a == "--heap-growth-mb") o.heapGrowthMb = v;
        else if (a == "--round-heap-growth-mb") o.roundHeapGrowthMb = v;
        else {
            std::cerr << "brickwell_soak: unknown option " << a << "\n";
            return false;
        }
    }
    return o.rounds > 0 && o.maxFrames > 0;
}

// One round: the classic difficulties in rising order, each followed by a challenge level, then
// the levels left over, so that a run cut short by time still mixes both modes.
std::vector<PlannedGame> RoundOfGames() {
    std::vector<PlannedGame> levels;
    for (int w = 1; w <= Const::NUM_WORLD; ++w)
        for (int l = 1; l <= Corvale::Utils::GetNumLevels(w); ++l)
            levels.push_back({GameMode::CHALLENGE_MODE, 0, w, l});
    std::vector<PlannedGame> games;
    size_t next = 0;
    for (int d = 1; d <= NUM_DIFFICULTIES; ++d) {
        games.push_back({GameMode::CLASSIC_MODE, d, 0, 0});
        if (next < levels.size()) games.push_back(levels[next++]);
    }
    games.insert(games.end(), levels.begin() + long(next), levels.end());
    return games;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    HeadlessBackend backend;
    std::string problem;
    if (!backend.Start(540, 960, problem)) {
        std::cerr << "brickwell_soak: the headless backend cannot start: " << problem << std::endl;
        return 1;
    }
    GameSetup();
    const fs::path store = fs::temp_directory_path() / ("brickwell_soak_" + std::to_string(::getpid()));
    fs::remove_all(store);
    PrefStore::Open(store.string());
    Random::Seed(20261223);

    const std::vector<PlannedGame> round = RoundOfGames();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    int games = 0, endedByThemselves = 0;
    long totalFrames = 0, totalPieces = 0, totalSounds = 0;
    double firstRss = 0, lastRss = 0, firstHeap = 0, lastHeap = 0;
    std::vector<double> roundEndRss, roundEndHeap;
    bool outOfTime = false;
    for (int r = 0; r < options.rounds && !outOfTime; ++r) {
        for (const PlannedGame& game : round) {
            if (options.seconds > 0 && elapsed() >= options.seconds && games >= 2) {
                outOfTime = true;
                break;
            }
            PrefStore::SetInt("game_mode", game.mode);
            if (game.mode == GameMode::CLASSIC_MODE) {
                Corvale::Utils::SetDifficulty(game.difficulty);
            } else {
                LevelController::SetCurrentWorld(game.world);
                LevelController::SetCurrentLevel(game.world, game.level);
            }
            SceneManager::LoadScene(GAME_SCENE);
            backend.Step();
            AudioMixer::TakePlayedLog();
            Input::BeginFrame();

            MainController* mc = MainController::instance;
            if (!mc || SceneManager::ActiveSceneIndex() != GAME_SCENE) {
                std::cerr << "brickwell_soak: the game scene did not start" << std::endl;
                return 1;
            }
            // The first game waits under its controls card for the player's first tap or key; the
            // bot is that player, and starts the game at once.
            mc->waitForStart = false;
            Bot bot;
            long frames = 0;
            bool ended = false;
            while (frames < options.maxFrames) {
                bot.BeforeFrame();
                backend.Step();
                if (options.drawEvery > 0 && frames % options.drawEvery == 0) backend.Draw();
                // The log of effects played is taken every frame, as the window's loop does.
                totalSounds += long(AudioMixer::TakePlayedLog().size());
                Input::BeginFrame();
                ++frames;
                mc = MainController::instance;
                if (!mc) break;
                if (mc->gameState == MainController::GAMESTATE::ENDGAME) {
                    ended = true;
                    break;
                }
            }
            // The result panel's own animations and the saves of the end of a game.
            for (int i = 0; i < 90; ++i) {
                backend.Step();
                totalSounds += long(AudioMixer::TakePlayedLog().size());
                Input::BeginFrame();
            }
            ++games;
            endedByThemselves += ended ? 1 : 0;
            totalFrames += frames;
            totalPieces += bot.PiecesDropped();
            lastRss = StatusMb("VmRSS:");
            lastHeap = HeapMb();
            if (games == 1) {
                firstRss = lastRss;
                firstHeap = lastHeap;
            }
            json line = {{"game", games},
                         {"mode", game.mode == GameMode::CLASSIC_MODE ? "classic" : "challenge"},
                         {"frames", frames},
                         {"pieces", bot.PiecesDropped()},
                         {"ended", ended},
                         {"score", mc ? mc->totalScore : -1},
                         {"lines", mc ? mc->clearedLine : -1},
                         {"rssMb", std::round(lastRss * 10) / 10},
                         {"heapMb", std::round(lastHeap * 10) / 10}};
            if (game.mode == GameMode::CLASSIC_MODE) line["difficulty"] = game.difficulty;
            else line["level"] = std::to_string(game.world) + "-" + std::to_string(game.level);
            std::cout << line.dump() << std::endl;
        }
        if (!outOfTime) {
            roundEndRss.push_back(lastRss);
            roundEndHeap.push_back(lastHeap);
        }
    }

    const double peakRss = StatusMb("VmHWM:");
    const double growth = lastRss - firstRss;
    json summary = {{"games", games},
                    {"gamesEndedByThemselves", endedByThemselves},
                    {"pieces", totalPieces},
                    {"frames", totalFrames},
                    {"sounds", totalSounds},
                    {"seconds", std::round(elapsed())},
                    {"firstGameRssMb", std::round(firstRss * 10) / 10},
                    {"lastGameRssMb", std::round(lastRss * 10) / 10},
                    {"peakRssMb", std::round(peakRss * 10) / 10},
                    {"firstGameHeapMb", std::round(firstHeap * 10) / 10},
                    {"lastGameHeapMb", std::round(lastHeap * 10) / 10}};
    if (!roundEndRss.empty()) {
        summary["roundEndRssMb"] = json::array();
        for (double mb : roundEndRss) summary["roundEndRssMb"].push_back(std::round(mb * 10) / 10);
        summary["roundEndHeapMb"] = json::array();
        for (double mb : roundEndHeap) summary["roundEndHeapMb"].push_back(std::round(mb * 100) / 100);
    }
    std::cout << "soak: " << summary.dump() << std::endl;

    SceneManager::Clear();
    Engine::Reset();
    PrefStore::Reset();
    fs::remove_all(store);
    int result = 0;
    if (growth > options.growthMb) {
        std::cerr << "brickwell_soak: resident memory grew by " << growth << " MiB from the first game to the last"
                  << " (allowed " << options.growthMb << ")" << std::endl;
        result = 1;
    }
    if (options.drawEvery <= 0 && lastHeap - firstHeap > options.heapGrowthMb) {
        std::cerr << "brickwell_soak: the heap grew by " << lastHeap - firstHeap << " MiB from the first game to the last"
                  << " (allowed " << options.heapGrowthMb << ")" << std::endl;
        result = 1;
    }
    if (options.drawEvery <= 0 && roundEndHeap.size() >= 2 &&
        roundEndHeap.back() - roundEndHeap.front() > options.roundHeapGrowthMb) {
        std::cerr << "brickwell_soak: the heap grew by " << roundEndHeap.back() - roundEndHeap.front()
                  << " MiB from the end of the first round of games to the end of the last (allowed "
                  << options.roundHeapGrowthMb << ")" << std::endl;
        result = 1;
    }
    if (roundEndRss.size() >= 2 && roundEndRss.back() - roundEndRss.front() > options.roundGrowthMb) {
        std::cerr << "brickwell_soak: resident memory grew by " << roundEndRss.back() - roundEndRss.front()
                  << " MiB from the end of the first round of games to the end of the last (allowed "
                  << options.roundGrowthMb << ")" << std::endl;
        result = 1;
    }
    return result;
}
