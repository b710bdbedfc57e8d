#include "app/SoundEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/SoundSynth.h"
#include "app/SynthKit.h"

// Effects: short clips rendered once into buffers.

namespace {

using namespace SynthKit;

// One oscillator note of an effect. Frequencies glide exponentially from `from` toward `to`
// (when `to` is set) with the time constant `glide`; the level rises over `attack` and then
// falls with the time constant `decay`. Times in seconds.
struct Tone {
    const WaveTable* wave = nullptr;
    double start = 0;
    double length = 0.1;
    double from = 440;
    double to = 0;
    double glide = 0.02;
    double attack = 0.004;
    double decay = 1.0;
    double gain = 1.0;
    double vibrato = 0;  // depth as a fraction of the frequency
};

// A burst of filtered noise; the filter's frequency sweeps exponentially from `from` to `to`.
struct NoiseBurst {
    Biquad::BAND band = Biquad::BAND::BAND;
    double start = 0;
    double length = 0.1;
    double from = 1000;
    double to = 0;
    double q = 0.8;
    double attack = 0.002;
    double decay = 0.05;
    double gain = 1.0;
    uint32_t seed = 1;
};

// Partials of a small metal bar (ratios of a free bar, each with its own fall), for the chimes.
struct Partial {
    double ratio;
    double amplitude;
    double decay;
};
static constexpr Partial BELL_PARTIALS[] = {
    {1.0, 1.0, 0.55}, {2.0, 0.18, 0.30}, {2.76, 0.40, 0.20}, {5.40, 0.16, 0.09}, {8.93, 0.06, 0.05}};

// How long each effect lasts, indexed like SoundSynth::EFFECT_NAMES, and the click.
constexpr double EFFECT_SECONDS[SoundSynth::EFFECT_COUNT] = {0.06, 0.11, 0.55, 0.24, 0.16, 0.17,
                                                             0.21, 1.5,  0.48, 0.9,  1.15, 1.45};
constexpr double CLICK_SECONDS = 0.045;

size_t SamplesIn(double seconds) {
    return size_t(std::lround(seconds * SR));
}

class EffectBuffer {
public:
    explicit EffectBuffer(double seconds) : samples(SamplesIn(seconds), 0.0f) {}

    void Add(const Tone& tone) {
        const WaveTable& wave = tone.wave != nullptr ? *tone.wave : GetWaves().sine;
        const int begin = int(std::lround(tone.start * SR));
        const int count = int(std::lround(tone.length * SR));
        const double edge = 0.004 * SR;
        double phase = 0;
        for (int k = 0; k < count && begin + k < int(samples.size()); ++k) {
            const double t = double(k) / SR;
            double freq = tone.to > 0 ? tone.to + (tone.from - tone.to) * std::exp(-t / tone.glide) : tone.from;
            if (tone.vibrato > 0) {
                freq *= 1.0 + tone.vibrato * std::sin(TWO_PI * 5.5 * t) * Rise(t - 0.12, 0.2);
            }
            const double level = Rise(t, tone.attack) * std::exp(-std::max(0.0, t - tone.attack) / tone.decay) *
                                 std::min(1.0, (count - k) / edge);
            if (begin + k >= 0) {
                samples[begin + k] += float(tone.gain * level * wave.At(phase));
            }
            phase += freq / SR;
        }
    }

    void Add(const NoiseBurst& burst) {
        Noise noise(burst.seed);
        Biquad filter;
        filter.Set(burst.band, burst.from, burst.q);
        const int begin = int(std::lround(burst.start * SR));
        const int count = int(std::lround(burst.length * SR));
        const double edge = 0.004 * SR;
        for (int k = 0; k < count && begin + k < int(samples.size()); ++k) {
            const double t = double(k) / SR;
            if (burst.to > 0) {
                filter.Set(burst.band, burst.from * std::pow(burst.to / burst.from, t / burst.length), burst.q);
            }
            const double level = Rise(t, burst.attack) * std::exp(-std::max(0.0, t - burst.attack) / burst.decay) *
                                 std::min(1.0, (count - k) / edge);
            samples[begin + k] += float(burst.gain * level * filter.Run(noise.Next()));
        }
    }

