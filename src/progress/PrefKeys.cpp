/*
 * Joins fixed prefixes and decimal numbers into record names; a changed prefix or order would
 * leave progress already saved under the old names unread.
 */
#include "progress/PrefKeys.h"

std::string PrefKeys::CurrentLevelWorld(int world) { return CURRENT_LEVEL_WORLD + std::to_string(world); }

std::string PrefKeys::UnlockedLevelWorld(int world) { return UNLOCKED_LEVEL_WORLD + std::to_string(world); }

std::string PrefKeys::NumStar(int world, int level) {
    return NUM_STAR_WORLD + std::to_string(world) + NUM_STAR_WORLD_LEVEL + std::to_string(level);
}

std::string PrefKeys::NumStar(int level) { return NUM_STAR_LEVEL + std::to_string(level); }
