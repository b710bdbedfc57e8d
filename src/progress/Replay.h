#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "progress/GameSummary.h"

// The recording of one classic game, enough to play it again exactly: the difficulty it started
// at, the state of the random generator when its first piece was drawn, every frame's duration
// and wall-clock reading, and the player's commands by frame. Its file form (documented in the
// README) is a JSON object; numbers are written so that they read back as the same values.
class Replay {
public:
    // What a player can tell a game, whichever key or button said it. The keyboard's and the
    // button's "faster" differ in the game, so both are kept.
    enum class Command : int {
        LeftDown, LeftUp, RightDown, RightUp,
        FastKeyDown, FastKeyUp, FastButtonDown, FastButtonUp,
        Rotate, Drop, Hold, Pause, Resume, AppPause,
        // The first tap or key of a game that waited for the player under its controls card.
        Start,
        Count
    };
    struct Step {
        // Frames since the game started; the game's first frame is 0.
        uint32_t frame = 0;
        Command command = Command::Rotate;
    };

    static constexpr const char* FORMAT = "brickwell-replay";
    static constexpr int VERSION = 1;
    // The rules of the game a replay plays under: raised with every change to the game that makes
    // the same inputs play another game (piece order, speeds, scoring, timings). A replay of other
    // rules is refused rather than played wrongly; files written before replays named their rules
    // are of the first.
    static constexpr int RULES = 1;
    // The longest game kept: 30 minutes at 60 frames a second. A longer one keeps no replay,
    // which bounds a replay file to about two megabytes.
    static constexpr size_t MAX_FRAMES = 30 * 60 * 60;
    static constexpr size_t MAX_COMMANDS = MAX_FRAMES * 4;

    int rules = RULES;
    int difficulty = 0;
    // The game waited for the player's first tap or key (the first game of all) until Start.
    bool waitsForStart = false;
    // The generator's state as the standard library writes it.
    std::string random;
    // The wall clock at the start; every reading after it is kept as a step from the one before.
    double clockStart = 0;
    std::vector<float> frameSeconds;
    std::vector<double> clock;
    std::vector<Step> steps;
    // The outcome as the game ended: what playing it again must reach.
    GameSummary outcome;

    Json ToJson() const;
    // Reads and checks a replay; none with `problem` saying what is wrong.
    static std::optional<Replay> FromJson(const Json& j, std::string& problem);
    static std::optional<Replay> FromText(const std::string& text, std::string& problem);
    std::string ToText() const;

    static const char* CommandName(Command c);
    static std::optional<Command> CommandFromName(const std::string& name);
};