    // A struck chime at `freq`, ringing for about `length` seconds.
    void AddBell(double start, double freq, double length, double gain) {
        for (const Partial& p : BELL_PARTIALS) {
            Add(Tone{.wave = &GetWaves().sine, .start = start, .length = length, .from = freq * p.ratio,
                     .attack = 0.002, .decay = p.decay * std::min(1.0, 1200.0 / freq + 0.4), .gain = gain * p.amplitude});
        }
    }

    // Softens the whole buffer with a gentle two-pole low-pass.
    void LowPass(double cutoff) {
        Biquad filter;
        filter.Set(Biquad::BAND::LOW, cutoff, 0.707);
        for (float& s : samples) {
            s = filter.Run(s);
        }
    }

    // Fades the very edges so the clip starts and ends in silence, then scales it to `peak`.
    std::vector<float> Finish(float peak) {
        const int n = int(samples.size());
        const int fadeIn = std::min(n, 32);
        for (int k = 0; k < fadeIn; ++k) {
            samples[k] *= float(k) / float(fadeIn);
        }
        const int fadeOut = std::min(n, int(0.008 * SR));
        for (int k = 0; k < fadeOut; ++k) {
            samples[n - 1 - k] *= float(Rise(k, fadeOut));
        }
        float loudest = 0;
        for (float s : samples) {
            loudest = std::max(loudest, std::fabs(s));
        }
        if (loudest > 0) {
            for (float& s : samples) {
                s *= peak / loudest;
            }
        }
        return std::move(samples);
    }

    std::vector<float> samples;
};

// Note frequencies (equal temperament, A4 = 440 Hz) for the effects, in the music's key of D.
constexpr double D4_HZ = 293.66, A4_HZ = 440.00, AS4_HZ = 466.16, D5_HZ = 587.33, E5_HZ = 659.26;
constexpr double A5_HZ = 880.00, D6_HZ = 1174.66, FS6_HZ = 1479.98, G6_HZ = 1567.98;
constexpr double A6_HZ = 1760.00, D7_HZ = 2349.32;

// How loud each effect peaks, indexed like SoundSynth::EFFECT_NAMES. The ones heard on every
// move stay quiet; rewards and the end of a game may stand out.
static constexpr float EFFECT_PEAK[SoundSynth::EFFECT_COUNT] = {0.34f, 0.38f, 0.70f, 0.50f, 0.68f, 0.42f,
                                                                0.42f, 0.62f, 0.50f, 0.60f, 0.62f, 0.66f};

std::vector<float> BuildClick() {
    const Waves& w = GetWaves();
    EffectBuffer b(CLICK_SECONDS);
    b.Add(Tone{.wave = &w.sine, .length = 0.045, .from = 1250, .to = 900, .glide = 0.01, .attack = 0.0015,
               .decay = 0.010, .gain = 1.0});
    b.Add(Tone{.wave = &w.sine, .length = 0.03, .from = 3300, .attack = 0.001, .decay = 0.004, .gain = 0.18});
    b.Add(NoiseBurst{.length = 0.01, .from = 3800, .q = 1.5, .attack = 0.0008, .decay = 0.002, .gain = 0.5, .seed = 11});
    return b.Finish(0.40f);
}

std::vector<float> BuildMove() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[0]);
    b.Add(Tone{.wave = &w.triangle, .length = 0.06, .from = 640, .to = 560, .glide = 0.02, .attack = 0.002,
               .decay = 0.018});
    b.Add(Tone{.wave = &w.sine, .length = 0.04, .from = 1280, .to = 1120, .attack = 0.001, .decay = 0.007, .gain = 0.3});
    return b.Finish(EFFECT_PEAK[0]);
}

