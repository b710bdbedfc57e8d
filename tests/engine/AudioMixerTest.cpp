#include "engine/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::shared_ptr<AudioClip> Clip(const std::string& name) {
    return AudioClip::FromSamples(name, std::vector<float>(64, 0.f));
}

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override { AudioMixer::Reset(); }
    void TearDown() override { AudioMixer::Reset(); }
};

// A run that never takes the played-sound log (a long headless script without snapshots) keeps
// only the latest names and counts the others; what the next take reports is still exact.
TEST_F(AudioMixerTest, PlayedLogKeepsTheLatestNamesAndCountsTheRest) {
    const int played = int(AudioMixer::MAX_PLAYED_LOG) * 3 + 7;
    for (int i = 0; i < played; ++i) AudioMixer::StartVoice(1, Clip("clip" + std::to_string(i)), 1.f, false, true);

    int64_t leftOut = -1;
    std::vector<std::string> log = AudioMixer::TakePlayedLog(leftOut);
    ASSERT_EQ(log.size(), AudioMixer::MAX_PLAYED_LOG);
    EXPECT_EQ(leftOut, played - int64_t(AudioMixer::MAX_PLAYED_LOG));
    EXPECT_EQ(log.front(), "clip" + std::to_string(played - int(AudioMixer::MAX_PLAYED_LOG)));
    EXPECT_EQ(log.back(), "clip" + std::to_string(played - 1));

    // The take starts the log afresh, count included.
    AudioMixer::StartVoice(1, Clip("after"), 1.f, false, true);
    EXPECT_EQ(AudioMixer::TakePlayedLog(leftOut), std::vector<std::string>{"after"});
    EXPECT_EQ(leftOut, 0);
    EXPECT_TRUE(AudioMixer::TakePlayedLog().empty());
}

// A voice of the mix, as a test lays it out: its samples (a ramp, different in every voice), its
// source's gain, and whether it loops.
struct Laid {
    int samples;
    float gain;
    bool loop;
    float height = 0.3f;
};

// What the mix of `voices` is over `count` samples from `from` on, worked out sample by sample:
// each voice heard from its start, a looping one over and over, then the soft limit.
std::vector<float> Expected(const std::vector<Laid>& voices, int from, int count) {
    std::vector<float> out(size_t(count), 0.f);
    for (size_t k = 0; k < voices.size(); ++k)
        for (int i = 0; i < count; ++i) {
            int at = from + i;
            if (voices[k].loop) at %= voices[k].samples;
            if (at < voices[k].samples) out[size_t(i)] += voices[k].height * float(at % 97) / 97.f * voices[k].gain;
        }
    for (float& x : out)
        x = x > 0.9f ? 0.9f + (1 - 0.9f) * std::tanh((x - 0.9f) * 10) : x < -0.9f ? -0.9f - (1 - 0.9f) * std::tanh((-x - 0.9f) * 10) : x;
    return out;
}

// The mix over two buffers in a row is every voice's samples at its gain, summed, whichever voice
// comes first, covers the buffer or not, is silent or loud.
TEST_F(AudioMixerTest, TheMixIsEveryVoiceAtItsGainInEveryLayout) {
    struct Case {
        const char* what;
        std::vector<Laid> voices;
    };
    const Case cases[] = {
        {"one looping voice at full gain, over its loop's end", {{700, 1.f, true}}},
        {"one effect that ends within the first buffer", {{300, 1.f, false}}},
        {"a silent voice first, then an effect", {{5000, 0.f, true}, {300, 1.f, false}}},
        {"the music at half gain under an effect", {{5000, 0.5f, true}, {600, 1.f, false}}},
        {"an effect that ends first, then the music", {{200, 0.8f, false}, {5000, 1.f, true}}},
        {"three loud voices, limited", {{5000, 1.f, true, 0.9f}, {5000, 1.f, true, 0.9f}, {900, 1.f, false, 0.9f}}},
        {"nothing heard at all", {{5000, 0.f, true}}},
    };
    constexpr int BUFFER = 512;
    for (const Case& c : cases) {
        AudioMixer::Reset();
        int source = 1;
        for (const Laid& v : c.voices) {
            std::vector<float> samples(size_t(v.samples));
            for (int i = 0; i < v.samples; ++i) samples[size_t(i)] = v.height * float(i % 97) / 97.f;
            AudioMixer::SetSource(source, v.gain, false);
            AudioMixer::StartVoice(source, AudioClip::FromSamples("v", std::move(samples)), 1.f, v.loop, !v.loop);
            ++source;
        }
        for (int buffer = 0; buffer < 2; ++buffer) {
            std::vector<float> out(BUFFER, 12345.f);
            AudioMixer::Render(out.data(), BUFFER);
            const std::vector<float> want = Expected(c.voices, buffer * BUFFER, BUFFER);
            for (int i = 0; i < BUFFER; ++i)
                ASSERT_EQ(out[size_t(i)], want[size_t(i)]) << c.what << ", buffer " << buffer << ", sample " << i;
        }
    }
}

