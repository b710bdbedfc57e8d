#include "platform/SdlAudio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(SdlAudioTest, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
    DriverScope none("no-such-driver");
    SdlAudio audio;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.Open());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(AudioMixer::DeviceOpen());
    EXPECT_NE(said.find("runs silent"), std::string::npos) << said;
    EXPECT_EQ(said.find("runs silent"), said.rfind("runs silent"));
}

}  // namespace
