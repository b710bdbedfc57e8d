#pragma once

#include <functional>

#include "engine/Behaviour.h"
#include "engine/Routine.h"

// Runs a callback once after a delay in game time, on a behaviour chosen by the caller; the task
// dies with that behaviour (or when its object is deactivated) and never runs inside Schedule.
class Timer {
public:
    using Task = std::function<void()>;
    // The behaviour given to the most recent Schedule call.
    static inline Behaviour* behaviour = nullptr;

    static void Schedule(Behaviour* _behaviour, float delay, Task task);
    static Routine DoTask(Task task, float delay);
};
