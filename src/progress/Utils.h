#pragma once

#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

namespace Corvale {

// Level files, the layout reader, and the classic-mode and mode records.
class Utils {
public:
    // Reads and parses the level file "World_<world>/level_<level>". A missing file, or one the
    // game cannot play (not an object, no layout cell, a row wider than the well), falls back to
    // World_1/level_1, and past that to a small built-in level, with a line on stderr. The result
    // is always an object holding "bricks" as a text and "time" and "difficulty" as ints (0 when
    // absent or not a whole number). A level it plays whose time is not above 0 is named on stderr,
    // the first time that file is loaded.
    static Json LoadLevelJson(int world, int level);
    // Cell positions (x = column, y = layout row, 0 at the bottom) of a layout already cut into
    // rows, top row first: rows in text order, columns left to right.
    static std::vector<Vector2> GetPositions(const std::vector<std::string>& rows);
    // Cuts a layout text into rows: strips the surrounding white space and splits at every '.'.
    static std::vector<std::string> SplitRows(const std::string& bricks);
    // Cuts a layout row into tokens at every run of white space.
    static std::vector<std::string> SplitTokens(const std::string& row);
    // Number of level files of a world, counted anew on every call.
    static int GetNumLevels(int world);
    // Number of level files over all worlds.
    static int GetTotalLevels();

    // Classic-mode difficulty (default 1).
    static int GetDifficulty();
    static void SetDifficulty(int value);
    // Best classic score (default 0); the setter stores what it is given.
    static int GetHighScore();
    static void SetHighScore(int value);
    // Best classic count of cleared lines (default 0); the setter stores what it is given.
    static int GetHighLine();
    static void SetHighLine(int value);
    // Mode last chosen, GameMode::CLASSIC_MODE (default) or GameMode::CHALLENGE_MODE.
    static int GetGameMode();
    static void SetGameMode(int value);
    // Stars over the open worlds, counting each world's levels up to its highest open level.
    static int CalculateTotalStar();
};

}  // namespace Corvale
