#include "engine/Warmup.h"

#include "engine/Log.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool running = false;  // the job taken off the queue is still at work
    bool stopping = false;
    std::thread worker;

    // The worker is stopped before the program's statics go, also when the game leaves by exit().
    ~Queue() { Stop(); }

    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        changed.notify_all();
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
        std::lock_guard lock(mutex);
        stopping = false;
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            running = true;
            lock.unlock();
            try {
                job();
            } catch (const std::exception& e) {
                // What failed here is made again, on the spot, when the game needs it.
                Log::Warn("Warmup", "a job failed (", e.what(), "); it is left for later");
            }
            job = nullptr;  // let go of what it held outside the lock
            lock.lock();
            running = false;
            changed.notify_all();
        }
    }
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void Warmup::Add(std::function<void()> job) {
    if (!job) return;
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        if (q.jobs.size() >= Warmup::MAX_WAITING) q.jobs.pop_front();
        q.jobs.push_back(std::move(job));
    }
    q.changed.notify_all();
}

bool Warmup::Start() {
#ifdef __EMSCRIPTEN__
    // The page runs without threads: everything is made on first use.
    return false;
#else
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    if (q.worker.joinable()) return true;
    try {
        q.worker = std::thread([&q] { q.Work(); });
    } catch (const std::system_error& e) {
        Log::Warn("Warmup", "no worker thread (", e.what(), "); pictures and sounds are made on first use");
        return false;
    }
    return true;
#endif
}

void Warmup::Stop() {
    TheQueue().Stop();
}

size_t Warmup::Pending() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.jobs.size() + (q.running ? 1 : 0);
}

void Warmup::WaitIdle() {
    Queue& q = TheQueue();
    std::unique_lock lock(q.mutex);
    if (!q.worker.joinable()) return;
    q.changed.wait(lock, [&q] { return q.jobs.empty() && !q.running; });
}
