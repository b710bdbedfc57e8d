#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A piece of sound: a buffer of samples (effects) or a generator that produces samples as they
// are played (music), so that start-up stays fast. A buffer may also be made on first use: the
// game's effects are synthesized when first needed or by the warm-up worker after the first frame.
// Samples are mono floats in -1..1 at SAMPLE_RATE.
class AudioClip {
public:
    static constexpr int SAMPLE_RATE = 44100;

    // Fills `out` with `count` samples starting at sample `position` of the clip.
    using Generator = std::function<void(float* out, int count, int64_t position)>;
    // Makes the whole buffer of a clip made on first use.
    using Maker = std::function<std::vector<float>()>;
    // Says whether a generated clip can give its samples from a position at once (see ReadyAt).
    using Readiness = std::function<bool(int64_t position)>;
    // What the set-up of a generated clip makes: its generator, and what says when it is ready
    // (none: always).
    struct Generated {
        Generator generator;
        Readiness ready;
    };
    // Makes the generator of a generated clip whose set-up waits for first use.
    using GeneratorMaker = std::function<Generated()>;

    AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A clip over a finished buffer of samples.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples);
    // A clip of `lengthSamples` samples produced on demand by `generator`.
    static std::shared_ptr<AudioClip> FromGenerator(std::string name, int64_t lengthSamples, Generator generator);
    // A clip whose buffer `maker` makes, once, the first time anything needs the clip's samples or
    // its length (whichever thread asks first; the others wait for it).
    static std::shared_ptr<AudioClip> FromMaker(std::string name, Maker maker);
    // A generated clip of `lengthSamples` samples whose generator `make` sets up, once, when the
    // clip is first prepared or rendered.
    static std::shared_ptr<AudioClip> FromGeneratorMaker(std::string name, int64_t lengthSamples,
                                                         GeneratorMaker make);

    const std::string& Name() const { return name; }
    int64_t LengthSamples() const;
    double LengthSeconds() const { return double(LengthSamples()) / SAMPLE_RATE; }
    // Writes `count` samples from `position`; past the end it writes silence.
    void Render(float* out, int count, int64_t position) const;
    // Whether Render gives the samples from `position` now without synthesizing them on the spot:
    // a clip that makes its samples ahead (the music) begins making them there when asked, and
    // says yes once it holds them. Never waits; the mixer asks it before a voice's first samples.
    // Every other clip is always ready.
    bool ReadyAt(int64_t position) const;
    // The buffer of a sample clip (empty for a generated clip).
    const std::vector<float>& Samples() const;
    // Makes the buffer (or the generator) of a clip made on first use now, if it is not made yet;
    // safe from any thread.
    void Prepare() const;
    // Whether the clip's samples are ready without any more work.
    bool Prepared() const;

private:
    std::string name;
    // What a clip made on first use needs until it is made; the fields below are written only
    // inside the once, and read only after it.
    mutable Maker maker;
    mutable GeneratorMaker generatorMaker;
    mutable Generator generator;
    mutable Readiness readiness;
    // Set once, when the clip is made: whether its set-up may make a Readiness.
    bool generatedLater = false;
    mutable std::once_flag made;
    mutable std::atomic<bool> ready{true};
    mutable int64_t length = 0;
    mutable std::vector<float> samples;
};
