#include "engine/RenderAhead.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

RenderAhead::RenderAhead(Generator generator_, int64_t lengthSamples, int blockSamples_, int blocks)
    : generator(std::move(generator_)), length(std::max<int64_t>(lengthSamples, 0)),
      blockSamples(std::max(blockSamples_, 1)), slots(size_t(std::max(blocks, 2))) {}

RenderAhead::~RenderAhead() {
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

bool RenderAhead::Wanted(int64_t block, int64_t from) const {
    const int64_t count = BlockCount();
    const int64_t ahead = std::min<int64_t>(int64_t(slots.size()), count);
    return ((block - from) % count + count) % count < ahead;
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
        const int n = int(std::min<int64_t>(count - done, blockEnd - p));
        bool copied = false, moved = false;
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
            if (reading != block) {
                reading = block;
                moved = true;
            }
        }
        if (copied) {
            fromBlocks.fetch_add(n, std::memory_order_relaxed);
        } else {
            generator(out + done, n, p);
            onTheSpot.fetch_add(n, std::memory_order_relaxed);
        }
        if (moved) wake.notify_one();
        done += n;
        p += n;
        if (p >= length) p = 0;
    }
}

void RenderAhead::Work() {
#if defined(__linux__)
    // Behind the game and the sound device: the blocks are made long before they are needed.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
    pthread_setname_np(pthread_self(), "music ahead");
#endif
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
        free->block = need;
    }
}

void RenderAhead::StartWorker() {
    if (started) return;
    started = true;
    try {
        worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to spare: everything is rendered on the spot, as it always was.
    }
}

void RenderAhead::MakeFirstBlocks() {
#ifndef __EMSCRIPTEN__
    {
        std::lock_guard lock(mutex);
        StartWorker();
    }
    WaitAhead();
#endif
}

void RenderAhead::WaitAhead() {
    std::unique_lock lock(mutex);
    if (!started || !worker.joinable()) return;
    const int64_t count = BlockCount();
    const int64_t ahead = std::min<int64_t>(int64_t(slots.size()), count);
    madeOne.wait(lock, [&] {
        for (int64_t j = 0; j < ahead; ++j) {
            const int64_t block = (reading + j) % count;
            if (std::none_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.block == block; }))
                return stop;
        }
        return true;
    });
}
