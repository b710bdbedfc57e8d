#pragma once

#include <cstddef>
#include <functional>

// Work that may wait until the first frame is on screen: pictures and sounds made on first use
// queue a job here that makes them ahead of need. Nothing runs until Start(), which the window
// calls once its first frame is presented; from then on one worker thread runs the jobs in the
// order they came, also the ones queued later. Whatever the game needs before a job ran is made
// on the spot by the game thread (the jobs only call thread-safe Prepare() functions), so the
// worker never changes what the game shows or plays, only when the work is done. Without a
// Start() (tests, the headless runner) nothing runs in the background.
class Warmup {
public:
    // Jobs are only ahead-of-need work: past this many waiting (a run that never starts the
    // worker, such as the headless runner), the oldest give way, and what they would have made is
    // made on first use as always.
    static constexpr size_t MAX_WAITING = 1024;

    // Queues a job for the worker.
    static void Add(std::function<void()> job);
    // Starts the worker (once; later calls do nothing). Returns false when no thread could be
    // started, in which case everything keeps being made on first use.
    static bool Start();
    // Drops the jobs not yet begun and waits for the one running; the worker can be started again.
    static void Stop();
    // Jobs queued and not yet finished.
    static size_t Pending();
    // Waits until every queued job has run (tests).
    static void WaitIdle();
};
