#include "engine/AudioMixer.h"

#include <gtest/gtest.h>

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

}  // namespace
