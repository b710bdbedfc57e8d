#pragma once

#include <array>
#include <string>
#include <string_view>

// The fixed facts about the challenge worlds: how many there are, their names and the star
// totals that open them.
class Const {
public:
    // Number of challenge worlds, numbered from 1.
    static constexpr int NUM_WORLD = 4;
    // Names of the worlds; entry world - 1 names world `world`.
    static constexpr std::array<std::string_view, NUM_WORLD> WORLD_NAMES = {"BEGINNER", "ADVANCED", "MASTER",
                                                                             "EXPERT"};
    // Star total needed to open each world; entry w - 1 is for world w. Entries past NUM_WORLD are
    // never read but keep the table's shape.
    static constexpr std::array<int, 8> UNLOCK_STARS = {0, 30, 60, 90, 120, 150, 180, 210};

    // Name of a world, or an empty text for a number outside 1..NUM_WORLD.
    static std::string WorldName(int world);
};
