#pragma once

// The game's two modes, stored as plain ints in the records.
class GameMode {
public:
    // Endless play at a chosen difficulty.
    static constexpr int CLASSIC_MODE = 0;
    // Level by level through the worlds.
    static constexpr int CHALLENGE_MODE = 1;
};
