/*
 * Turns each progress value into one preference record, with the key built by PrefKeys and the
 * number stored by PrefStore. World and level positions go through GetInt and SetInt, stars and
 * the moved level through GetPlainInt and SetPlainInt; a getter and its setter must stay on the
 * same pair. Where progress must not shrink, the setter reads the stored value first and writes
 * the larger one.
 */
#include "progress/LevelController.h"

#include <algorithm>

#include "engine/PrefStore.h"
#include "progress/PrefKeys.h"

int LevelController::GetCurrentWorld() { return PrefStore::GetInt(PrefKeys::CURRENT_WORLD, 1); }

void LevelController::SetCurrentWorld(int world) { PrefStore::SetInt(PrefKeys::CURRENT_WORLD, world); }

int LevelController::GetCurrentLevel(int world) { return PrefStore::GetInt(PrefKeys::CurrentLevelWorld(world), 1); }

void LevelController::SetCurrentLevel(int world, int level) {
    PrefStore::SetInt(PrefKeys::CurrentLevelWorld(world), level);
}

int LevelController::GetUnlockWorld() { return PrefStore::GetInt(PrefKeys::UNLOCKED_WORLD, 1); }

void LevelController::SetUnlockWorld(int world) { PrefStore::SetInt(PrefKeys::UNLOCKED_WORLD, world); }

int LevelController::GetUnlockLevel(int world) { return PrefStore::GetInt(PrefKeys::UnlockedLevelWorld(world), 1); }

// With level 7 open, a call with 4 writes 7 again, so finishing an early level cannot close later
// ones.
void LevelController::SetUnlockLevel(int world, int level) {
    PrefStore::SetInt(PrefKeys::UnlockedLevelWorld(world), std::max(GetUnlockLevel(world), level));
}

int LevelController::GetNumStar(int world, int level) { return PrefStore::GetPlainInt(PrefKeys::NumStar(world, level), 0); }

void LevelController::SetNumStar(int world, int level, int value) {
    PrefStore::SetPlainInt(PrefKeys::NumStar(world, level), std::max(GetNumStar(world, level), value));
}

int LevelController::GetNumStar(int level) { return PrefStore::GetPlainInt(PrefKeys::NumStar(level), 0); }

// These records have their own keys: three stars stored for world 2, level 5 leave GetNumStar(5)
// as it was.
void LevelController::SetNumStar(int level, int value) {
    PrefStore::SetPlainInt(PrefKeys::NumStar(level), std::max(GetNumStar(level), value));
}

int LevelController::GetMovedLevel() { return PrefStore::GetPlainInt(PrefKeys::MOVED_LEVEL, 1); }

void LevelController::SetMovedLevel(int value) { PrefStore::SetPlainInt(PrefKeys::MOVED_LEVEL, value); }
