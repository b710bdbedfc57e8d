#pragma once

#include <cstdint>
#include <vector>

// The game's effects, synthesized into buffers: the button click and the effects in the order of
// Sound::Others (SoundSynth::EFFECT_NAMES). Each call renders the clip anew; SoundSynth makes
// each one once, on first use.
class SoundEffects {
public:
    // The click every button plays: short, soft and woody.
    static std::vector<float> Click();
    // The samples of the effect of the given Sound::Others index (0 to EFFECT_COUNT - 1).
    static std::vector<float> Effect(int index);
    // How many samples Click() and Effect(index) give, known without making them.
    static int64_t ClickLength();
    static int64_t Length(int index);
};
