#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/AudioMixer.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Finger.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "game/MainController.h"
#include "progress/GameMode.h"
#include "scenes/GameScene.h"
#include "ui/Guide.h"

// The real game scene on a manual clock: a fixed frame step of 1/60 s, the wall clock that the
// pieces read advanced with it (or set by hand), a seeded generator and an in-memory store.
// Boards are drawn as pictures of rows, top row first, 'x' for a cell.
class GameFixture : public ::testing::Test {
protected:
    static constexpr double CLOCK_START = 1'000'000.0;
    static constexpr float FRAME = 1 / 60.f;

    void SetUp() override {
        Engine::Reset();
        PrefStore::Reset();
        Random::Seed(11);
        clock = CLOCK_START;
        Time::SetWallClock([this] { return clock; });
        SceneManager::Register(0, "Home", [] { GameObject::Create("Home"); });
        SceneManager::Register(1, "SelectLevel", [] { GameObject::Create("SelectLevel"); });
        SceneManager::Register(2, "Game", BuildGameScene);
    }
    void TearDown() override {
        Engine::Reset();
        PrefStore::Reset();
        Time::SetWallClock(nullptr);
    }

    // Loads the game scene and runs its first frame, which starts the game.
    MainController& StartGame(int difficulty = 0) {
        PrefStore::SetInt("game_mode", GameMode::CLASSIC_MODE);
        PrefStore::SetInt("difficulty_index", difficulty);
        // Not the player's first game: no controls card holds the start.
        Guide::SetDone(Guide::Type::FirstGameControls, true);
        SceneManager::LoadSceneNow(2);
        Frames(1);
        Sounds();
        return *MainController::instance;
    }
    MainController& mc() { return *MainController::instance; }

    // Runs frames; the wall clock moves with them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock += FRAME;
            Input::BeginFrame();
            Engine::Frame(FRAME);
        }
    }
    // Runs one frame with the wall clock at `seconds` past the start.
    void FrameAt(double seconds) {
        clock = CLOCK_START + seconds;
        Input::BeginFrame();
        Engine::Frame(FRAME);
    }
    // Runs frames until `done` holds; false when it never did.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // A key goes down or up in the next frame.
    void Key(KeyCode key, bool down) {
        Input::BeginFrame();
        Input::KeyEvent(key, down);
        clock += FRAME;
        Engine::Frame(FRAME);
    }
    void Tap(KeyCode key) {
        Key(key, true);
        Key(key, false);
    }
    // A finger down and up on the middle of the object of that name, as a player taps it; fails
    // when the object is hidden or covered.
    void TapObject(const std::string& name) { finger::Tap(name, [this] { Frames(1); }); }
    // Effects played since the last call, by name.
    std::vector<std::string> Sounds() { return AudioMixer::TakePlayedLog(); }
    static int Count(const std::vector<std::string>& sounds, const std::string& name) {
        return int(std::count(sounds.begin(), sounds.end(), name));
    }

    // Adds a landed piece holding the cells of a picture, bottom row of the picture on `bottomRow`.
    Brick* Board(const std::vector<std::string>& rows, int bottomRow = 0) {
        std::vector<GridPos> cells;
        int n = int(rows.size());
        for (int i = 0; i < n; ++i)
            for (int x = 0; x < int(rows[size_t(i)].size()); ++x)
                if (rows[size_t(i)][size_t(x)] == 'x') cells.push_back({float(x), float(n - 1 - i)});
        Brick* b = Instantiate<Brick>(mc().brickTemplate, mc().brickRegion);
        b->SpawnStaticBrick(cells);
        b->brickType = 0;  // an ordinary landed piece, outlined like one
        b->UpdateCorner();
        b->movable = false;
        b->brickPos = {0, float(bottomRow)};
        b->UpdateAnchoredPos();
        mc().bricks.insert(mc().bricks.begin(), b);
        return b;
    }
    // Replaces the current piece by one of shape `type` with its origin at `pos`.
    Brick* Current(int type, GridPos pos) {
        if (Brick* old = mc().currentBrick.Get()) mc().RemoveBrick(old);
        mc().shadowBrick->DestroyAllPart();
        mc().SpawnABrick(type, true);
        Brick* c = mc().currentBrick.Get();
        c->brickPos = pos;
        c->UpdateBrickPos();
        return c;
    }
    // Board cells of a piece, sorted.
    static std::vector<std::pair<int, int>> CellsOf(const Brick* b) {
        std::vector<std::pair<int, int>> out;
        for (const BrickPart* p : b->parts) out.push_back({CellIndex(b->brickPos.x + p->pos.x), CellIndex(b->brickPos.y + p->pos.y)});
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::pair<int, int>> Offsets(const Brick* b) {
        std::vector<std::pair<int, int>> out;
        for (const BrickPart* p : b->parts) out.push_back({CellIndex(p->pos.x), CellIndex(p->pos.y)});
        return out;
    }

    double clock = CLOCK_START;
};
