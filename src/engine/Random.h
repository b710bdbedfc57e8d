#pragma once

#include <cstdint>
#include <random>

// The one random generator of the whole game; seeded once per run so a run can be replayed.
class Random {
public:
    static void Seed(uint64_t seed);
    // A whole number from min up to max - 1 (max exclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // A float from min to max, both ends possible.
    static float Range(float min, float max);
    // A float from 0 to 1, both ends possible.
    static float Value();
    static std::mt19937_64& Engine();
};
