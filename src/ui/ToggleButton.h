#pragma once

#include "engine/Behaviour.h"

class Button;

// A switch made of two buttons, exactly one of them visible: `on` while on, `off` while off.
class ToggleButton : public Behaviour {
public:
    Button* on = nullptr;
    Button* off = nullptr;
    bool isOn = false;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);
    // Flips the switch, without a sound.
    void Toggle();
    void UpdateButtons();
};
