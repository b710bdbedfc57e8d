/*
 * Runs a state machine over clips. Advance moves time on, applies the current state to the object
 * and then takes at most one transition, through Enter. Triggers and bools only record a request;
 * nothing changes state until Advance tests them, while Play jumps at once.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

const AnimatorController::State* AnimatorController::FindState(const std::string& stateName) const {
    for (auto& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

void Animator::OnCreate() {
    if (controller && current.empty()) Enter(controller->defaultState);
}

// A trigger set twice before it fires counts once. It outlives state changes: Enter leaves it
// waiting until a transition uses it or ResetTrigger drops it.
void Animator::SetTrigger(const std::string& trigger) {
    if (std::find(triggers.begin(), triggers.end(), trigger) == triggers.end()) triggers.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) { std::erase(triggers, trigger); }

void Animator::SetBool(const std::string& name, bool value) { bools[name] = value; }

// A name never set reads as false, so a transition waiting for false can fire without any SetBool.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

float Animator::ClipLength(const std::string& stateName) const {
    if (!controller) return 0;
    const auto* s = controller->FindState(stateName);
    return s ? s->length : 0;
}

void Animator::Play(const std::string& stateName) { Enter(stateName); }

void Animator::Enter(const std::string& state) {
    current = state;
    stateTime = 0;
    clock.Set(0);
    if (!controller) return;
    // Applies the clip's start at once, so the object does not keep the old state's look until the
    // next Advance.
    if (const auto* s = controller->FindState(state); s && s->apply) s->apply(gameObject, 0);
}

bool Animator::Moving() const {
    if (!controller) return false;
    if (current.empty() || !triggers.empty()) return true;
    const auto* state = controller->FindState(current);
    if (!state || state->length <= 0) return false;
    // One frame past the end too: a transition on the clip's end fires on the frame after it.
    return state->loop || stateTime <= state->length;
}

void Animator::Advance(float dt) {
    if (!controller) return;
    if (current.empty()) Enter(controller->defaultState);
    stateTime += dt;
    clock.Advance(dt);
    const auto* state = controller->FindState(current);
    float length = state ? state->length : 0;
    if (state && state->apply) {
        const float shown = state->stepped ? clock.Shown() : stateTime;
        // A looping clip of 2 s shown at 5 s gives 0.5; one that does not loop stays at 1. A clip
        // without length goes straight to 1, which also avoids dividing by zero.
        float t = length <= 0 ? 1.f : state->loop ? std::fmod(shown, length) / length : std::min(1.f, shown / length);
        state->apply(gameObject, t);
    }
    // One transition per frame, in the order the controller lists them.
    for (auto& tr : controller->transitions) {
        if (tr.from != "*" && tr.from != current) continue;
        // Without this, a bool that stays true would re-enter its own state every frame and hold
        // the clip at its start. A trigger may still restart the current state, as it is used up.
        if (tr.from == "*" && tr.to == current && tr.trigger.empty()) continue;
        bool fire = false;
        if (!tr.trigger.empty()) {
            auto it = std::find(triggers.begin(), triggers.end(), tr.trigger);
            if (it != triggers.end()) {
                triggers.erase(it);
                fire = true;
            }
        } else if (!tr.boolName.empty()) {
            fire = GetBool(tr.boolName) == tr.boolValue;
        } else if (tr.onEnd) {
            // stateTime is not wrapped for loops, so a looping state leaves after its first pass;
            // a state of length 0 leaves on its first Advance.
            fire = stateTime >= length;
        }
        if (fire) {
            Enter(tr.to);
            break;
        }
    }
}
