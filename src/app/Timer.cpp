#include "app/Timer.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

void Timer::Schedule(Behaviour* _behaviour, float delay, Task task) {
    behaviour = _behaviour;
    if (!_behaviour) {
        Log::Warn("Timer", "a task was scheduled without a behaviour to run on; it is dropped");
        return;
    }
    // The routine waits first, so even a delay of 0 runs the task on a later frame, never here.
    _behaviour->StartRoutine(DoTask(std::move(task), delay));
}

Routine Timer::DoTask(Task task, float delay) {
    co_await Wait(delay);
    if (task) task();
}
