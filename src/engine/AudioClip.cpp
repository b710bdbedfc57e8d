/*
 * Holds a sound as a buffer or a generator, made either at once or on first use. Clips made on
 * first use start with `ready` false, and Prepare runs their maker under a once flag. Render,
 * LengthSamples and Samples call Prepare before touching the fields it fills, which is what lets
 * several threads share a clip.
 */
#include "engine/AudioClip.h"

#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // Read before the move below, which leaves the parameter without its samples.
    clip->length = int64_t(samples.size());
    clip->samples = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromGenerator(std::string name, int64_t lengthSamples, Generator generator) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    if (lengthSamples < 0) {
        Log::Warn("AudioClip", "clip '", clip->name, "' was given a negative length; it is empty");
        lengthSamples = 0;
    }
    // Such a clip keeps its length, so it still lasts as long as asked; Render fills it with
    // zeros.
    if (!generator && lengthSamples > 0) {
        Log::Warn("AudioClip", "clip '", clip->name, "' has no generator; it plays silence");
    }
    clip->length = lengthSamples;
    clip->generator = std::move(generator);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromMaker(std::string name, Maker maker) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    if (!maker) {
        Log::Warn("AudioClip", "clip '", clip->name, "' has nothing to make it; it is empty");
        // `ready` is still true here, so Prepare returns early and never calls the empty maker.
        return clip;
    }
    clip->maker = std::move(maker);
    clip->ready.store(false, std::memory_order_relaxed);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromGeneratorMaker(std::string name, int64_t lengthSamples,
                                                          GeneratorMaker make) {
    // Past this line `make` is set, and Prepare relies on that to tell the two kinds of deferred
    // clip apart.
    if (!make || lengthSamples <= 0) return FromGenerator(std::move(name), lengthSamples, nullptr);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = lengthSamples;
    clip->generatorMaker = std::move(make);
    clip->generatedLater = true;
    clip->ready.store(false, std::memory_order_relaxed);
    return clip;
}

void AudioClip::Prepare() const {
    // The acquire pairs with the release store below: a thread that sees true also sees the
    // finished fields, without going through the once.
    if (ready.load(std::memory_order_acquire)) return;
    std::call_once(made, [this] {
        if (generatorMaker) {
            Generated set = generatorMaker();
            generator = std::move(set.generator);
            readiness = std::move(set.ready);
            generatorMaker = nullptr;
        } else {
            samples = maker();
            length = int64_t(samples.size());
            maker = nullptr;  // whatever it held is not needed again
        }
        // Must stay last. If a maker throws, the flag stays false and call_once lets the next
        // caller try again.
        ready.store(true, std::memory_order_release);
    });
}

bool AudioClip::ReadyAt(int64_t position) const {
    // Tests generatedLater, not generatorMaker, because Prepare clears the latter, perhaps on
    // another thread. A clip from FromMaker returns here without being made.
    if (!generatedLater) return true;
    Prepare();
    return !readiness || readiness(position);
}

bool AudioClip::Prepared() const {
    return ready.load(std::memory_order_acquire);
}

int64_t AudioClip::LengthSamples() const {
    Prepare();
    return length;
}

const std::vector<float>& AudioClip::Samples() const {
    Prepare();
    return samples;
}

void AudioClip::Render(float* out, int count, int64_t position) const {
    if (out == nullptr || count <= 0) {
        return;
    }
    Prepare();
    // Only the part of the request that lies inside the clip is read; the rest is silence.
    const int64_t end = position + count;
    // With length 300, a request for 512 samples from -100 gives from 0 and to 300: 100 zeros, 300
    // samples, then 112 zeros. From position 1000 both clamp to 300, so nothing is read and the
    // last fill covers the whole buffer.
    const int64_t from = std::clamp<int64_t>(position, 0, length);
    const int64_t to = std::clamp<int64_t>(end, 0, length);
    const int lead = int(std::clamp<int64_t>(from - position, 0, count));
    std::fill(out, out + lead, 0.0f);
    const int inside = int(std::max<int64_t>(to - from, 0));
    if (inside > 0) {
        float* dest = out + lead;
        if (generator) {
            // The generator is asked only for positions inside the clip, so it needs no bounds
            // handling of its own.
            generator(dest, inside, from);
        } else if (!samples.empty()) {
            std::copy(samples.begin() + from, samples.begin() + to, dest);
        } else {
            std::fill(dest, dest + inside, 0.0f);
        }
    }
    std::fill(out + lead + inside, out + count, 0.0f);
}
