#pragma once

#include <string>
#include <vector>

#include "engine/Json.h"

// Checks level files before they ship (the level_check tool and the content test) and before the
// game plays them.
class LevelCheck {
public:
    // One reason a level file is rejected. `row` is the text row of the layout, counted from 1 at
    // the top, or 0 when the reason is not about one row.
    struct Problem {
        std::string file;
        int row = 0;
        std::string reason;
        // True when the game cannot play the file at all (it then plays the fallback level).
        bool unplayable = false;
    };

    // The widest row a layout may have: the width of the well.
    static constexpr int MAX_TOKENS = 10;
    // The most rows a layout may have: five wells' worth, lifted into sight as rows clear. A
    // longer one costs the game time and memory out of all proportion at the start of a level.
    static constexpr int MAX_ROWS = 100;
    // The largest level file the game reads: the layout of MAX_ROWS rows and room to spare.
    static constexpr size_t MAX_FILE_BYTES = 64 * 1024;
    // The difficulties a level may have: 0 (the slowest, what a level without one plays at) up to
    // the highest a classic game can be started at.
    static constexpr int MIN_DIFFICULTY = 0;
    static constexpr int MAX_DIFFICULTY = 15;

    // Checks the text of a level file; `file` names it in the problems.
    static std::vector<Problem> CheckText(const std::string& file, const std::string& text);
    // Checks a parsed level.
    static std::vector<Problem> CheckJson(const std::string& file, const Json& level);
    // Checks one file on disk.
    static std::vector<Problem> CheckFile(const std::string& path);
    // Checks every world folder "World_<w>" of a content folder: its files, and that they are
    // named level_1 up to level_N with no gap and no other file.
    static std::vector<Problem> CheckContent(const std::string& contentDir);
    // Reads a whole number member (an integer, or a number with nothing after the point) that fits
    // an int; false, with `value` 0, when it is absent or anything else.
    static bool ReadWholeNumber(const Json& level, const char* key, int& value);
    // True when none of the problems keeps the game from playing the level.
    static bool Playable(const std::vector<Problem>& problems);
    // One line: "FILE: row R: REASON" or "FILE: REASON".
    static std::string Format(const Problem& problem);
};
