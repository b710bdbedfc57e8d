#pragma once

#include <memory>
#include <string>

#include "engine/AudioClip.h"

// Builds every sound of the game from our own synthesis code: the button click, the game effects
// and the main music track. Nothing is read from sound files but the game's own copies of what it
// synthesized. Every clip is deterministic. The click and the effects are synthesized on first use
// (or ahead of it by the warm-up worker) until a start has kept them in the data folder, and read
// from there when first played after; the music is made as it plays.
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
    // a copy that `mayWrite` (the one holding the folder's lock) makes or mends the file. Given
    // `build` (this program's build key), the file is known as this build's: a start that finds
    // it composes no music at all (its first blocks are read before the music is heard), and a
    // file another build made is made again. Without one the file is known by stretches of the
    // loop rendered at every start.
    static void KeepMusicIn(const std::string& folder, bool mayWrite, const std::string& build = "");

    // The file in the data folder that keeps the effects a game plays (the click and every effect
    // but the one- and two-star chimes), one after another, made by the first start of a build.
    static constexpr const char* EFFECTS_CACHE_FILE = "effects.cache";
    // Effects made from now on are read from EFFECTS_CACHE_FILE in `folder` when it holds them for
    // this build (`build` names it: a file of another build is made again), each when it first
    // plays, instead of being synthesized; "" keeps none. Only a copy that `mayWrite` makes the file.
    static void KeepEffectsIn(const std::string& folder, bool mayWrite, const std::string& build);
    // How many effects (the click among them) were synthesized in this run, not read from a file.
    static int EffectsSynthesized();
    // How many times the main music was composed in this run (its score and voices made).
    static int MusicComposed();
};
