#pragma once

// Typed access to the challenge progress records: the current world and level, how far each world
// is open, and the stars earned. Every call reads or writes the preference store; nothing is cached.
class LevelController {
public:
    // World last shown or played (default 1).
    static int GetCurrentWorld();
    static void SetCurrentWorld(int world);
    // Level of a world last chosen to play (default 1).
    static int GetCurrentLevel(int world);
    static void SetCurrentLevel(int world, int level);
    // Highest open world (default 1); the setter overwrites, also with a lower value.
    static int GetUnlockWorld();
    static void SetUnlockWorld(int world);
    // Highest open level of a world (default 1); the setter never lowers it.
    static int GetUnlockLevel(int world);
    static void SetUnlockLevel(int world, int level);
    // Best star count of a level (default 0); the setter never lowers it.
    static int GetNumStar(int world, int level);
    static void SetNumStar(int world, int level, int value);
    // Best star count by level number alone, without a world (default 0); never lowered.
    static int GetNumStar(int level);
    static void SetNumStar(int level, int value);
    // A spare integer record (default 1).
    static int GetMovedLevel();
    static void SetMovedLevel(int value);
};
