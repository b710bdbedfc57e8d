#pragma once

#include <memory>
#include <string>

#include "engine/AudioClip.h"

// Builds every sound of the game from our own synthesis code: the button click, the game effects
// and the main music track. Nothing is read from sound files. Every clip is deterministic. The
// click and the effects are synthesized on first use (or ahead of it by the warm-up worker), the
// music as it plays.
class SoundSynth {
public:
    // The number of game effects, indexed in the order of Sound::Others.
    static constexpr int EFFECT_COUNT = 12;
    // The clip names of the game effects, in the order of Sound::Others.
    static constexpr const char* EFFECT_NAMES[EFFECT_COUNT] = {
        "Move", "Rotate",  "ClearRow",    "FastMove", "BrickStop", "Hold",
        "CantHold", "EndGame", "WarningTime", "Star1",    "Star2",     "Star3"};

    // The main track's tempo grid: sixteenth-note steps of a whole number of samples (126 beats a
    // minute), so that bars, the echo and the loop fall exactly on sample boundaries.
    static constexpr int MUSIC_STEP_SAMPLES = 5250;
    static constexpr int MUSIC_STEPS_PER_BAR = 16;
    static constexpr int MUSIC_BARS = 32;
    static constexpr int64_t MUSIC_LENGTH_SAMPLES =
        int64_t(MUSIC_STEP_SAMPLES) * MUSIC_STEPS_PER_BAR * MUSIC_BARS;

    // The click every button plays: short, soft and woody.
    static std::shared_ptr<AudioClip> MakeButtonClick();
    // The game effect of the given Sound::Others index; an unknown index gets a short silent clip.
    static std::shared_ptr<AudioClip> MakeEffect(int index);
    // The looping main music, generated as it plays from the sample position alone, or read from
    // its copy in the data folder once one is there (see KeepMusicIn).
    static std::shared_ptr<AudioClip> MakeMainMusic();

    // The file in the data folder that keeps the whole music loop, rendered once.
    static constexpr const char* MUSIC_CACHE_FILE = "music.cache";
    // Music made from now on keeps its loop in MUSIC_CACHE_FILE in `folder` and plays it from
    // there (the first start makes it; "" keeps none, as in tests and the headless runner). Only
    // a copy that `mayWrite` (the one holding the folder's lock) makes or mends the file.
    static void KeepMusicIn(const std::string& folder, bool mayWrite);
};
