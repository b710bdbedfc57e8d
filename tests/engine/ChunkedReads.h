#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/RenderAhead.h"

// Reads a looping track through `ahead` as a sound device would: chunks that do not divide the
// blocks from the start, a run over the loop's end (from `nearEnd`), and a seek backwards. Each
// chunk must be `expected(from, count)`.
inline void ExpectChunkedReads(RenderAhead& ahead, int64_t length, int64_t nearEnd,
                               const std::function<std::vector<float>(int64_t, int)>& expected) {
    struct Case {
        const char* what;
        int64_t from;
        int chunk, chunks;
    };
    for (const Case& c : {Case{"from the start", 0, 333, 12}, Case{"over the loop's end", nearEnd, 256, 8},
                          Case{"after a seek", 2500, 1024, 5}}) {
        int64_t p = c.from;
        for (int k = 0; k < c.chunks; ++k) {
            std::vector<float> got(size_t(c.chunk));
            ahead.Render(got.data(), c.chunk, p);
            EXPECT_EQ(got, expected(p, c.chunk)) << c.what << ", chunk " << k;
            ahead.WaitAhead();
            p = (p + c.chunk) % length;
        }
    }
}
