#pragma once

#include <string>

// Names of the records kept in the preference store. Keys that end in '_' are prefixes that get a
// world or level number appended in decimal (world 3: "current_level_world_3"; world 2, level 5:
// "num_star_world_2level_5").
class PrefKeys {
public:
    // Names reserved for records the game does not keep yet.
    static constexpr const char* CURRENCY = "coins";
    static constexpr const char* SAVE_VERSION_CODE = "save_version_code";
    static constexpr const char* CURRENT_LEVEL = "current_level";

    // Worlds and levels (protected ints).
    static constexpr const char* CURRENT_WORLD = "current_world";
    static constexpr const char* CURRENT_LEVEL_WORLD = "current_level_world_";
    static constexpr const char* UNLOCKED_WORLD = "unlocked_world";
    static constexpr const char* UNLOCKED_LEVEL_WORLD = "unlocked_level_world_";

    // Stars (plain ints): "num_star_world_" + world + "level_" + level, and by level number alone.
    static constexpr const char* NUM_STAR_WORLD = "num_star_world_";
    static constexpr const char* NUM_STAR_WORLD_LEVEL = "level_";
    static constexpr const char* NUM_STAR_LEVEL = "num_star_level_";
    static constexpr const char* MOVED_LEVEL = "moved_level";

    // Classic mode and the mode choice (protected ints).
    static constexpr const char* DIFFICULTY_INDEX = "difficulty_index";
    static constexpr const char* HIGH_SCORE = "high_score";
    static constexpr const char* HIGH_LINE = "high_line";
    static constexpr const char* GAME_MODE = "game_mode";

    // Achievement records (protected texts): "achievement_" + id.
    static constexpr const char* ACHIEVEMENT = "achievement_";

    // Key of one world's current level, unlocked level, and one level's stars.
    static std::string CurrentLevelWorld(int world);
    static std::string UnlockedLevelWorld(int world);
    static std::string NumStar(int world, int level);
    static std::string NumStar(int level);
};
