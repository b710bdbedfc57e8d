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
// the generator gives when asked at the time; a request the blocks do not cover (a seek nobody
// announced, a worker fallen behind) is rendered on the spot, the same samples again, and the
// worker catches up behind it. Nothing is made, and no thread runs, until the sound is first
// asked for: a player who never hears it pays nothing for it. The worker sleeps until all but
// LEAD_BLOCKS of the blocks wanted are used up and then makes them all, so with the music's six
// blocks of a quarter second it wakes once a second rather than at every block.
// Without threads (the web build) every request is rendered on the spot.
class RenderAhead {
public:
    // Fills `out` with `count` samples starting at sample `position` of the loop.
    using Generator = std::function<void(float* out, int count, int64_t position)>;

    // Blocks of `blockSamples`; `blocks` of them are kept: the one being played and those after it.
    static constexpr int BLOCK_SAMPLES = 11025;
    static constexpr int BLOCKS = 6;

    // The worker is woken when only this many of the blocks wanted are held (or the one being
    // played is missing): the one played and the next, a quarter to half a second of music. It
    // then makes all the others at once.
    static constexpr int LEAD_BLOCKS = 2;

    // `generator` must be safe to call from two threads at once (a pure function of position).
    // `beforeFirstBlock`, when given, runs on the worker before it makes its first block (the
    // music looks at its file there).
    RenderAhead(Generator generator, int64_t lengthSamples, int blockSamples = BLOCK_SAMPLES,
                int blocks = BLOCKS, std::function<void()> beforeFirstBlock = {});
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // Writes `count` samples from `position` (taken modulo the length), from the blocks made
    // ahead where they hold them. Safe from any thread; meant for the sound device's.
    void Render(float* out, int count, int64_t position);

    // Whether Render can give the samples from `position` out of a block made ahead; if not, the
    // worker (started the first time) makes that block and those after it next. Never waits:
    // the sound device's thread asks it before a voice's first samples, and starts the voice once
    // it holds. True when nothing is made ahead (no thread to spare, the web build).
    bool ReadyAt(int64_t position);

    // Samples copied from blocks made ahead, and samples rendered on the spot (tests, benchmarks).
    int64_t SamplesFromBlocks() const { return fromBlocks.load(std::memory_order_relaxed); }
    int64_t SamplesOnTheSpot() const { return onTheSpot.load(std::memory_order_relaxed); }
    // Blocks the worker made, and whether it was started (tests).
    int64_t BlocksMade() const { return blocksMade.load(std::memory_order_relaxed); }
    bool Started() const;
    // Wakes the worker and waits until the blocks from the one last asked for on are made (tests).
    void WaitAhead();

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
    // Whether a slot holds `block`, and how many of the blocks wanted no slot holds (mutex held).
    bool Holds(int64_t block) const;
    int64_t Missing() const;
    // Moves the reading to `block` (mutex held); true when the worker is to be woken for it.
    bool MoveTo(int64_t block);
    int64_t BlockCount() const { return (length + blockSamples - 1) / blockSamples; }

    Generator generator;
    std::function<void()> beforeFirstBlock;
    const int64_t length;
    const int blockSamples;
    std::vector<Slot> slots;
    mutable std::mutex mutex;
    std::condition_variable wake, madeOne;
    int64_t reading = 0;  // block last asked for
    bool stop = false;
    bool started = false;
    std::thread worker;
    std::atomic<int64_t> fromBlocks{0}, onTheSpot{0}, blocksMade{0};
};
