#pragma once

#include <functional>

#include "engine/Math.h"

class GameObject;

// Scales objects to a target over a duration with an easing, advanced every frame.
class Tween {
public:
    enum class Ease { Linear, OutSine, InSine, InOutSine, OutBack, OutQuad };

    // Starts scaling `object` from its current scale to `target`; a tween already running on the
    // object is replaced. `onDone` runs when it arrives.
    static void ScaleTo(GameObject* object, Vector3 target, float duration, Ease ease = Ease::OutSine,
                        std::function<void()> onDone = nullptr);
    static void Cancel(GameObject* object);
    static bool IsRunning(const GameObject* object);
    static bool AnyRunning();
    // Switches to two-dimensional mode (the only mode this game draws in); kept for the controllers.
    static void Set2DMode(bool on);
    static bool Is2DMode();
    static float Evaluate(Ease ease, float t);
    // Engine side.
    static void Advance(float dt);
    static void Reset();
};
