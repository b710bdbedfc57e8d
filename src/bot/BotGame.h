#pragma once

#include <cstdint>

#include "bot/Bot.h"

// One whole game played by the bot without a window: the real game scene on a manual clock of
// exactly 1/60 s per frame, a seeded generator and an in-memory store, as the headless runner
// runs it. Used by the level proof, the tests and the benchmarks.
class BotGame {
public:
    static constexpr double CLOCK_START = 1735732800.0;
    static constexpr float FRAME_SECONDS = 1.f / 60.f;

    struct Options {
        // Classic (0) at a difficulty, or challenge (1) on a world and level.
        int mode = 0;
        int difficulty = 1;
        int world = 1;
        int level = 1;
        uint64_t seed = 1;
        // The run stops here even if the game goes on.
        long maxFrames = 60L * 60 * 10;
    };

    struct Result {
        bool ended = false;
        // Challenge: every grey cell was cleared before the time ran out.
        bool complete = false;
        long frames = 0;
        float passTime = 0;
        float remainTime = 0;
        // The challenge time limit.
        float totalTime = 0;
        int pieces = 0;
        int score = 0;
        int lines = 0;
        int difficulty = 0;
    };

    // Sets the engine up for a game (scenes, store, clock, seed) and loads the game scene; the
    // first frame starts it.
    static void Start(const Options& options);
    // Runs one frame with the bot at the keys.
    static void Step(Bot& bot);
    // Plays a whole game and leaves the engine reset.
    static Result Play(const Options& options);
    // What the game shows now.
    static Result Now(const Bot& bot);
    // Clears the engine, the store and the clock.
    static void Finish();
};
