#include "app/Timer.h"

#include <cstdio>

#include "engine/GameObject.h"

void Timer::Schedule(Behaviour* _behaviour, float delay, Task task) {
    behaviour = _behaviour;
    if (!_behaviour) {
        std::fprintf(stderr, "Timer: a task was scheduled without a behaviour to run on; it is dropped\n");
        return;
    }
    // The routine waits first, so even a delay of 0 runs the task on a later frame, never here.
    _behaviour->StartRoutine(DoTask(std::move(task), delay));
}

Routine Timer::DoTask(Task task, float delay) {
    co_await Wait(delay);
    if (task) task();
}
