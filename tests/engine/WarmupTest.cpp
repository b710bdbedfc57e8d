#include "engine/Warmup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Texture.h"

namespace {

// Every test leaves the worker stopped and the queue empty (other suites queue jobs too).
class WarmupTest : public ::testing::Test {
protected:
    void SetUp() override { Warmup::Stop(); }
    void TearDown() override { Warmup::Stop(); }
};

}  // namespace

TEST_F(WarmupTest, NothingRunsBeforeStartThenEveryJobRunsInOrderOnTheWorker) {
    std::vector<int> order;
    std::thread::id ranOn;
    for (int i = 0; i < 3; ++i)
        Warmup::Add([&order, &ranOn, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        });
    EXPECT_EQ(Warmup::Pending(), 3u);
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(Warmup::Start());
    Warmup::WaitIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(ranOn, std::this_thread::get_id());

    // Jobs queued after the start run too.
    Warmup::Add([&order] { order.push_back(3); });
    Warmup::WaitIdle();
    EXPECT_EQ(order.back(), 3);
    EXPECT_EQ(Warmup::Pending(), 0u);
}

TEST_F(WarmupTest, StopWaitsForTheRunningJobAndDropsTheOthers) {
    std::promise<void> started, release;
    std::atomic<bool> secondRan{false};
    Warmup::Add([&] {
        started.set_value();
        release.get_future().wait();
    });
    Warmup::Add([&] { secondRan = true; });
    ASSERT_TRUE(Warmup::Start());
    started.get_future().wait();

    std::thread stopper([] { Warmup::Stop(); });
    // Once only the running job is left, the waiting one has been dropped.
    while (Warmup::Pending() != 1) std::this_thread::yield();
    release.set_value();
    stopper.join();
    EXPECT_EQ(Warmup::Pending(), 0u);
    EXPECT_FALSE(secondRan);
}

TEST_F(WarmupTest, AWorkerThatNeverStartsHoldsOnlyTheLatestJobs) {
    int ran = 0;
    for (size_t i = 0; i < Warmup::MAX_WAITING + 10; ++i) Warmup::Add([&ran] { ++ran; });
    EXPECT_EQ(Warmup::Pending(), Warmup::MAX_WAITING);
    ASSERT_TRUE(Warmup::Start());
    Warmup::WaitIdle();
    EXPECT_EQ(ran, int(Warmup::MAX_WAITING));
}

// The game thread and the worker ask for the same picture and the same sound at once: each is
// made exactly once and both see the finished result.
TEST_F(WarmupTest, WhatTheGameAndTheWorkerBothAskForIsMadeOnce) {
    std::atomic<int> paints{0}, syntheses{0};
    auto texture = std::make_shared<Texture>("stripes", 64, 64, [&paints](uint8_t* rgba) {
        ++paints;
        for (int i = 0; i < 64 * 64; ++i) Texture::Store(rgba + i * 4, Color(float(i % 2), 0.5f, 0, 1));
    });
    auto clip = AudioClip::FromMaker("ramp", [&syntheses] {
        ++syntheses;
        std::vector<float> samples(20000);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i) / float(samples.size());
        return samples;
    });
    EXPECT_FALSE(texture->Prepared());
    EXPECT_FALSE(clip->Prepared());
    Warmup::Add([texture] { texture->Prepare(); });
    Warmup::Add([clip] { clip->Prepare(); });
    ASSERT_TRUE(Warmup::Start());

    EXPECT_EQ(texture->Pixels()[4], 255);  // pixel (1, 0) is red
    EXPECT_EQ(texture->Pixels()[0], 0);
    EXPECT_EQ(clip->LengthSamples(), 20000);
    float sample = 0;
    clip->Render(&sample, 1, 10000);
    EXPECT_FLOAT_EQ(sample, 0.5f);

    Warmup::WaitIdle();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(syntheses, 1);
}
