#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

class Behaviour;

// A staged routine: a coroutine that suspends itself and resumes on a later frame or after a
// wait in seconds of game time. A routine is started on a behaviour, runs until its first wait
// inside the start call, and dies with the behaviour or when the behaviour's object is deactivated.
//   Routine Flash() { co_await Wait(0.1f); ...; co_await NextFrame(); ... co_await Other(); }
// Awaiting another Routine runs it to its end as part of this one.
class Routine {
public:
    struct Slot;
    struct promise_type {
        // The scheduler's record of the top-level routine this frame belongs to.
        std::shared_ptr<Slot> slot;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    // What the scheduler keeps per started routine: the innermost frame to resume and when.
    struct Slot {
        std::coroutine_handle<> resumePoint;
        double wakeTime = 0;     // game time at which to resume
        long wakeFrame = 0;      // resume no earlier than this frame
        bool timed = false;      // waiting for a time (not just for the next frame)
        bool finished = false;
        bool stopped = false;
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); handle = std::exchange(o.handle, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return bool(handle); }
    bool Done() const { return !handle || handle.done(); }

    // Awaiting a routine from inside another runs the inner one as part of the outer one.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    std::coroutine_handle<promise_type> Handle() const { return handle; }
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle, {}); }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    std::coroutine_handle<promise_type> handle;
};

// co_await Wait(seconds): resume after that many seconds of game time (at least one frame later).
struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};
