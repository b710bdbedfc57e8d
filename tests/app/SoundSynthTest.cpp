#include "app/SoundSynth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/MusicTrack.h"
#include "engine/LoopCache.h"
#include "engine/RenderAhead.h"
#include "engine/Warmup.h"

namespace {

std::vector<float> RenderAll(const AudioClip& clip, int64_t from, int count) {
    std::vector<float> out(size_t(count), 0.0f);
    clip.Render(out.data(), count, from);
    return out;
}

float Peak(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    return peak;
}

}  // namespace

TEST(SoundSynthTest, EveryEffectIsShortAudibleUnclippedAndDifferentFromTheOthers) {
    std::set<std::vector<float>> seen;
    for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) {
        auto clip = SoundSynth::MakeEffect(i);
        ASSERT_TRUE(clip) << i;
        EXPECT_EQ(clip->Name(), SoundSynth::EFFECT_NAMES[i]);
        EXPECT_GT(clip->LengthSeconds(), 0.02) << clip->Name();
        EXPECT_LT(clip->LengthSeconds(), 3.0) << clip->Name();
        const float peak = Peak(clip->Samples());
        EXPECT_GT(peak, 0.05f) << clip->Name() << " is nearly silent";
        EXPECT_LE(peak, 1.0f) << clip->Name() << " clips";
        EXPECT_TRUE(seen.insert(clip->Samples()).second) << clip->Name() << " duplicates another effect";
    }
    auto click = SoundSynth::MakeButtonClick();
    EXPECT_LT(click->LengthSeconds(), 0.3);
    EXPECT_GT(Peak(click->Samples()), 0.05f);
}

TEST(SoundSynthTest, UnknownEffectIndexGivesASilentClipInsteadOfFailing) {
    for (int index : {-1, SoundSynth::EFFECT_COUNT, 1000}) {
        auto clip = SoundSynth::MakeEffect(index);
        ASSERT_TRUE(clip);
        EXPECT_EQ(Peak(clip->Samples()), 0.0f);
    }
}

TEST(SoundSynthTest, MusicLastsHalfAMinuteAtLeastIsDeterministicAndLoopsWithoutAClick) {
    auto music = SoundSynth::MakeMainMusic();
    EXPECT_GE(music->LengthSeconds(), 30.0);
    const int64_t len = music->LengthSamples();

    // The same position renders the same samples, whether reached in one block or in pieces.
    auto whole = RenderAll(*music, 100000, 4096);
    std::vector<float> pieces;
    for (int part = 0; part < 4; ++part) {
        auto p = RenderAll(*music, 100000 + part * 1024, 1024);
        pieces.insert(pieces.end(), p.begin(), p.end());
    }
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(whole, RenderAll(*SoundSynth::MakeMainMusic(), 100000, 4096));

    // Playing on is audible, never clips, and the seam between the last and first sample is
    // no bigger a step than the music makes elsewhere.
    auto middle = RenderAll(*music, len / 2, 44100);
    EXPECT_GT(Peak(middle), 0.05f);
    EXPECT_LE(Peak(middle), 1.0f);
    float largestStep = 0;
    for (size_t i = 1; i < middle.size(); ++i) largestStep = std::max(largestStep, std::fabs(middle[i] - middle[i - 1]));
    const float seam = std::fabs(RenderAll(*music, 0, 1)[0] - RenderAll(*music, len - 1, 1)[0]);
    EXPECT_LE(seam, largestStep + 0.02f);
}

// What players hear is kept to the bit: the whole loop, rendered in pieces that fall across the
// synthesizer's own runs and steps, has the fingerprint of the track as composed. A faster way of
// rendering it must give these very samples; a change to the music itself changes the figure here.
TEST(SoundSynthTest, TheMusicsSamplesAreTheComposedOnesToTheBit) {
    auto music = SoundSynth::MakeMainMusic();
    const int64_t len = music->LengthSamples();
    ASSERT_EQ(len, 2688000);
    uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the bytes of every sample
    std::vector<float> block(997);
    for (int64_t at = 0; at < len; at += int64_t(block.size())) {
        const int count = int(std::min<int64_t>(int64_t(block.size()), len - at));
        music->Render(block.data(), count, at);
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
        for (size_t i = 0; i < size_t(count) * sizeof(float); ++i) {
            hash ^= bytes[i];
            hash *= 0x100000001b3ull;
        }
    }
    EXPECT_EQ(hash, 0x0d330a3b06371361ull);
}

