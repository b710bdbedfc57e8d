#pragma once

#include <functional>

#include "engine/Behaviour.h"

// A number with up and down steps, kept at or above `min` and, with a limit, at or below `max`
// (shown as "3/10" then).
class UpDownNumber : public Behaviour {
public:
    bool hasLimit = false;
    int max = 1000;
    int min = 1;
    int number = 1;
    std::function<void()> onNumberChanged;

    // Shows the starting number and tells the listener.
    void OnActivate() override;
    int Number() const { return number; }
    // Stores and shows the number, then tells the listener.
    void SetNumber(int value);
    // Bound to the step buttons, `value` being the step (1, -1, ...). With `max` 0 it only clicks.
    void OnNumberChanged(int value);
};
