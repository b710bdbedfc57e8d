/*
 * Runs a behaviour's coroutines and its enable and disable steps. StartRoutine runs a routine to
 * its first wait, TickRoutines resumes those whose frame and time have come, and finished ones are
 * destroyed after the pass. A coroutine must not be destroyed while it runs, so StopAllRoutines
 * moves the handles to `doomed` while `ticking` is set, to be freed once control has come back
 * from the routine.
 */
#include "engine/Behaviour.h"

#include <algorithm>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Time.h"

Behaviour::~Behaviour() {
    life->alive = false;
    for (auto& r : routines)
        if (r.root) r.root.destroy();
    for (auto& r : doomed)
        if (r.root) r.root.destroy();
}

RectTransform& Behaviour::transform() const { return gameObject->transform; }

void Behaviour::SetComponentEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    ++rosterVersion;
    // Before creation, or on an inactive object, only the flag changes and neither step runs.
    if (!gameObject || !created || !gameObject->ActiveInHierarchy()) return;
    if (value) {
        OnEnable();
    } else {
        OnDisable();
        // After OnDisable, so that a routine started by that step is stopped too. Enabling again
        // does not bring the stopped ones back.
        StopAllRoutines();
    }
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled && !dead && gameObject && gameObject->ActiveInHierarchy();
}

void Behaviour::StartRoutine(Routine routine) {
    const bool wasTicking = ticking;
    if (!routine.Valid() || IsDestroyed()) return;
    // A routine started on an inactive object does not run, as the object could not tick it.
    if (gameObject && !gameObject->ActiveInHierarchy()) return;
    auto handle = routine.Release();
    auto slot = std::make_shared<Routine::Slot>();
    slot->resumePoint = handle;
    handle.promise().slot = slot;
    if (routines.empty()) ++rosterVersion;
    routines.push_back({handle, slot});
    // Run up to the first wait now, as a started routine does.
    ticking = true;
    handle.resume();
    ticking = wasTicking;
    // A start made from inside a running routine leaves `doomed` alone: the outer routine may be
    // in it and has not suspended yet.
    if (!wasTicking) {
        for (auto& d : doomed) d.root.destroy();
        doomed.clear();
    }
    if (slot->finished || handle.done()) {
        // Found by slot and not by position, as the routine may have started others or stopped
        // them all while it ran.
        for (auto it = routines.begin(); it != routines.end(); ++it) {
            if (it->slot == slot) {
                it->root.destroy();
                routines.erase(it);
                break;
            }
        }
    }
}

void Behaviour::StopAllRoutines() {
    auto stopping = std::move(routines);
    routines.clear();
    for (auto& r : stopping) {
        r.slot->stopped = true;
        // A routine that stops its own behaviour is still running: free it once it has suspended.
        if (ticking)
            doomed.push_back(r);
        else if (r.root)
            r.root.destroy();
    }
}

int Behaviour::RunningRoutines() const { return int(routines.size()); }

double Behaviour::NextTimedWake() const {
    double due = std::numeric_limits<double>::infinity();
    for (const Running& r : routines)
        if (!r.slot->finished && !r.slot->stopped && r.slot->timed) due = std::min(due, r.slot->wakeTime);
    return due;
}

void Behaviour::TickRoutines() {
    if (routines.empty()) return;
    // Resume what is due; routines started while ticking wait for the next frame.
    size_t count = routines.size();
    // The size is checked again on each turn, as a resumed routine may call StopAllRoutines and
    // empty the list.
    for (size_t i = 0; i < count && i < routines.size(); ++i) {
        // A copy of the pointer, since a routine started during the resume may make the vector
        // move its entries.
        auto slot = routines[i].slot;
        if (slot->finished || slot->stopped) continue;
        // Both conditions must hold. The small margin absorbs rounding: a wake time of 2 is
        // already due at 1.9999999995.
        if (Time::frameCount < slot->wakeFrame || Time::time + 1e-9 < slot->wakeTime) continue;
        ticking = true;
        slot->resumePoint.resume();
        ticking = false;
        for (auto& d : doomed) d.root.destroy();
        doomed.clear();
        if (IsDestroyed()) return;
    }
    // Erasing moves the next entry into place i, so the index advances only past an entry that
    // stays.
    for (size_t i = 0; i < routines.size();) {
        if (routines[i].slot->finished) {
            routines[i].root.destroy();
            routines.erase(routines.begin() + long(i));
        } else {
            ++i;
        }
    }
}
