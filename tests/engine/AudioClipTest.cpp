/*
 * Checks when a maker-built clip runs its maker, and what it renders around its ends and with no
 * maker.
 */
#include "engine/AudioClip.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AudioClipTest, AClipMadeOnFirstUseIsMadeOnceWhenFirstNeededAndPlaysItsBuffer) {
    int made = 0;
    auto clip = AudioClip::FromMaker("beep", [&made] {
        ++made;
        return std::vector<float>{0.25f, 0.5f, 0.75f};
    });
    EXPECT_EQ(clip->Name(), "beep");
    EXPECT_FALSE(clip->Prepared());
    EXPECT_EQ(made, 0);

    // Asking for the length needs the samples, so this is the call that runs the maker.
    EXPECT_EQ(clip->LengthSamples(), 3);
    EXPECT_TRUE(clip->Prepared());
    std::vector<float> out(5, -1.f);
    // Starting at -1 puts one position before the clip and one after it; the -1 fill proves both
    // zeros were written.
    clip->Render(out.data(), 5, -1);
    EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 0}));
    EXPECT_EQ(clip->Samples().size(), 3u);
    EXPECT_EQ(made, 1);
}

TEST(AudioClipTest, AClipWithNothingToMakeItIsEmpty) {
    testing::internal::CaptureStderr();
    auto clip = AudioClip::FromMaker("nothing", nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'nothing' has nothing to make it"), std::string::npos);
    EXPECT_EQ(clip->LengthSamples(), 0);
    float out = -1.f;
    clip->Render(&out, 1, 0);
    EXPECT_EQ(out, 0.f);
}