std::vector<float> BuildRotate() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[1]);
    b.Add(Tone{.wave = &w.hollow, .length = 0.11, .from = 480, .to = 960, .glide = 0.03, .attack = 0.003,
               .decay = 0.045});
    b.Add(Tone{.wave = &w.sine, .length = 0.09, .from = 960, .to = 1920, .glide = 0.03, .attack = 0.003,
               .decay = 0.03, .gain = 0.25});
    b.LowPass(5000);
    return b.Finish(EFFECT_PEAK[1]);
}

std::vector<float> BuildClearRow() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[2]);
    // A quick rising arpeggio of bright plucks over a soft chord.
    static constexpr double NOTES[] = {D6_HZ, FS6_HZ, A6_HZ, D7_HZ};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.05 * i;
        b.Add(Tone{.wave = &w.triangle, .start = at, .length = 0.55 - at, .from = NOTES[i], .attack = 0.002,
                   .decay = 0.12, .gain = 0.8});
        b.Add(Tone{.wave = &w.sine, .start = at, .length = 0.3, .from = NOTES[i] * 2, .attack = 0.002,
                   .decay = 0.05, .gain = 0.22});
    }
    b.Add(Tone{.wave = &w.hollow, .length = 0.55, .from = D5_HZ, .attack = 0.015, .decay = 0.2, .gain = 0.22});
    b.Add(Tone{.wave = &w.hollow, .length = 0.55, .from = A5_HZ, .attack = 0.015, .decay = 0.2, .gain = 0.18});
    b.Add(NoiseBurst{.band = Biquad::BAND::HIGH, .start = 0.02, .length = 0.45, .from = 8000, .q = 0.7,
                     .attack = 0.03, .decay = 0.12, .gain = 0.05, .seed = 23});
    return b.Finish(EFFECT_PEAK[2]);
}

std::vector<float> BuildFastMove() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[3]);
    // Air rushing past: a noise band that sweeps down, with a faint falling tone for body.
    b.Add(NoiseBurst{.length = 0.24, .from = 2600, .to = 380, .q = 1.3, .attack = 0.07, .decay = 0.07,
                     .gain = 1.0, .seed = 7});
    b.Add(Tone{.wave = &w.sine, .length = 0.24, .from = 700, .to = 140, .glide = 0.08, .attack = 0.03,
               .decay = 0.08, .gain = 0.12});
    return b.Finish(EFFECT_PEAK[3]);
}

std::vector<float> BuildBrickStop() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[4]);
    b.Add(Tone{.wave = &w.sine, .length = 0.16, .from = 170, .to = 58, .glide = 0.025, .attack = 0.0015,
               .decay = 0.045});
    b.Add(Tone{.wave = &w.triangle, .length = 0.05, .from = 340, .to = 120, .glide = 0.01, .attack = 0.001,
               .decay = 0.012, .gain = 0.3});
    b.Add(NoiseBurst{.band = Biquad::BAND::LOW, .length = 0.05, .from = 900, .q = 0.7, .attack = 0.0008,
                     .decay = 0.012, .gain = 0.9, .seed = 5});
    return b.Finish(EFFECT_PEAK[4]);
}

std::vector<float> BuildHold() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[5]);
    // Two soft pops going up: the piece tucked away.
    b.Add(Tone{.wave = &w.triangle, .length = 0.08, .from = A5_HZ, .attack = 0.002, .decay = 0.03});
    b.Add(Tone{.wave = &w.triangle, .start = 0.06, .length = 0.11, .from = D6_HZ, .attack = 0.002, .decay = 0.035});
    b.Add(Tone{.wave = &w.sine, .start = 0.06, .length = 0.08, .from = D6_HZ * 2, .attack = 0.002, .decay = 0.02,
               .gain = 0.15});
    return b.Finish(EFFECT_PEAK[5]);
}

std::vector<float> BuildCantHold() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[6]);
    // Two short low buzzes, the second lower: a gentle "no". The slightly mistuned pair beats.
    static constexpr double BUZZ_AT[] = {0.0, 0.11};
    static constexpr double BUZZ_HZ[] = {150, 120};
    for (int i = 0; i < 2; ++i) {
        for (double detune : {1.0, 1.06}) {
            b.Add(Tone{.wave = &w.softSaw, .start = BUZZ_AT[i], .length = 0.09, .from = BUZZ_HZ[i] * detune,
                       .attack = 0.004, .decay = 0.2, .gain = 0.5});
        }
    }
    b.LowPass(1400);
    return b.Finish(EFFECT_PEAK[6]);
}

