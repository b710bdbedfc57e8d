/*
 * Moves control between nested routines and records when they may be resumed. A whole chain shares
 * one slot, whose resume point is the innermost frame: awaiting a routine moves it inward,
 * finishing one moves it back out, and a wait stores the time and frame to go on from.
 */
#include "engine/Routine.h"

#include "engine/Time.h"

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // An inner routine ended: the outer one carries on at once, in the same frame.
        if (p.slot) p.slot->resumePoint = p.continuation;
        return p.continuation;
    }
    if (p.slot) p.slot->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& inner = handle.promise();
    inner.continuation = parent;
    inner.slot = parent.promise().slot;
    if (inner.slot) inner.slot->resumePoint = handle;
    return handle;
}

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    auto& slot = h.promise().slot;
    if (!slot) return;
    slot->resumePoint = h;
    slot->wakeTime = Time::time + seconds;
    // With Wait(0) the time is already reached, so this frame number is what still holds the
    // routine back until the next frame.
    slot->wakeFrame = Time::frameCount + 1;
    slot->timed = true;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    auto& slot = h.promise().slot;
    if (!slot) return;
    slot->resumePoint = h;
    slot->wakeTime = 0;
    slot->wakeFrame = Time::frameCount + 1;
    slot->timed = false;
}
