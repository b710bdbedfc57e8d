/*
 * Checks the effect player and the music player against a software mixer, with generated tones in
 * place of real clips. The fixture builds both players, gives them their sources and clips, and
 * runs a frame so that they start up with these in place. Tests then change the stored switches or
 * ask for tracks, step frames, and look at mute flags, volumes and rendered samples. Most of the
 * music tests measure the fade that comes before a track starts: the volume falls by 0.2 every
 * tenth of a second, so the starting volume decides how long it takes.
 */
#include <cmath>
#include <vector>

#include "app/Music.h"
#include "app/Sound.h"
#include "engine/AudioMixer.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"

namespace {

std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds) {
    std::vector<float> samples(size_t(seconds * AudioClip::SAMPLE_RATE));
    // A sine wave at half amplitude: loud enough to tell apart from silence, and well inside the
    // range of -1 to 1.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(float(i) * 0.05f);
    return AudioClip::FromSamples(name, std::move(samples));
}

// Mixes one short block and returns its largest magnitude, so exactly 0 means that nothing was
// audible. The absolute value is needed because samples swing both ways.
float RenderedPeak() {
    std::vector<float> out(512, 0.f);
    AudioMixer::Render(out.data(), int(out.size()));
    float peak = 0;
    for (float v : out) peak = std::fmax(peak, std::fabs(v));
    return peak;
}

// A Sound and a Music player on their own objects, with short clips, as the services carry them.
class SoundMusicTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* so = GameObject::Create("Sound");
        sound = so->AddComponent<Sound>();
        sound->audioSource = so->AddComponent<AudioSource>();
        sound->loopAudioSource = so->AddComponent<AudioSource>();
        sound->buttonClips = {Tone("Click", 0.05f)};
        for (int i = 0; i < 12; ++i) sound->otherClips.push_back(Tone("Effect" + std::to_string(i), 0.2f));

        auto* mo = GameObject::Create("Music");
        music = mo->AddComponent<Music>();
        music->audioSource = mo->AddComponent<AudioSource>();
        music->audioSource->loop = true;
        // The first slot is empty and the tone comes second, where Type::MainMusic finds it.
        music->musicClips = {nullptr, Tone("MainMusic", 1.0f)};
        // Gives the players their first frame only after the sources and clips are assigned.
        Frames(1);
    }
    // Runs frames until the music source plays, at most `limit` frames; returns the seconds taken.
    double SecondsUntilMusicPlays(int limit = 120) {
        double start = Time::time;
        for (int i = 0; i < limit && !music->audioSource->IsPlaying(); ++i) Frames(1);
        return Time::time - start;
    }
    Sound* sound = nullptr;
    Music* music = nullptr;
};

}  // namespace

TEST_F(SoundMusicTest, BothSwitchesAreOnWhenNothingIsStored) {
    EXPECT_TRUE(Sound::IsEnabled());
    EXPECT_TRUE(Music::IsEnabled());
    EXPECT_FALSE(sound->audioSource->Mute());
    EXPECT_EQ(Sound::instance, sound);
    EXPECT_EQ(Music::instance, music);
}

TEST_F(SoundMusicTest, SoundOffMutesBothChannelsAndWhatIsPlayedIsNotHeard) {
    sound->SetEnabled(false);
    EXPECT_TRUE(sound->audioSource->Mute());
    EXPECT_TRUE(sound->loopAudioSource->Mute());
    // Empties the log, so that the count below covers just the two sounds played next.
    AudioMixer::TakePlayedLog();
    sound->Play(Sound::Others::Move, 1.0f);
    sound->PlayLooping(Sound::Others::WarningTime, 1.0f);
    EXPECT_EQ(AudioMixer::TakePlayedLog().size(), 2u);  // still played, into muted channels
    EXPECT_EQ(RenderedPeak(), 0.f);

    sound->SetEnabled(true);
    EXPECT_FALSE(sound->audioSource->Mute());
    EXPECT_FALSE(sound->loopAudioSource->Mute());
    // Both clips were started while muted and kept running, so they become audible without being
    // played again.
    EXPECT_GT(RenderedPeak(), 0.f);
}

TEST_F(SoundMusicTest, AStoredSwitchMutesBothChannelsOfAPlayerFromItsFirstFrame) {
    // Stored before the player exists, so the muting must come from its own start-up and not from
    // a call to SetEnabled.
    PrefStore::SetBool("sound_enabled", false);
    auto* o = GameObject::Create("LaterSound");
    auto* later = o->AddComponent<Sound>();
    later->audioSource = o->AddComponent<AudioSource>();
    later->loopAudioSource = o->AddComponent<AudioSource>();
    Frames(1);
    EXPECT_TRUE(later->audioSource->Mute());
    EXPECT_TRUE(later->loopAudioSource->Mute());
}