// The loop the game keeps in its data folder and plays from there is the composed track to the
// bit: read back block by block, as the blocks made ahead read it, it has the same fingerprint.
TEST(SoundSynthTest, TheMusicKeptInItsFileIsTheComposedTrackToTheBit) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("brickwell-soundsynth-music-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const int64_t len = SoundSynth::MUSIC_LENGTH_SAMPLES;
    const MusicTrack track;
    {
        LoopCache kept([&](float* out, int count, int64_t at) { track.Render(out, count, at); }, len,
                       RenderAhead::BLOCK_SAMPLES, (folder / SoundSynth::MUSIC_CACHE_FILE).string(), true);
        float first[64];
        kept.Render(first, 64, 0);
        kept.WaitSettled();
        ASSERT_EQ(kept.FilesMade(), 1);
    }
    // The next start reads it; nothing it plays is synthesized.
    LoopCache kept([](float* out, int count, int64_t) { std::fill(out, out + count, 0.f); }, len,
                   RenderAhead::BLOCK_SAMPLES, (folder / SoundSynth::MUSIC_CACHE_FILE).string(), false);
    ::testing::internal::CaptureStderr();
    float first[64];
    kept.Render(first, 64, 0);
    kept.WaitSettled();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("holds another track"), std::string::npos)
        << "a silent track is not the music: " << said;
    EXPECT_FALSE(kept.Streaming());
    LoopCache same([&](float* out, int count, int64_t at) { track.Render(out, count, at); }, len,
                   RenderAhead::BLOCK_SAMPLES, (folder / SoundSynth::MUSIC_CACHE_FILE).string(), false);
    same.Render(first, 64, 0);
    same.WaitSettled();
    ASSERT_TRUE(same.Streaming());
    uint64_t hash = 0xcbf29ce484222325ull;
    std::vector<float> block(RenderAhead::BLOCK_SAMPLES);
    for (int64_t at = 0; at < len; at += int64_t(block.size())) {
        const int count = int(std::min<int64_t>(int64_t(block.size()), len - at));
        same.Render(block.data(), count, at);
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
        for (size_t i = 0; i < size_t(count) * sizeof(float); ++i) {
            hash ^= bytes[i];
            hash *= 0x100000001b3ull;
        }
    }
    EXPECT_EQ(same.SamplesFromFile(), len);
    EXPECT_EQ(hash, 0x0d330a3b06371361ull);
    std::filesystem::remove_all(folder);
}

// Effects are synthesized only when first needed, ahead of it by the warm-up worker (all but the
// chimes no screen plays), and sound the same whichever thread made them.
TEST(SoundSynthTest, EffectsAreMadeOnFirstUseOrByTheWorkerAlike) {
    Warmup::Stop();
    std::vector<std::vector<float>> onGameThread;
    for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) {
        auto clip = SoundSynth::MakeEffect(i);
        EXPECT_FALSE(clip->Prepared()) << i;
        onGameThread.push_back(clip->Samples());
    }
    std::vector<std::shared_ptr<AudioClip>> byWorker;
    for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) byWorker.push_back(SoundSynth::MakeEffect(i));
    ASSERT_TRUE(Warmup::Start());
    Warmup::WaitIdle();
    for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) {
        const std::string name = SoundSynth::EFFECT_NAMES[i];
        EXPECT_EQ(byWorker[size_t(i)]->Prepared(), name != "Star1" && name != "Star2") << name;
        EXPECT_EQ(byWorker[size_t(i)]->Samples(), onGameThread[size_t(i)]) << name;
    }
    Warmup::Stop();
}
