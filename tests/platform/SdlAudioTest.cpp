#include "platform/SdlAudio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"

namespace {

// Sets the audio driver for one test and puts the previous one back.
class DriverScope {
public:
    explicit DriverScope(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverScope() {
        if (previous.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    }

private:
    std::string previous;
};

TEST(SdlAudioTest, TheDeviceThreadPlaysTheMixersVoices) {
    DriverScope dummy("dummy");
    AudioMixer::Reset();
    SdlAudio audio;
    ASSERT_TRUE(audio.Open());
    EXPECT_TRUE(AudioMixer::DeviceOpen());
    // A tenth of a second of sound is used up by the device within a second.
    AudioMixer::StartVoice(1, AudioClip::FromSamples("blip", std::vector<float>(4410, 0.2f)), 1, false, true);
    for (int i = 0; i < 100 && AudioMixer::ActiveVoices() > 0; ++i) SDL_Delay(10);
    EXPECT_EQ(AudioMixer::ActiveVoices(), 0);
    audio.Close();
    EXPECT_FALSE(AudioMixer::DeviceOpen());
    AudioMixer::Reset();
}

// Polls for up to a second.
template <typename Check>
bool Within(Check check) {
    for (int i = 0; i < 100 && !check(); ++i) SDL_Delay(10);
    return check();
}

TEST(SdlAudioTest, WithEverythingMutedTheDeviceRestsClosedAndOpensForTheNextSound) {
    DriverScope dummy("dummy");
    AudioMixer::Reset();
    const int music = 1, sound = 2;
    AudioMixer::SetSource(music, 1, true);
    AudioMixer::SetSource(sound, 1, true);
    AudioMixer::StartVoice(music, AudioClip::FromSamples("tune", std::vector<float>(44100, 0.1f)), 1, true, false);
    const auto blip = [] { return AudioClip::FromSamples("blip", std::vector<float>(4410, 0.2f)); };
    SdlAudio audio;
    ASSERT_TRUE(audio.Open());
    ASSERT_TRUE(AudioMixer::Silent());
    // Short silences keep it open; a long one closes it, beside the caller, and a still screen
    // rests until then.
    EXPECT_EQ(audio.SecondsUntilDue(false, 10.0), std::numeric_limits<double>::infinity()) << "heard";
    audio.FollowSilence(true, 10.0);
    EXPECT_DOUBLE_EQ(audio.SecondsUntilDue(true, 10.5), 1.5);
    audio.FollowSilence(true, 11.9);
    EXPECT_FALSE(audio.Parked());
    EXPECT_TRUE(audio.IsOpen());
    EXPECT_NEAR(audio.SecondsUntilDue(true, 11.9), 0.1, 1e-9);
    audio.FollowSilence(true, 12.0);
    EXPECT_TRUE(audio.Parked());
    EXPECT_EQ(audio.SecondsUntilDue(true, 12.0), std::numeric_limits<double>::infinity()) << "closed";
    EXPECT_TRUE(Within([&] { return !audio.IsOpen(); }));
    // An effect of the silent time is logged but not kept to sound later; the muted music is kept.
    AudioMixer::TakePlayedLog();
    AudioMixer::StartVoice(sound, blip(), 1, false, true);
    EXPECT_EQ(AudioMixer::TakePlayedLog(), std::vector<std::string>{"blip"});
    EXPECT_EQ(AudioMixer::ActiveVoices(), 1);
    // Sound on: the device opens again and the next effect is heard and plays through.
    AudioMixer::SetSource(sound, 1, false);
    audio.FollowSilence(false, 13.0);
    EXPECT_FALSE(audio.Parked());
    EXPECT_TRUE(Within([&] { return audio.IsOpen(); }));
    AudioMixer::StartVoice(sound, blip(), 1, false, true);
    EXPECT_FALSE(AudioMixer::Silent());
    EXPECT_TRUE(Within([] { return AudioMixer::ActiveVoices() == 1; })) << "the effect played out";
    EXPECT_TRUE(AudioMixer::Silent());
    audio.Close();
    AudioMixer::Reset();
}

TEST(SdlAudioTest, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
    DriverScope none("no-such-driver");
    SdlAudio audio;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.Open());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(AudioMixer::DeviceOpen());
    EXPECT_NE(said.find("runs silent"), std::string::npos) << said;
    EXPECT_EQ(said.find("runs silent"), said.rfind("runs silent"));
    // Sound turned on later does not try the missing device again.
    testing::internal::CaptureStderr();
    audio.FollowSilence(true, 0.0);
    audio.FollowSilence(false, 5.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(audio.IsOpen());
}

}  // namespace
