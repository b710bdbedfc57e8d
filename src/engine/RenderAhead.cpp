/*
 * Serves a looping stretch of samples from blocks that a worker thread makes ahead of the playing
 * position. Render copies what the slots hold, calls the generator itself for the rest, and
 * records where playing has got to; the worker refills slots whose blocks are no longer wanted.
 * The mutex guards the slots' block numbers and the reading position, but the generator runs
 * outside it, possibly on both threads at once, and must cope with that.
 */
#include "engine/RenderAhead.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

RenderAhead::RenderAhead(Generator generator_, int64_t lengthSamples, int blockSamples_, int blocks,
                         std::function<void()> beforeFirstBlock_)
    : generator(std::move(generator_)), beforeFirstBlock(std::move(beforeFirstBlock_)),
      length(std::max<int64_t>(lengthSamples, 0)), blockSamples(std::max(blockSamples_, 1)),
      slots(size_t(std::max(blocks, 2))) {}

RenderAhead::~RenderAhead() {
    {
        // Set under the lock so the worker cannot miss it between testing stop and going to sleep.
        // A block being made is finished before the join returns.
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

bool RenderAhead::Wanted(int64_t block, int64_t from) const {
    const int64_t count = BlockCount();
    const int64_t ahead = std::min<int64_t>(int64_t(slots.size()), count);
    // Distance ahead of from around the loop; adding count lifts negatives. With 10 blocks, 4
    // slots and from 8, block 1 gives -7, then 3, so it is wanted; block 7 gives 9, so it is not.
    return ((block - from) % count + count) % count < ahead;
}

bool RenderAhead::Holds(int64_t block) const {
    return std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.block == block; });
}

int64_t RenderAhead::Missing() const {
    const int64_t count = BlockCount();
    const int64_t ahead = std::min<int64_t>(int64_t(slots.size()), count);
    int64_t missing = 0;
    for (int64_t j = 0; j < ahead; ++j) missing += Holds((reading + j) % count) ? 0 : 1;
    return missing;
}

bool RenderAhead::MoveTo(int64_t block) {
    const bool moved = reading != block;
    reading = block;
    // The worker sleeps until it has all but the lead to make, unless the one played now is missing.
    const int64_t ahead = std::min<int64_t>(int64_t(slots.size()), BlockCount());
    return !Holds(block) || (moved && Missing() >= std::max<int64_t>(1, ahead - LEAD_BLOCKS));
}

void RenderAhead::Render(float* out, int count, int64_t position) {
    if (out == nullptr || count <= 0) return;
    if (length == 0 || !generator) {
        std::fill(out, out + count, 0.f);
        return;
    }
    int64_t p = position % length;
    if (p < 0) p += length;
    int done = 0;
    while (done < count) {
        const int64_t block = p / blockSamples;
        const int64_t blockEnd = std::min<int64_t>((block + 1) * blockSamples, length);
        // Each piece ends at the block's or the loop's end. With length 1000, blocks of 300 and
        // 200 samples asked for at 850, the pieces are 50, 100 (the short last block) and 50 from
        // the start.
        const int n = int(std::min<int64_t>(count - done, blockEnd - p));
        bool copied = false, wakeWorker = false;
        {
            std::lock_guard lock(mutex);
#ifndef __EMSCRIPTEN__
            StartWorker();
#endif
            for (const Slot& slot : slots)
                if (slot.block == block) {
                    const float* from = slot.samples.data() + (p - block * blockSamples);
                    std::copy(from, from + n, out + done);
                    copied = true;
                    break;
                }
            wakeWorker = MoveTo(block);
        }
        if (copied) {
            fromBlocks.fetch_add(n, std::memory_order_relaxed);
        } else {
            generator(out + done, n, p);
            onTheSpot.fetch_add(n, std::memory_order_relaxed);
        }
        if (wakeWorker) wake.notify_one();
        done += n;
        p += n;
        if (p >= length) p = 0;
    }
}

bool RenderAhead::ReadyAt(int64_t position) {
#ifdef __EMSCRIPTEN__
    (void)position;
    return true;
#else
    if (length == 0 || !generator) return true;
    int64_t p = position % length;
    if (p < 0) p += length;
    const int64_t block = p / blockSamples;
    bool held = false, wakeWorker = false;
    {
        std::lock_guard lock(mutex);
        StartWorker();
        // Without a worker nothing would ever fill a slot, so a caller waiting for true would wait
        // forever.
        if (!worker.joinable()) return true;
        held = Holds(block);
        // Asking also moves the reading position, so the worker makes blocks from here on before
        // Render gets there.
        wakeWorker = MoveTo(block);
    }
    if (wakeWorker) wake.notify_one();
    return held;
#endif
}

void RenderAhead::Work() {
#if defined(__linux__)
    // Behind the game and the sound device: the blocks are made long before they are needed.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
    pthread_setname_np(pthread_self(), "music ahead");
#endif
    if (beforeFirstBlock) beforeFirstBlock();
    const int64_t count = BlockCount();
    std::unique_lock lock(mutex);
    while (!stop) {
        // The first wanted block that no slot holds, and a slot holding nothing wanted.
        int64_t need = -1;
        const int64_t ahead = std::min<int64_t>(int64_t(slots.size()), count);
        for (int64_t j = 0; j < ahead && need < 0; ++j) {
            const int64_t block = (reading + j) % count;
            if (std::none_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.block == block; }))
                need = block;
        }
        // One exists whenever a block is needed: no more blocks are wanted than there are slots,
        // and one of those is missing.
        Slot* free = nullptr;
        if (need >= 0)
            for (Slot& slot : slots)
                if (slot.block < 0 || !Wanted(slot.block, reading)) {
                    free = &slot;
                    break;
                }
        if (need < 0 || free == nullptr) {
            madeOne.notify_all();
            wake.wait(lock);
            continue;
        }
        // Made outside the lock: nothing reads a slot while it holds no block.
        free->block = -1;
        const int64_t start = need * blockSamples;
        const int n = int(std::min<int64_t>(blockSamples, length - start));
        lock.unlock();
        free->samples.resize(size_t(blockSamples));
        generator(free->samples.data(), n, start);
        lock.lock();
        // The reading position may have moved meanwhile; the block is stored even so, and if
        // unwanted its slot can be reused in a later round.
        free->block = need;
        blocksMade.fetch_add(1, std::memory_order_relaxed);
    }
}

void RenderAhead::StartWorker() {
    if (started) return;
    // Set before the attempt, so a failed start is not tried again on the next call. Callers hold
    // the mutex.
    started = true;
    try {
        worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to spare: everything is rendered on the spot, as it always was.
    }
}

bool RenderAhead::Started() const {
    std::lock_guard lock(mutex);
    return started && worker.joinable();
}

void RenderAhead::WaitAhead() {
    std::unique_lock lock(mutex);
    if (!started || !worker.joinable()) return;
    // MoveTo lets the worker sleep while only a few blocks are missing, so without this wake the
    // wait might not end.
    wake.notify_one();
    madeOne.wait(lock, [&] { return Missing() == 0 || stop; });
}
