#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Renders a generated, looping sound ahead of the player, in large blocks on a thread of its own
// at a low priority, so that the sound device's thread only copies samples. A generator here is
// a pure function of the position (the music), so a block made ahead holds exactly the samples
// the generator gives when asked at the time; a request the blocks do not cover (the first one,
// a seek) is rendered on the spot, the same samples again, and the worker catches up behind it.
// Without threads (the web build) every request is rendered on the spot.
class RenderAhead {
public:
    // Fills `out` with `count` samples starting at sample `position` of the loop.
    using Generator = std::function<void(float* out, int count, int64_t position)>;

    // Blocks of `blockSamples`; `blocks` of them are kept: the one being played and those after it.
    static constexpr int BLOCK_SAMPLES = 11025;
    static constexpr int BLOCKS = 4;

    // `generator` must be safe to call from two threads at once (a pure function of position).
    RenderAhead(Generator generator, int64_t lengthSamples, int blockSamples = BLOCK_SAMPLES,
                int blocks = BLOCKS);
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // Writes `count` samples from `position` (taken modulo the length), from the blocks made
    // ahead where they hold them. Safe from any thread; meant for the sound device's.
    void Render(float* out, int count, int64_t position);

    // Samples copied from blocks made ahead, and samples rendered on the spot (tests, benchmarks).
    int64_t SamplesFromBlocks() const { return fromBlocks.load(std::memory_order_relaxed); }
    int64_t SamplesOnTheSpot() const { return onTheSpot.load(std::memory_order_relaxed); }
    // Waits until the blocks after the one last asked for are made (tests).
    void WaitAhead();
    // Starts making the first blocks now, not at the first samples asked for, and waits until they
    // are made: the sound device's first buffers then come from them, not from the generator.
    void MakeFirstBlocks();

private:
    struct Slot {
        int64_t block = -1;  // the block it holds; -1 while empty or being made
        std::vector<float> samples;
    };

    void Work();
    // Starts the worker once (mutex held).
    void StartWorker();
    // The blocks wanted now: the one last read and those after it, wrapping at the loop's end.
    bool Wanted(int64_t block, int64_t reading) const;
    int64_t BlockCount() const { return (length + blockSamples - 1) / blockSamples; }

    Generator generator;
    const int64_t length;
    const int blockSamples;
    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable wake, madeOne;
    int64_t reading = 0;  // block last asked for
    bool stop = false;
    bool started = false;
    std::thread worker;
    std::atomic<int64_t> fromBlocks{0}, onTheSpot{0};
};