TEST_F(SoundMusicTest, AnEffectLeavesItsVolumeOnTheChannel) {
    sound->Play(Sound::Others::Rotate, 0.3f);
    // Takes no volume and does not reset the channel, so the 0.3 of the effect before it stays in
    // force.
    sound->PlayButton(Sound::Button::Default);
    EXPECT_FLOAT_EQ(sound->audioSource->Volume(), 0.3f);
}

TEST_F(SoundMusicTest, ATrackChangeFadesInFiveTenthSecondStepsFirst) {
    music->audioSource->SetVolume(1.0f);
    std::vector<float> volumes;
    music->Play(Music::Type::MainMusic);
    // Play takes the first step down at once, so 0.8 is recorded before any frame has run.
    volumes.push_back(music->audioSource->Volume());
    double start = Time::time;
    while (!music->audioSource->IsPlaying() && Time::time - start < 2) {
        Frames(1);
        float v = music->audioSource->Volume();
        // Records a volume only when it changes, which reduces many frames to the list of steps.
        if (std::fabs(v - volumes.back()) > 1e-4f) volumes.push_back(v);
    }
    // From 1.0 the steps come at 0, 0.1, 0.2, 0.3 and 0.4 seconds. At 0.5 the track starts and the
    // volume jumps back to 1.0.
    const std::vector<float> expected{0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 1.0f};
    ASSERT_EQ(volumes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(volumes[i], expected[i], 1e-4f) << i;
    EXPECT_NEAR(Time::time - start, 0.5, 1 / 60.0 + 1e-6);
    EXPECT_EQ(music->currentType, Music::Type::MainMusic);
    EXPECT_EQ(music->audioSource->clip->Name(), "MainMusic");
}

TEST_F(SoundMusicTest, TheFirstTrackStartsAfterAsManyStepsAsTheStartingVolumeNeeds) {
    music->audioSource->SetVolume(0.5f);
    music->Play(Music::Type::MainMusic);
    // From 0.5 it takes three steps of 0.2 to reach zero, the last one cut short, and so 0.3
    // seconds.
    EXPECT_NEAR(SecondsUntilMusicPlays(), 0.3, 1 / 60.0 + 1e-6);
}

TEST_F(SoundMusicTest, NoneAndTheTrackAlreadyPlayingChangeNothing) {
    music->Play(Music::Type::MainMusic);
    SecondsUntilMusicPlays();
    ASSERT_TRUE(music->audioSource->IsPlaying());

    music->Play(Music::Type::None);
    music->Play(Music::Type::MainMusic);
    // Neither request may even start a fade, which would show as a running routine before the
    // volume had time to change.
    EXPECT_EQ(music->RunningRoutines(), 0);
    Frames(30);
    EXPECT_TRUE(music->audioSource->IsPlaying());
    EXPECT_FLOAT_EQ(music->audioSource->Volume(), 1.0f);
    EXPECT_EQ(music->currentType, Music::Type::MainMusic);

    // The same request while the source is stopped fades (0.5 s) and restarts the track.
    music->Stop();
    music->Play(Music::Type::MainMusic);
    EXPECT_NEAR(SecondsUntilMusicPlays(), 0.5, 1 / 60.0 + 1e-6);
}

TEST_F(SoundMusicTest, WithMusicOffASceneStillSetsItsTrackWhichPlaysWhenSwitchedOn) {
    music->SetEnabled(false, true);
    music->Play(Music::Type::MainMusic);
    // One second, twice the length of a full fade, so a track that was going to start would be
    // playing by now. The volume is back at 1.0 although the source stays silent.
    Frames(60);
    EXPECT_EQ(music->currentType, Music::Type::MainMusic);
    EXPECT_FALSE(music->audioSource->IsPlaying());
    EXPECT_FLOAT_EQ(music->audioSource->Volume(), 1.0f);

    music->SetEnabled(true, true);
    // Switching on goes through the same fade from full volume, hence half a second before the
    // remembered track is heard.
    EXPECT_NEAR(SecondsUntilMusicPlays(), 0.5, 1 / 60.0 + 1e-6);
}

TEST_F(SoundMusicTest, SwitchingMusicOffWithoutUpdateLeavesTheTrackUntilTheNextUpdate) {
    music->Play(Music::Type::MainMusic);
    SecondsUntilMusicPlays();
    // With false as the second argument only the stored switch changes. The source keeps playing
    // until UpdateSetting compares it with the switch.
    music->SetEnabled(false, false);
    EXPECT_FALSE(Music::IsEnabled());
    EXPECT_TRUE(music->audioSource->IsPlaying());
    music->UpdateSetting();
    EXPECT_FALSE(music->audioSource->IsPlaying());
}
