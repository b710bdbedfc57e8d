// The music is played from blocks made ahead on a worker: the device's thread gets exactly the
// samples the generator gives, in any chunks, across the loop's end and after a seek, and once the
// worker has caught up it only copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

}  // namespace
