#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A piece of sound: either a buffer of samples made up front (effects) or a generator that
// produces samples as they are played (music), so that start-up stays fast.
// Samples are mono floats in -1..1 at SAMPLE_RATE.
class AudioClip {
public:
    static constexpr int SAMPLE_RATE = 44100;

    // Fills `out` with `count` samples starting at sample `position` of the clip.
    using Generator = std::function<void(float* out, int count, int64_t position)>;

    // A clip over a finished buffer of samples.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples);
    // A clip of `lengthSamples` samples produced on demand by `generator`.
    static std::shared_ptr<AudioClip> FromGenerator(std::string name, int64_t lengthSamples, Generator generator);

    const std::string& Name() const { return name; }
    int64_t LengthSamples() const { return length; }
    double LengthSeconds() const { return double(length) / SAMPLE_RATE; }
    // Writes `count` samples from `position`; past the end it writes silence.
    void Render(float* out, int count, int64_t position) const;
    // The buffer of a sample clip (empty for a generated clip).
    const std::vector<float>& Samples() const { return samples; }

private:
    std::string name;
    int64_t length = 0;
    std::vector<float> samples;
    Generator generator;
};
