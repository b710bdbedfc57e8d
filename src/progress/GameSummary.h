#pragma once

#include <cstdint>
#include <string>

#include "engine/Json.h"

// One finished classic game as the records keep it.
struct GameSummary {
    // Numbers games in the order they were played, from 1.
    int64_t id = 0;
    int score = 0;
    int lines = 0;
    // The difficulty the game started at and the one it reached.
    int difficulty = 0;
    int reached = 0;
    // Playing time in whole seconds.
    int seconds = 0;
    // Local date and time the game ended, "YYYY-MM-DD HH:MM".
    std::string date;
    // Whether the replay of the game is kept (the best games only).
    bool hasReplay = false;
    // False once its replay was played and did not reach the score: it no longer counts as a record.
    bool reproduces = true;

    Json ToJson() const;
    // The summary a record holds; false with `problem` when a member is missing or of the wrong kind.
    static bool FromJson(const Json& j, GameSummary& out, std::string& problem);

    // The order of the best games: higher score first, then more lines, then the earlier game,
    // so a later game that only equals a record never takes its place.
    static bool Better(const GameSummary& a, const GameSummary& b);
    // "YYYY-MM-DD HH:MM" of a wall-clock reading (local seconds since 1970).
    static std::string DateText(double localSeconds);
};
