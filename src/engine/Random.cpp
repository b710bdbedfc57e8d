#include "engine/Random.h"

namespace {
std::mt19937_64 generator{12345};
}

void Random::Seed(uint64_t seed) { generator.seed(seed); }

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(generator);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

float Random::Value() {
    // 24 bits of the draw over 2^24, so both 0 and 1 can come out.
    return float(generator() >> 40) / float((1u << 24) - 1);
}

std::mt19937_64& Random::Engine() { return generator; }
