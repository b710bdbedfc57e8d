#include "app/SoundSynth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "app/MusicTrack.h"
#include "app/SoundEffects.h"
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

namespace {

// A start of the game on a data folder that keeps the effects: the clips made as the game makes
// them (the click, then every effect) and the warm-up worker run dry.
std::vector<std::shared_ptr<AudioClip>> StartKeepingEffects(const std::filesystem::path& folder, const std::string& build) {
    Warmup::Stop();
    SoundSynth::KeepEffectsIn("", false, "");  // the last start's file let go
    SoundSynth::KeepEffectsIn(folder.string(), true, build);
    std::vector<std::shared_ptr<AudioClip>> clips = {SoundSynth::MakeButtonClick()};
    for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) clips.push_back(SoundSynth::MakeEffect(i));
    EXPECT_TRUE(Warmup::Start());
    Warmup::WaitIdle();
    return clips;
}

// Waits (at most a minute) until `done` holds.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

}  // namespace

// The effects kept in the data folder: the first start synthesizes them and then writes the file;
// a later start of the same build synthesizes none and reads each from the file when it first
// plays, the same samples to the bit; a file that is broken, cut short or another build's is said,
// the effects are synthesized meanwhile (still the same samples), and the file is made again.
TEST(SoundSynthTest, EffectsKeptInTheirFileAreTheSynthesizedOnesToTheBitAndABrokenOneIsMadeAgain) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("brickwell-effects-file-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / SoundSynth::EFFECTS_CACHE_FILE;
    std::vector<std::vector<float>> made = {SoundEffects::Click()};
    for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) made.push_back(SoundEffects::Effect(i));
    // The chimes no screen plays (Star1, Star2) are not kept: made if ever played.
    const auto kept = [](size_t clip) { return clip != 10 && clip != 11; };
    const auto expectSamples = [&](const std::vector<std::shared_ptr<AudioClip>>& clips, const std::string& when) {
        for (size_t c = 0; c < clips.size(); ++c)
            EXPECT_TRUE(clips[c]->Samples() == made[c]) << clips[c]->Name() << " " << when;
    };

    int before = SoundSynth::EffectsSynthesized();
    auto clips = StartKeepingEffects(folder, "build 1");
    EXPECT_EQ(SoundSynth::EffectsSynthesized() - before, 11) << "a fresh start makes the kept effects ahead";
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); }));
    expectSamples(clips, "on the start that made the file");
    clips.clear();
    const std::string good = ReadFile(file);

    before = SoundSynth::EffectsSynthesized();
    clips = StartKeepingEffects(folder, "build 1");
    for (size_t c = 0; c < clips.size(); ++c)
        EXPECT_EQ(clips[c]->Prepared(), false) << clips[c]->Name() << ": nothing is read before it plays";
    for (size_t c = 0; c < clips.size(); ++c)
        if (kept(c)) {
            EXPECT_TRUE(clips[c]->Samples() == made[c]) << clips[c]->Name() << " read back";
        }
    EXPECT_EQ(SoundSynth::EffectsSynthesized(), before) << "a warm start synthesizes no kept effect";
    clips.clear();

    struct Broken {
        const char* what;
        std::function<void(std::string&)> change;
        const char* said;
    };
    const Broken broken[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, "is cut short"},
        {"a header byte changed", [](std::string& b) { b[60] = char(b[60] ^ 0x01); }, "has a damaged header"},
        // The end of a game lies 336-595 KiB before the file's end, under the warning and the chime.
        {"a sample of the end of a game changed", [](std::string& b) { b[b.size() - 350000] ^= 0x10; },
         "has a damaged block"},
        {"not this game's", [](std::string& b) { b.assign(b.size(), 'x'); }, "is not an effects file"},
        {"empty", [](std::string& b) { b.clear(); }, "is not an effects file"},
    };
    for (const Broken& b : broken) {
        std::string bytes = good;
        b.change(bytes);
        WriteFile(file, bytes);
        testing::internal::CaptureStderr();
        clips = StartKeepingEffects(folder, "build 1");
        expectSamples(clips, b.what);
        const bool mended = Eventually([&] { return ReadFile(file) == good; });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(mended) << b.what;
        EXPECT_NE(said.find(std::string(SoundSynth::EFFECTS_CACHE_FILE) + "\" " + b.said), std::string::npos)
            << b.what << ": " << said;
        EXPECT_NE(said.find("the effects are synthesized and the file is made again"), std::string::npos) << said;
        clips.clear();
    }

    // Another build of the game may sound otherwise: its file is made again for this one.
    testing::internal::CaptureStderr();
    clips = StartKeepingEffects(folder, "build 2");
    expectSamples(clips, "under another build");
    const bool remade = Eventually([&] {
        const std::string now = ReadFile(file);
        return now.size() == good.size() && now != good;
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(remade);
    EXPECT_NE(said.find("was made by another build of the game"), std::string::npos) << said;
    clips.clear();

    Warmup::Stop();
    SoundSynth::KeepEffectsIn("", false, "");
    fs::remove_all(folder);
}

// The music kept for a build: a start that finds its build's file composes no music and plays the
// composed samples from it, from its first block on; another build's file is made again, the
// music composed meanwhile.
TEST(SoundSynthTest, AStartThatFindsItsBuildsMusicFileComposesNoMusic) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("brickwell-music-build-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / SoundSynth::MUSIC_CACHE_FILE;
    const MusicTrack composed;
    // The first buffers the device asks for, across the first block's end.
    const int64_t at[] = {0, 1024, RenderAhead::BLOCK_SAMPLES - 300};
    const auto start = [&](const std::string& build) {
        Warmup::Stop();
        SoundSynth::KeepMusicIn(folder.string(), true, build);
        auto music = SoundSynth::MakeMainMusic();
        music->Prepare();
        // The game's background work done: the file may be made.
        EXPECT_TRUE(Warmup::Start());
        Warmup::WaitIdle();
        // As the mixer starts its voice: once the first block is made ahead.
        EXPECT_TRUE(Eventually([&] { return music->ReadyAt(0); })) << build;
        for (int64_t from : at) {
            std::vector<float> want(1024);
            composed.Render(want.data(), 1024, from);
            EXPECT_TRUE(RenderAll(*music, from, 1024) == want) << build << " at " << from;
        }
        return music;
    };

    int before = SoundSynth::MusicComposed();
    auto music = start("build 1");
    EXPECT_EQ(SoundSynth::MusicComposed() - before, 1) << "no file yet: composed";
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); }));
    music.reset();

    before = SoundSynth::MusicComposed();
    music = start("build 1");
    EXPECT_EQ(SoundSynth::MusicComposed(), before) << "its build's file: nothing composed";
    music.reset();

    const auto made = fs::last_write_time(file);
    testing::internal::CaptureStderr();
    music = start("build 2");
    EXPECT_EQ(SoundSynth::MusicComposed() - before, 1) << "another build's file";
    ASSERT_TRUE(Eventually([&] { return fs::last_write_time(file) != made; })) << "made again";
    music.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("was made by another build of the game"), std::string::npos) << said;

    Warmup::Stop();
    SoundSynth::KeepMusicIn("", false);
    fs::remove_all(folder);
}