std::vector<float> BuildEndGame() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[7]);
    // A falling phrase that settles on a low D over a soft minor chord.
    static constexpr double FALL[] = {E5_HZ, D5_HZ, AS4_HZ, A4_HZ};
    for (int i = 0; i < 4; ++i) {
        b.Add(Tone{.wave = &w.hollow, .start = 0.16 * i, .length = 0.2, .from = FALL[i], .attack = 0.008,
                   .decay = 0.25, .gain = 0.8});
    }
    b.Add(Tone{.wave = &w.hollow, .start = 0.64, .length = 0.86, .from = D4_HZ * 2, .attack = 0.01, .decay = 0.35,
               .gain = 0.8, .vibrato = 0.008});
    static constexpr double CHORD[] = {D4_HZ, D4_HZ * 1.18921, A4_HZ};  // D, F, A
    for (double freq : CHORD) {
        b.Add(Tone{.wave = &w.softSaw, .start = 0.64, .length = 0.86, .from = freq, .attack = 0.06, .decay = 0.4,
                   .gain = 0.16});
    }
    b.LowPass(3500);
    return b.Finish(EFFECT_PEAK[7]);
}

std::vector<float> BuildWarningTime() {
    const Waves& w = GetWaves();
    EffectBuffer b(EFFECT_SECONDS[8]);
    // Tick-tock, tick-tock: the clock is running out.
    for (int i = 0; i < 4; ++i) {
        const double freq = i % 2 == 0 ? G6_HZ : D6_HZ;
        b.Add(Tone{.wave = &w.sine, .start = 0.12 * i, .length = 0.08, .from = freq, .attack = 0.001, .decay = 0.02});
        b.Add(Tone{.wave = &w.sine, .start = 0.12 * i, .length = 0.05, .from = freq * 2, .attack = 0.001,
                   .decay = 0.008, .gain = 0.25});
    }
    return b.Finish(EFFECT_PEAK[8]);
}

std::vector<float> BuildStars(int stars) {
    static constexpr double CHIMES[] = {D6_HZ, FS6_HZ, A6_HZ};
    const double length = EFFECT_SECONDS[8 + stars];
    EffectBuffer b(length);
    for (int i = 0; i < stars; ++i) {
        const double at = 0.16 * i;
        b.AddBell(at, CHIMES[i], length - at, 1.0);
    }
    if (stars == 3) {
        b.AddBell(0.32, D7_HZ, length - 0.32, 0.35);
        b.Add(NoiseBurst{.band = Biquad::BAND::HIGH, .start = 0.32, .length = 0.6, .from = 9000, .q = 0.7,
                         .attack = 0.05, .decay = 0.15, .gain = 0.04, .seed = 31});
    }
    return b.Finish(EFFECT_PEAK[8 + stars]);
}

}  // namespace

std::vector<float> SoundEffects::Click() {
    return BuildClick();
}

int64_t SoundEffects::ClickLength() {
    return int64_t(SamplesIn(CLICK_SECONDS));
}

int64_t SoundEffects::Length(int index) {
    return index >= 0 && index < SoundSynth::EFFECT_COUNT ? int64_t(SamplesIn(EFFECT_SECONDS[index])) : 0;
}

std::vector<float> SoundEffects::Effect(int index) {
    switch (index) {
        case 0: return BuildMove();
        case 1: return BuildRotate();
        case 2: return BuildClearRow();
        case 3: return BuildFastMove();
        case 4: return BuildBrickStop();
        case 5: return BuildHold();
        case 6: return BuildCantHold();
        case 7: return BuildEndGame();
        case 8: return BuildWarningTime();
        case 9: return BuildStars(1);
        case 10: return BuildStars(2);
        default: return BuildStars(3);
    }
}
