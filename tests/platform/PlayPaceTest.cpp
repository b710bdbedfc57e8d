// A classic game in a window, played at a player's pace: the loop rests between the moments the
// game has work (the next row of the fall, the lock, a held key's repeat), and the game is the
// one it is at sixty frames a second. The window runs on SDL's dummy driver and the loop's manual
// clock, which the pieces read too; the keys arrive at their times, as a player's would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "game/MainController.h"
#include "platform/SdlBackend.h"
#include "progress/GameMode.h"
#include "scenes/GameSetup.h"
#include "ui/Guide.h"

namespace {

constexpr int GAME_SCENE = 2;
constexpr int DIFFICULTY = 12;
constexpr double FRAME = 1.0 / 60;
// The manual clock waits in whole milliseconds, so a frame may come up to one late.
constexpr double SLACK = 0.0015;
// Clock readings and key times are sums of their own: equal ones may differ in the last digits.
constexpr double EPSILON = 1e-6;

struct Key {
    double at, held;
    SDL_Keycode key;
};

// Five pieces, three seconds each, played from a tenth of a second into each: taps of 60 ms
// at eight keys a second, keys held long enough to repeat (to the wall), turns, then the drop.
std::vector<Key> Keys() {
    const SDL_Keycode L = SDLK_LEFT, R = SDLK_RIGHT, U = SDLK_UP, DROP = SDLK_SPACE;
    const std::vector<std::vector<std::pair<SDL_Keycode, double>>> pieces = {
        {{L, 0.7}, {U, 0.06}, {DROP, 0.06}},
        {{R, 0.7}, {DROP, 0.06}},
        {{U, 0.06}, {U, 0.06}, {L, 0.06}, {DROP, 0.06}},
        {{R, 0.06}, {R, 0.06}, {U, 0.06}, {DROP, 0.06}},
        {{L, 0.06}, {R, 0.45}, {DROP, 0.06}},
    };
    std::vector<Key> keys;
    for (size_t p = 0; p < pieces.size(); ++p) {
        double at = 3.0 * double(p) + 0.1;
        for (auto [key, held] : pieces[p]) {
            keys.push_back({at, held, key});
            at += std::max(0.125, held + 0.065);
        }
    }
    return keys;
}

// What the current piece looked like after one frame.
struct Seen {
    double at;
    const Brick* piece;
    int x, y;
    std::vector<std::pair<int, int>> cells;
    bool movable;
};

struct Play {
    std::vector<Seen> frames;
    // Each landed piece's cells on the board, in the order they landed.
    std::vector<std::vector<std::pair<int, int>>> landed;
    long framesRun = 0;
};

std::vector<std::pair<int, int>> CellsOf(const Brick& b, bool onBoard) {
    std::vector<std::pair<int, int>> out;
    for (const BrickPart* p : b.parts)
        out.emplace_back(CellIndex(p->pos.x + (onBoard ? b.brickPos.x : 0)), CellIndex(p->pos.y + (onBoard ? b.brickPos.y : 0)));
    std::sort(out.begin(), out.end());
    return out;
}

// Asks for every frame, as the game did before it could say when it next has work.
class EveryFrame : public Behaviour {
    void OnFrame() override { Engine::StayAwake(); }
};

// Plays the keys in a fresh game and watches it, at sixty frames a second or at the loop's own pace.
Play PlayGame(bool everyFrame) {
    Engine::Reset();
    PrefStore::Reset();
    GameSetup();
    Random::Seed(5);
    Play play;
    SdlBackend backend;
    std::string problem;
    EXPECT_EQ(backend.Start(540, 960, problem), SdlBackend::StartResult::Started) << problem;
    backend.UseManualClock();
    Time::SetWallClock([&backend] { return backend.ClockSeconds(); });
    PrefStore::SetInt("game_mode", GameMode::CLASSIC_MODE);
    PrefStore::SetInt("difficulty_index", DIFFICULTY);
    Guide::SetDone(Guide::Type::FirstGameControls, true);
    SceneManager::LoadSceneNow(GAME_SCENE);
    MainController* mc = MainController::instance;
    if (!mc) {
        ADD_FAILURE() << "no game";
        return play;
    }
    if (everyFrame) mc->gameObject->AddComponent<EveryFrame>();
    const double start = backend.ClockSeconds() + 0.5;
    for (const Key& k : Keys()) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k.key;
        backend.PushAt(start + k.at, e);
        e.type = SDL_KEYUP;
        backend.PushAt(start + k.at + k.held, e);
    }
    backend.afterFrame = [&] {
        const Brick* c = mc->currentBrick.Get();
        if (!c || c->parts.size() != 4) return;
        play.frames.push_back({backend.ClockSeconds() - start, c, CellIndex(c->brickPos.x), CellIndex(c->brickPos.y),
                               CellsOf(*c, false), c->movable});
        if (play.frames.size() > 1 && play.frames[play.frames.size() - 2].movable && !c->movable)
            play.landed.push_back(CellsOf(*c, true));
    };
    backend.RunFor(0.5);
    const long before = backend.FramesRun();
    backend.RunFor(15.5);
    play.framesRun = backend.FramesRun() - before;
    backend.afterFrame = nullptr;
    SceneManager::Clear();
    Engine::Reset();
    PrefStore::Reset();
    Time::SetWallClock(nullptr);
    return play;
}