// A voice whose clip is not ready to give its first samples (the music's first block still being
// read) waits silent where it is, while the others sound; once ready it starts from its first sample.
// Started while a device runs, the clip is asked at once, so that its first block is on its way
// before the device's next buffer; with none running it is not asked at all.
TEST_F(AudioMixerTest, AVoiceWaitsForItsClipToBeReadyAndThenStartsFromItsFirstSample) {
    auto ready = std::make_shared<std::atomic<bool>>(false);
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto music = AudioClip::FromGeneratorMaker("music", 100000, [ready, asked] {
        return AudioClip::Generated{[](float* out, int count, int64_t position) {
                                        for (int i = 0; i < count; ++i) out[i] = float(position + i) / 100000.f;
                                    },
                                    [ready, asked](int64_t position) {
                                        ++*asked;
                                        return position == 0 && ready->load();
                                    }};
    });
    AudioMixer::SetDeviceOpen(false);
    AudioMixer::StartVoice(1, music, 1.f, true, false);
    EXPECT_EQ(asked->load(), 0) << "no device: nothing made";
    AudioMixer::StopSource(1);
    AudioMixer::SetDeviceOpen(true);
    AudioMixer::StartVoice(1, music, 1.f, true, false);
    AudioMixer::SetDeviceOpen(false);
    EXPECT_EQ(asked->load(), 1) << "asked as the voice starts";
    AudioMixer::StartVoice(2, AudioClip::FromSamples("tick", std::vector<float>(64, 0.25f)), 1.f, false, true);
    std::vector<float> out(256);
    AudioMixer::Render(out.data(), 256);
    EXPECT_FLOAT_EQ(out[0], 0.25f) << "the effect is not held back";
    EXPECT_FLOAT_EQ(out[100], 0.f);
    AudioMixer::Render(out.data(), 256);
    EXPECT_FLOAT_EQ(out[0], 0.f);
    ready->store(true);
    AudioMixer::Render(out.data(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(out[size_t(i)], float(i) / 100000.f) << i;
}

// The device's frames of the music alone at full gain, copied from stretches made ahead, are the
// frames the mix gives turned into the device's format, to the bit: over the loop's end, through
// loud samples the soft limit bends, and as an effect comes and goes and the music's volume
// changes and comes back between buffers of every size.
TEST_F(AudioMixerTest, FramesMadeAheadAreTheMixedFramesToTheBit) {
    // As a 16-bit stereo device turns a mixed sample into its frame, in place.
    const AudioMixer::FrameConverter device = [](void* samples, int count) {
        auto* bytes = static_cast<uint8_t*>(samples);
        for (int i = 0; i < count; ++i) {
            float x;
            std::memcpy(&x, bytes + 4 * i, 4);
            const uint32_t sample = uint16_t(int16_t(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f)));
            const uint32_t frame = sample | sample << 16;
            std::memcpy(bytes + 4 * i, &frame, 4);
        }
    };
    // A loop longer than a stretch and not a multiple of one, loud enough in places to be limited.
    std::vector<float> loop(10007);
    for (size_t i = 0; i < loop.size(); ++i) loop[i] = 0.97f * std::sin(float(i) * 0.01f) * float(i % 89) / 88.f;
    const std::vector<float> tick(700, 0.2f);
    const int sizes[] = {1024, 1024, 1000, 333, 1024, 4096, 1024, 517, 1024, 1024, 2048, 1024};
    // Between buffers: 1, an effect starts; 3, the music at half volume; 5, back to full; 7, muted;
    // 8, heard again.
    const auto play = [&](bool framesAhead, int64_t& copied) {
        AudioMixer::Reset();
        AudioMixer::SetDeviceFormat(framesAhead ? device : nullptr);
        const int64_t before = AudioMixer::FramesCopied();
        AudioMixer::SetSource(1, 1.f, false);
        AudioMixer::SetSource(2, 1.f, false);
        AudioMixer::StartVoice(1, AudioClip::FromSamples("music", loop), 1.f, true, false);
        std::vector<uint32_t> heard;
        for (int round = 0; round < 4; ++round)
            for (int b = 0; b < int(std::size(sizes)); ++b) {
                if (b == 1) AudioMixer::StartVoice(2, AudioClip::FromSamples("tick", tick), 1.f, false, true);
                if (b == 3) AudioMixer::SetSource(1, 0.5f, false);
                if (b == 5) AudioMixer::SetSource(1, 1.f, false);
                if (b == 7) AudioMixer::SetSource(1, 1.f, true);
                if (b == 8) AudioMixer::SetSource(1, 1.f, false);
                const int size = sizes[b];
                std::vector<uint32_t> frames(static_cast<size_t>(size), 0xDEADBEEFu);
                if (!AudioMixer::RenderFrames(frames.data(), size)) {
                    AudioMixer::Render(reinterpret_cast<float*>(frames.data()), size);
                    device(frames.data(), size);
                }
                heard.insert(heard.end(), frames.begin(), frames.end());
            }
        copied = AudioMixer::FramesCopied() - before;
        AudioMixer::SetDeviceFormat(nullptr);
        return heard;
    };
    int64_t copied = 0, copiedWithout = 0;
    const std::vector<uint32_t> ahead = play(true, copied), mixed = play(false, copiedWithout);
    ASSERT_EQ(ahead.size(), mixed.size());
    for (size_t i = 0; i < ahead.size(); ++i) ASSERT_EQ(ahead[i], mixed[i]) << "frame " << i;
    EXPECT_EQ(copiedWithout, 0) << "no format: nothing made ahead";
    EXPECT_GT(copied, int64_t(ahead.size()) / 2) << "most of it copied";
    EXPECT_LT(copied, int64_t(ahead.size())) << "not while the effect plays or the volume is down";
}

}  // namespace
