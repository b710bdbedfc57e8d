// The music is played from blocks made ahead on a worker: the device's thread gets exactly the
// samples the generator gives, in any chunks, across the loop's end and after a seek, and once the
// worker has caught up it only copies.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "engine/ChunkedReads.h"
#include "engine/RenderAhead.h"

namespace {

// A pure function of the position, as the music is.
void Tone(float* out, int count, int64_t position) {
    for (int i = 0; i < count; ++i) out[i] = float(std::sin(double(position + i) * 0.001) * 0.5);
}

std::vector<float> Direct(int64_t from, int count, int64_t length) {
    std::vector<float> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) Tone(&out[size_t(i)], 1, (from + i) % length);
    return out;
}

// Waits (at most ten seconds) until `done` holds.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(RenderAheadTest, TheDevicesChunksAreTheGeneratorsSamplesAndComeFromBlocksOnceAhead) {
    const int64_t length = 10000;
    RenderAhead ahead(Tone, length, 1000, 4);
    ExpectChunkedReads(ahead, length, 9100, [&](int64_t from, int count) { return Direct(from, count, length); });
    EXPECT_GT(ahead.SamplesFromBlocks(), 0);
    // Once the worker is ahead of a seek, the device's thread renders nothing itself.
    std::vector<float> got(500);
    ahead.Render(got.data(), 500, 3500);
    ahead.WaitAhead();
    const int64_t before = ahead.SamplesOnTheSpot();
    for (int64_t p = 4000; p < 6000; p += 500) {
        ahead.WaitAhead();
        ahead.Render(got.data(), 500, p);
        EXPECT_EQ(got, Direct(p, 500, length));
    }
    EXPECT_EQ(ahead.SamplesOnTheSpot(), before);
}

// Nothing is made and no thread runs before the sound is first asked for. A voice that waits until
// its first samples are ready gets them from a block, also when it starts again from the top after
// playing on; in between, the device's reads alone keep the worker ahead, waking it only when all
// but two of the blocks are played (for four blocks every second block, for six every fourth).
TEST(RenderAheadTest, AVoiceThatWaitsForItsFirstBlockIsNeverRenderedOnTheSpot) {
    for (const int blocks : {4, 6}) {
        SCOPED_TRACE(blocks);
        const int64_t length = 20000, block = 1000;
        const int refill = blocks - RenderAhead::LEAD_BLOCKS;
        RenderAhead ahead(Tone, length, int(block), blocks);
        EXPECT_FALSE(ahead.Started());
        EXPECT_EQ(ahead.BlocksMade(), 0);
        ASSERT_TRUE(Eventually([&] { return ahead.ReadyAt(0); }));
        EXPECT_TRUE(ahead.Started());
        std::vector<float> got(250);
        for (int64_t p = 0; p < 12 * block; p += 250) {
            ahead.Render(got.data(), 250, p);
            ASSERT_EQ(got, Direct(p, 250, length)) << p;
            const int64_t b = p / block;
            if (p % block != 0) continue;
            if (b % refill == 0) {
                // The worker makes the blocks after those it holds...
                ASSERT_TRUE(Eventually([&] { return ahead.BlocksMade() >= b + blocks; })) << b;
            } else {
                // ...and not before.
                EXPECT_EQ(ahead.BlocksMade(), b - b % refill + blocks) << b;
            }
        }
        // From the top again: not ready until its first block is back.
        EXPECT_FALSE(ahead.ReadyAt(0));
        ASSERT_TRUE(Eventually([&] { return ahead.ReadyAt(0); }));
        ahead.Render(got.data(), 250, 0);
        EXPECT_EQ(got, Direct(0, 250, length));
        EXPECT_EQ(ahead.SamplesOnTheSpot(), 0);
    }
}

}  // namespace
