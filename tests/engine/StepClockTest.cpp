// An animation shown at whole steps of the game's pace: at that pace it reads what a plain sum of
// the frames reads, to the bit (the headless runner's pictures stay the same), and over a window's
// frames of any length it shows only the times those frames reach.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "engine/StepClock.h"

TEST(StepClockTest, AtTheGamesPaceItReadsThePlainSumToTheBit) {
    struct Case {
        float from, frame;
    };
    for (const Case c : {Case{0, StepClock::STEP}, Case{1.0f, -StepClock::STEP}, Case{1.6f, -StepClock::STEP},
                         Case{-0.3f, StepClock::STEP}}) {
        StepClock clock;
        clock.Set(c.from);
        float sum = c.from;
        for (int frame = 1; frame <= 600; ++frame) {
            sum += c.frame;
            ASSERT_EQ(clock.Advance(c.frame), sum) << "from " << c.from << ", frame " << frame;
        }
    }
}

TEST(StepClockTest, AWindowsFramesShowOnlyTheStepsTheGamesPaceReaches) {
    // The times the frames of the fixed pace reach, counting up from 0 and down from 1.
    std::set<float> up{0}, down{1};
    for (float t = 0, d = 1; t < 12; t += StepClock::STEP, d -= StepClock::STEP) {
        up.insert(t);
        down.insert(d);
    }
    // Short frames (input answered at once), frames a little long or short of the pace, a frame
    // missed, and a long stall.
    const std::vector<float> frames{0.004f, 0.0169f, 0.0165f, 0.0333f, 0.001f, 0.25f, 0.0166f, 0.017f, 0.0002f};
    for (const float first : frames) {
        StepClock rising, falling;
        rising.Set(0);
        falling.Set(1);
        // The first frame shows the first step however short it is, as the game's first frame does.
        const float risen = rising.Advance(first), fallen = falling.Advance(-first);
        if (first < StepClock::STEP) {
            EXPECT_EQ(risen, *std::next(up.begin())) << first;
            EXPECT_EQ(fallen, *std::prev(down.end(), 2)) << first;
        }
        for (int i = 0; i < 200; ++i) {
            const float frame = frames[size_t(i) % frames.size()];
            const float shown = rising.Advance(frame);
            ASSERT_TRUE(up.count(shown)) << shown;
            // Never more than a step from the time itself.
            ASSERT_LT(std::abs(shown - rising.Real()), 1.001f * StepClock::STEP) << shown << " at " << rising.Real();
            const float left = falling.Advance(-frame);
            ASSERT_TRUE(down.count(left)) << left;
            ASSERT_LT(std::abs(left - falling.Real()), 1.001f * StepClock::STEP);
        }
    }
}
