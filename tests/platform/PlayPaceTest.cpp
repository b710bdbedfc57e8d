// A classic game in a window, played at a player's pace: the loop rests between the moments the
// game has work (the next row of the fall, the lock, a held key's repeat), and the game is the
// one it is at sixty frames a second. The window runs on SDL's dummy driver and the loop's manual
// clock, which the pieces read too; the keys arrive at their times, as a player's would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "game/MainController.h"
#include "platform/SdlBackend.h"
#include "progress/GameMode.h"
#include "progress/GameRecords.h"
#include "progress/LevelController.h"
#include "progress/Replay.h"
#include "progress/ReplayPlayer.h"
#include "scenes/GameSetup.h"
#include "ui/Guide.h"

namespace fs = std::filesystem;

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
    // The keys' part of the game, frame by frame.
    std::vector<Seen> frames;
    // Each landed piece's cells on the board, in the order they landed.
    std::vector<std::vector<std::pair<int, int>>> landed;
    long framesRun = 0;
    // The board, the score and the replay at the end of the game.
    std::vector<std::pair<int, int>> board;
    int score = 0;
    std::optional<Replay> replay;
};

std::vector<std::pair<int, int>> CellsOf(const Brick& b, bool onBoard) {
    std::vector<std::pair<int, int>> out;
    for (const BrickPart* p : b.parts)
        out.emplace_back(CellIndex(p->pos.x + (onBoard ? b.brickPos.x : 0)), CellIndex(p->pos.y + (onBoard ? b.brickPos.y : 0)));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::pair<int, int>> BoardOf(const MainController& mc) {
    std::vector<std::pair<int, int>> cells;
    for (const Brick* b : mc.bricks)
        for (auto cell : CellsOf(*b, true)) cells.push_back(cell);
    std::sort(cells.begin(), cells.end());
    return cells;
}

// Asks for every frame, as the game did before it could say when it next has work.
class EveryFrame : public Behaviour {
    void OnFrame() override { Engine::StayAwake(); }
};

// The first 15.5 s of play are the keys'; then a drop every half second ends the game.
constexpr double KEYS_SECONDS = 15.5;

// A fresh game on a store of its own, in a window on the manual clock that the pieces read too.
struct Window {
    fs::path folder;
    SdlBackend backend;
    explicit Window(const std::string& name) {
        folder = fs::temp_directory_path() / ("brickwell-pace-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(folder);
        Engine::Reset();
        PrefStore::Reset();
        GameRecords::Reset();
        GameSetup();
        PrefStore::Open(folder.string());
        Random::Seed(5);
        std::string problem;
        EXPECT_EQ(backend.Start(540, 960, problem), SdlBackend::StartResult::Started) << problem;
        backend.UseManualClock();
        Time::SetWallClock([this] { return backend.ClockSeconds(); });
    }
    ~Window() {
        backend.afterFrame = nullptr;
        SceneManager::Clear();
        Engine::Reset();
        PrefStore::Reset();
        GameRecords::Reset();
        ReplayPlayer::ClearQueue();
        Time::SetWallClock(nullptr);
        fs::remove_all(folder);
    }
    void Push(double at, Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        backend.PushAt(at, e);
    }
};

// Plays the keys in a fresh game and watches it, at sixty frames a second or at the loop's own
// pace, then ends the game and keeps its replay.
Play PlayGame(bool everyFrame) {
    Play play;
    Window window(everyFrame ? "full" : "paced");
    SdlBackend& backend = window.backend;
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
        window.Push(start + k.at, SDL_KEYDOWN, k.key);
        window.Push(start + k.at + k.held, SDL_KEYUP, k.key);
    }
    backend.afterFrame = [&] {
        const Brick* c = mc->currentBrick.Get();
        const double at = backend.ClockSeconds() - start;
        if (!c || c->parts.size() != 4 || at > KEYS_SECONDS) return;
        play.frames.push_back({at, c, CellIndex(c->brickPos.x), CellIndex(c->brickPos.y), CellsOf(*c, false),
                               c->movable});
        if (play.frames.size() > 1 && play.frames[play.frames.size() - 2].movable && !c->movable)
            play.landed.push_back(CellsOf(*c, true));
    };
    backend.RunFor(0.5);
    const long before = backend.FramesRun();
    backend.RunFor(KEYS_SECONDS);
    play.framesRun = backend.FramesRun() - before;
    for (int i = 0; i < 120 && mc->gameState != MainController::GAMESTATE::ENDGAME; ++i) {
        const double at = backend.ClockSeconds();
        window.Push(at + 0.1, SDL_KEYDOWN, SDLK_SPACE);
        window.Push(at + 0.16, SDL_KEYUP, SDLK_SPACE);
        backend.RunFor(0.5);
    }
    EXPECT_EQ(mc->gameState, MainController::GAMESTATE::ENDGAME);
    play.board = BoardOf(*mc);
    play.score = mc->totalScore;
    if (GameRecords::Best().size() == 1) {
        std::string problem;
        play.replay = GameRecords::LoadReplay(GameRecords::Best()[0].id, problem);
        EXPECT_TRUE(play.replay) << problem;
    }
    return play;
}

// Both games, played once for the tests that look at them.
const Play& Played(bool everyFrame) {
    static const Play full = PlayGame(true), paced = PlayGame(false);
    return everyFrame ? full : paced;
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
    const Play& full = Played(true);
    const Play& paced = Played(false);
    CheckTimings(full, "sixty frames a second");
    CheckTimings(paced, "the loop's own pace");
    EXPECT_EQ(paced.landed, full.landed) << "the pieces land in the same places";
    ASSERT_EQ(full.landed.size(), 5u);
    EXPECT_NEAR(double(full.framesRun), KEYS_SECONDS * 60, 2);
    EXPECT_LT(paced.framesRun, full.framesRun / 2) << "frames run in 15.5 s of play";
}

// A replay watched in the window: the recorded frames come as long after each other as they
// did in the game (a frame that ended a rest as late as it came, the others at the loop's pace),
// a key of the viewer's while it waits is answered at once without taking a recorded frame, and
// the game ends as it did.
TEST(PlayPaceTest, AReplayKeepsThePaceItWasPlayedAt) {
    for (bool everyFrame : {true, false}) {
        SCOPED_TRACE(everyFrame ? "recorded at sixty frames a second" : "recorded at the loop's own pace");
        const Play& played = Played(everyFrame);
        ASSERT_TRUE(played.replay);
        const std::vector<float>& recorded = played.replay->frameSeconds;
        const float longest = *std::max_element(recorded.begin(), recorded.end());
        if (everyFrame)
            EXPECT_LT(longest, 1.5 * FRAME) << "recorded frame by frame";
        else
            EXPECT_GT(longest, 0.1) << "recorded with rests";

        Window window("watch");
        ReplayPlayer::Queue(*played.replay, 0);
        SceneManager::LoadSceneNow(GAME_SCENE);
        ReplayPlayer* player = ReplayPlayer::instance;
        ASSERT_TRUE(player && player->Active());
        // When each recorded frame ran, and when frames that ran none of them did.
        std::vector<double> ranAt(recorded.size(), -1);
        std::vector<double> heldAt;
        size_t lastIndex = player->FrameIndex();
        window.backend.afterFrame = [&] {
            const size_t index = player->FrameIndex();
            if (index > lastIndex) ranAt[index - 1] = window.backend.ClockSeconds();
            else heldAt.push_back(window.backend.ClockSeconds());
            lastIndex = index;
        };
        // A key in the middle of the longest wait for a recorded frame.
        const size_t longestAt = size_t(std::max_element(recorded.begin() + 1, recorded.end()) - recorded.begin());
        double keyAt = window.backend.ClockSeconds();
        for (size_t i = 1; i <= longestAt; ++i) keyAt += std::max(double(recorded[i]), FRAME);
        keyAt -= recorded[longestAt] / 2;
        window.Push(keyAt, SDL_KEYDOWN, SDLK_LEFT);
        double total = 0;
        for (float seconds : recorded) total += std::max(double(seconds), FRAME);
        window.backend.RunFor(total + 1);

        EXPECT_EQ(player->GetOutcome(), ReplayPlayer::Outcome::Reproduced);
        ASSERT_TRUE(MainController::instance);
        EXPECT_EQ(BoardOf(*MainController::instance), played.board);
        EXPECT_EQ(MainController::instance->totalScore, played.score);
        int late = 0;
        for (size_t i = 1; i < recorded.size() && ranAt[i] >= 0; ++i) {
            const double expected = recorded[i] > 1.75 * FRAME ? double(recorded[i]) : FRAME;
            if (std::fabs(ranAt[i] - ranAt[i - 1] - expected) > SLACK) ++late;
        }
        EXPECT_EQ(late, 0) << "recorded frames shown at another pace than recorded";
        const bool answered = std::any_of(heldAt.begin(), heldAt.end(), [&](double t) { return std::fabs(t - keyAt) < SLACK; });
        EXPECT_EQ(answered, !everyFrame) << "the key answered at once while the replay waits";
    }
}

// A challenge level left to itself: its clock shows each second, sounds its warning and runs out
// in the very frames it does at sixty frames a second, though the loop rests between (until the
// clock's last ten seconds, when it pulses).
TEST(PlayPaceTest, TheChallengeClockChangesInTheFramesItDoesAtSixtyFramesASecond) {
    struct Change {
        double at;
        std::string shown;
        bool warned, ended;
    };
    std::vector<Change> changes[2];
    long framesRun[2] = {0, 0};
    for (bool everyFrame : {true, false}) {
        Window window(everyFrame ? "clock-full" : "clock-paced");
        PrefStore::SetInt("game_mode", GameMode::CHALLENGE_MODE);
        LevelController::SetCurrentWorld(1);
        LevelController::SetCurrentLevel(1, 1);
        Guide::SetDone(Guide::Type::FirstGameControls, true);
        SceneManager::LoadSceneNow(GAME_SCENE);
        MainController* mc = MainController::instance;
        ASSERT_TRUE(mc && mc->timerTxt);
        if (everyFrame) mc->gameObject->AddComponent<EveryFrame>();
        window.backend.RunFrames(1);
        mc->totalTime = 16.5f;
        const double start = window.backend.ClockSeconds();
        std::vector<Change>& seen = changes[everyFrame ? 0 : 1];
        window.backend.afterFrame = [&] {
            Change now{window.backend.ClockSeconds() - start, mc->timerTxt->text, mc->warningTime,
                       mc->gameState == MainController::GAMESTATE::ENDGAME};
            if (seen.empty() || now.shown != seen.back().shown || now.warned != seen.back().warned ||
                now.ended != seen.back().ended)
                seen.push_back(now);
        };
        const long before = window.backend.FramesRun();
        window.backend.RunFor(6);
        framesRun[everyFrame ? 0 : 1] = window.backend.FramesRun() - before;
        window.backend.RunFor(12);
        ASSERT_TRUE(!seen.empty() && seen.back().ended) << "the time ran out";
    }
    ASSERT_EQ(changes[1].size(), changes[0].size());
    for (size_t i = 0; i < changes[0].size(); ++i) {
        SCOPED_TRACE(changes[0][i].shown);
        EXPECT_EQ(changes[1][i].shown, changes[0][i].shown);
        EXPECT_EQ(changes[1][i].warned, changes[0][i].warned);
        EXPECT_NEAR(changes[1][i].at, changes[0][i].at, FRAME + SLACK);
    }
    EXPECT_LT(framesRun[1], framesRun[0] / 2);
}

}  // namespace
