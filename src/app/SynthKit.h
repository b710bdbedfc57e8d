#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/AudioClip.h"

// The building blocks the game's sounds are made of, shared by the effects (SoundEffects) and the
// music (MusicTrack): fixed-seed noise, wave tables, a table of decays, a two-pole filter and a
// smooth rise. Everything here is deterministic, so every clip comes out the same on every run.
namespace SynthKit {

constexpr int SR = AudioClip::SAMPLE_RATE;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

// Fixed-seed xorshift noise: the only chance in any of our sounds, so every clip comes out the
// same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed != 0 ? seed : 1u) {}
    // The next value, evenly spread over -1..1.
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t state;
};

// The fractional part of a phase in cycles, also for negative phases.
inline double Frac(double phase) {
    auto whole = int64_t(phase);
    if (phase < double(whole)) {
        --whole;
    }
    return phase - double(whole);
}

// One cycle of a waveform. A guard sample after the cycle lets interpolation skip the wrap test.
constexpr int WAVE_SIZE = 2048;
struct WaveTable {
    std::array<float, WAVE_SIZE + 1> v{};

    // Reads the cycle at `phase` (in cycles) with linear interpolation.
    float At(double phase) const {
        const double x = Frac(phase) * WAVE_SIZE;
        int i = int(x);
        const float f = float(x - i);
        i &= WAVE_SIZE - 1;
        return v[i] + f * (v[i + 1] - v[i]);
    }
};

// Band-limited waveforms made from a few harmonics each. Their gentle roll-off is the music's
// low-pass filter: no note carries harmonics anywhere near the top of the audio band.
struct Waves {
    WaveTable sine;
    WaveTable triangle;  // odd harmonics falling fast: soft and flute-like
    WaveTable hollow;    // odd harmonics falling slower: a mellow square
    WaveTable softSaw;   // every harmonic, rolled off: warm pads and bass
    WaveTable pulse;     // a narrow pulse, rolled off: the lead voice
};

template <typename Amplitude>
inline WaveTable Additive(int harmonics, Amplitude amplitude) {
    WaveTable table;
    float peak = 0;
    for (int i = 0; i < WAVE_SIZE; ++i) {
        double sum = 0;
        for (int n = 1; n <= harmonics; ++n) {
            sum += amplitude(n) * std::sin(TWO_PI * n * i / WAVE_SIZE);
        }
        table.v[i] = float(sum);
        peak = std::max(peak, std::fabs(table.v[i]));
    }
    for (int i = 0; i < WAVE_SIZE; ++i) {
        table.v[i] /= peak;
    }
    table.v[WAVE_SIZE] = table.v[0];
    return table;
}

inline const Waves& GetWaves() {
    static const Waves waves = [] {
        Waves w;
        w.sine = Additive(1, [](int) { return 1.0; });
        w.triangle = Additive(7, [](int n) { return n % 2 == 0 ? 0.0 : ((n / 2) % 2 == 0 ? 1.0 : -1.0) / (n * n); });
        w.hollow = Additive(11, [](int n) { return n % 2 == 0 ? 0.0 : std::exp(-(n - 1) / 5.0) / n; });
        w.softSaw = Additive(12, [](int n) { return std::exp(-(n - 1) / 6.0) / n; });
        w.pulse = Additive(14, [](int n) { return std::sin(PI * n * 0.3) * std::exp(-(n - 1) / 7.0) / n; });
        return w;
    }();
    return waves;
}

// An exponential fall e^-x that reaches exactly zero at x = DECAY_SPAN, so every envelope ends
// in true silence at a known time instead of trailing off forever.
constexpr int DECAY_SPAN = 8;
constexpr int DECAY_RESOLUTION = 256;
struct DecayTable {
    std::array<float, DECAY_SPAN * DECAY_RESOLUTION + 2> v{};

    DecayTable() {
        const double floor = std::exp(-double(DECAY_SPAN));
        for (int i = 0; i <= DECAY_SPAN * DECAY_RESOLUTION; ++i) {
            v[i] = float((std::exp(-double(i) / DECAY_RESOLUTION) - floor) / (1.0 - floor));
        }
        v[DECAY_SPAN * DECAY_RESOLUTION] = 0;
        v[DECAY_SPAN * DECAY_RESOLUTION + 1] = 0;
    }
    // The fall at `x` time constants (x >= 0).
    float At(float x) const {
        if (x >= float(DECAY_SPAN)) {
            return 0;
        }
        const float p = x * DECAY_RESOLUTION;
        const int i = int(p);
        const float f = p - float(i);
        return v[i] + f * (v[i + 1] - v[i]);
    }
};

inline const DecayTable& GetDecay() {
    static const DecayTable decay;
    return decay;
}

// A second-order filter (the usual audio-cookbook forms), used while building sounds up front.
class Biquad {
public:
    enum class BAND { LOW, BAND, HIGH };

    void Set(BAND band, double freq, double q) {
        const double w = TWO_PI * std::clamp(freq, 10.0, SR * 0.45) / SR;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        double n0 = 0;
        double n1 = 0;
        double n2 = 0;
        switch (band) {
            case BAND::LOW:
                n0 = (1 - c) / 2;
                n1 = 1 - c;
                n2 = (1 - c) / 2;
                break;
            case BAND::BAND:
                n0 = alpha;
                n1 = 0;
                n2 = -alpha;
                break;
            case BAND::HIGH:
                n0 = (1 + c) / 2;
                n1 = -(1 + c);
                n2 = (1 + c) / 2;
                break;
        }
        const double d0 = 1 + alpha;
        b0 = n0 / d0;
        b1 = n1 / d0;
        b2 = n2 / d0;
        a1 = -2 * c / d0;
        a2 = (1 - alpha) / d0;
    }
    float Run(float x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return float(y);
    }

private:
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A smooth rise from 0 to 1 over `length` (half a cosine), 1 after it.
inline double Rise(double t, double length) {
    if (length <= 0 || t >= length) {
        return 1.0;
    }
    return t <= 0 ? 0.0 : 0.5 - 0.5 * std::cos(PI * t / length);
}

}  // namespace SynthKit