// The piece's moves as a player sees them: when it went down a row, sideways or turned, and
// when it landed, with the time of each since the one before of the same kind.
void CheckTimings(const Play& play, const std::string& run) {
    SCOPED_TRACE(run);
    const float speed = MainController::SPEED_TABLE[DIFFICULTY];
    const std::vector<Key> keys = Keys();
    double lastDown = -1, lastMove = -1, lastSide = -1, pieceSince = -1e9;
    int sideMoves = 0, checkedFalls = 0, checkedRepeats = 0, checkedLocks = 0;
    for (size_t i = 1; i < play.frames.size(); ++i) {
        const Seen &was = play.frames[i - 1], &now = play.frames[i];
        if (now.piece != was.piece) {
            lastDown = lastMove = lastSide = -1;
            sideMoves = 0;
            pieceSince = now.at;
            continue;
        }
        // The drop's fall (a row a frame) is not gravity.
        const bool dropped = std::any_of(keys.begin(), keys.end(), [&](const Key& k) {
            return k.key == SDLK_SPACE && pieceSince <= k.at && k.at <= now.at + EPSILON;
        });
        // A frame may take the piece down a row and sideways at once.
        if (now.y == was.y - 1) {
            if (!dropped && lastDown >= 0) {
                EXPECT_GT(now.at - lastDown, speed) << "a row of the fall at " << now.at;
                EXPECT_LE(now.at - lastDown, speed + FRAME + SLACK) << "a row of the fall at " << now.at;
                ++checkedFalls;
            }
            lastDown = lastMove = now.at;
        }
        if (now.x != was.x) {
            // A key held down: its first move at once, the second after 0.2 s, then every 0.1 s.
            const auto held = std::find_if(keys.begin(), keys.end(), [&](const Key& k) {
                return k.held > 0.3 && k.at <= now.at + EPSILON && now.at <= k.at + k.held + FRAME;
            });
            if (held != keys.end() && sideMoves > 0) {
                const double interval = sideMoves == 1 ? Brick::FIRST_REPEAT_DELAY : Brick::REPEAT_INTERVAL;
                EXPECT_GT(now.at - lastSide, interval) << "a repeat at " << now.at;
                EXPECT_LE(now.at - lastSide, interval + FRAME + SLACK) << "a repeat at " << now.at;
                ++checkedRepeats;
            }
            sideMoves = held != keys.end() ? sideMoves + 1 : 0;
            lastSide = lastMove = now.at;
        }
        if (now.cells != was.cells) lastMove = now.at;
        if (was.movable && !now.movable) {
            EXPECT_GT(now.at - lastMove, Brick::LOCK_DELAY) << "the lock at " << now.at;
            EXPECT_LE(now.at - lastMove, Brick::LOCK_DELAY + FRAME + SLACK) << "the lock at " << now.at;
            ++checkedLocks;
        }
    }
    // The keys are answered within a frame: a side key moves the piece by then (none of them
    // starts against a wall).
    for (const Key& k : keys) {
        if (k.key != SDLK_LEFT && k.key != SDLK_RIGHT) continue;
        auto after = std::find_if(play.frames.begin(), play.frames.end(),
                                  [&](const Seen& s) { return s.at >= k.at - EPSILON; });
        ASSERT_TRUE(after != play.frames.begin() && after != play.frames.end());
        const int xBefore = std::prev(after)->x;
        const auto moved = std::find_if(after, play.frames.end(), [&](const Seen& s) { return s.x != xBefore; });
        ASSERT_NE(moved, play.frames.end());
        EXPECT_LE(moved->at - k.at, FRAME + SLACK) << "the key at " << k.at;
    }
    EXPECT_GE(checkedFalls, 10);
    EXPECT_GE(checkedRepeats, 4);
    EXPECT_EQ(checkedLocks, 5);
}

TEST(PlayPaceTest, AtAPlayersPaceTheLoopRestsBetweenMovesAndTheGameIsTheSame) {
    const Play full = PlayGame(true);
    const Play paced = PlayGame(false);
    CheckTimings(full, "sixty frames a second");
    CheckTimings(paced, "the loop's own pace");
    EXPECT_EQ(paced.landed, full.landed) << "the pieces land in the same places";
    ASSERT_EQ(full.landed.size(), 5u);
    EXPECT_NEAR(double(full.framesRun), 15.5 * 60, 2);
    EXPECT_LT(paced.framesRun, full.framesRun / 2) << "frames run in 15.5 s of play";
}

}  // namespace
