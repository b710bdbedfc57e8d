#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/StepClock.h"

class GameObject;

// A state machine defined in code: named states with clip lengths, moved between by triggers,
// booleans or the end of a clip. Each state may animate its object as time runs through the clip.
struct AnimatorController {
    struct State {
        std::string name;
        float length = 0;
        bool loop = false;
        // Called every frame with the time into the clip as a fraction 0..1.
        std::function<void(GameObject*, float)> apply;
        // Shown at whole steps of the game's pace (see StepClock): a clip that pops texts in.
        bool stepped = false;
    };
    struct Transition {
        std::string from;     // "*" from any state
        std::string to;
        std::string trigger;  // fires on this trigger, or
        std::string boolName; // when this bool equals boolValue, or
        bool boolValue = true;
        bool onEnd = false;   // when the clip has played to its end
    };
    std::string name;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::string defaultState;

    const State* FindState(const std::string& stateName) const;
};

// Plays an animator controller on its object.
class Animator : public Behaviour {
public:
    unsigned Roles() const override { return ANIMATES; }
    std::shared_ptr<const AnimatorController> controller;

    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    // Name of the state the first layer is in.
    const std::string& CurrentStateName() const { return current; }
    // Time spent in the current state, in seconds.
    float StateTime() const { return stateTime; }
    // Length of a clip by state name; 0 when there is none.
    float ClipLength(const std::string& stateName) const;
    // Jumps to a state at once.
    void Play(const std::string& stateName);

    void OnCreate() override;
    // Advanced once per frame by the engine, after the frame ticks.
    void Advance(float dt);
    // Whether the next frames would show something new: a clip still playing (or looping), or a
    // trigger waiting for its transition.
    bool Moving() const;

private:
    void Enter(const std::string& state);
    std::string current;
    float stateTime = 0;
    StepClock clock;  // the state's time in whole steps
    std::vector<std::string> triggers;
    std::map<std::string, bool> bools;
};
