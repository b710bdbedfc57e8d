#pragma once

#include "engine/Behaviour.h"
#include "engine/Json.h"

// Adds the game's fields to the headless runner's snapshots while the game scene is loaded: the
// state and mode, the counters, the clock, the current piece, the ghost, the hold box, the
// previews and every cell on the board.
class GameSnapshot : public Behaviour {
public:
    // Name of the snapshot provider.
    static constexpr const char* PROVIDER = "game";

    void OnCreate() override;
    void OnDestroy() override;

    // Writes the game fields of the live controller into `snapshot`; nothing without one.
    static void Fill(Json& snapshot);
};
